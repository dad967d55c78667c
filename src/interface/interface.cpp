// The layer under both protocols: output, start-up and the variant registry.

#include "interface/interface.h"

#include <cstdarg>
#include <cstdio>

#include "eval/eval.h"
#include "hash/hashkey.h"
#include "misc/debug_log.h"
#include "nnue/features.h"
#include "nnue/networks.h"
#include "rules/movetables.h"
#include "search/search.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 1024;  // longer answers are formatted on the heap

}  // namespace

// The one place output is written: what goes to standard output goes to the debug log too.
void write_output(const char *fmt, ...) {
  char buffer[OUTPUT_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int length = vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  if (length < 0) {
    va_end(again);
    return;
  }
  std::string longer;
  const char *text = buffer;
  if (size_t(length) >= sizeof buffer) {
    longer.resize(size_t(length) + 1);
    vsnprintf(longer.data(), longer.size(), fmt, again);
    text = longer.data();
  }
  va_end(again);
  fwrite(text, 1, size_t(length), stdout);
  log_output(std::string_view(text, size_t(length)));
}

void initialise_engine() {
  initialise_movement_tables();
  initialise_rules();
  initialise_feature_layouts();
  initialise_networks();
  initialise_evaluation();
  initialise_hash_keys();
  setvbuf(stdout, nullptr, _IONBF, 0);
}

std::string bench_report(const bench_result_t &result) {
  const uint64_t nps = result.milliseconds ? result.nodes * 1000 / result.milliseconds : result.nodes;
  const std::string nodes = std::to_string(result.nodes), speed = std::to_string(nps);
  return "bench " + nodes + " nodes " + std::to_string(result.milliseconds) + " ms " + speed + " nps\n" + nodes +
         " nodes " + speed + " nps\n";
}

std::string engine_identity() {
  return std::string(PROGRAM_NAME) + " " + ENGINE_VERSION + " " + BUILD_DATE + " " + BUILD_ARCH;
}

void write_greeting() { write_output("%s\nWelcome.\n#[-]>", engine_identity().c_str()); }

const variant_t *variant_named(std::string_view name) {
  for (const variant_t &variant : VARIANTS)
    if (name == variant.xboard_name || name == variant.uci_name) return &variant;
  return nullptr;
}
