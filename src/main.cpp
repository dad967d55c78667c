// Tolvaren: a chess engine for orthodox, Spartan, Seirawan and Berolina chess, speaking
// the xboard protocol or UCI on standard input and output. The first line decides which.

#include <cstdio>
#include <cstring>
#include <string>

#include "interface/interface.h"
#include "misc/input.h"
#include "search/search.h"
#include "uci/uci.h"
#include "xboard/xboard.h"

namespace {

// "tolvaren bench [depth]": the bench's summary, and the process ends. Which build ran it
// goes to standard error, so that standard output is the summary the testers read.
int bench_from_command_line(int argc, char **argv) {
  int depth = DEFAULT_BENCH_DEPTH;
  if (argc > 2) {
    const number_read_t<int64_t> number = read_whole_number<int64_t>(argv[2]);
    if (!number.found || !number.rest.empty() || number.value < 1 || number.value > MAX_ITERATIONS) {
      fprintf(stderr, "Error (bench depth from 1 to %d): %s\n", MAX_ITERATIONS, argv[2]);
      return 2;
    }
    depth = int(number.value);
  }
  fprintf(stderr, "%s: bench to depth %d\n", engine_identity().c_str(), depth);
  write_output("%s", bench_report(run_bench(depth, true)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  initialise_engine();
  if (argc > 1 && strcmp(argv[1], "bench") == 0) return bench_from_command_line(argc, argv);
  write_greeting();
  std::string first;
  const line_status status = read_input_line(first, true);
  const char *line = first.c_str();
  while (*line == ' ' || *line == '\t') line++;
  if (status == line_status::LINE && strcmp(line, "uci") == 0) {
    write_output("\n");  // ends the prompt's line
    return uci_loop();
  }
  put_aside_line(first.c_str(), status);
  return command_loop();
}
