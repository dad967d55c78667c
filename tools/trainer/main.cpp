// Trains a learned evaluation's network from training records:
//
//   trainer [OPTIONS] RECORDS...
//   trainer synthetic --game GAME --count N [--seed S] FILE
//
// The first form fits the network to files of 64-byte training records of one game and
// writes the quantised network (--out); the second writes random positions whose score is
// their material balance, to try the trainer on. tools/trainer/README.md has the options.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "interface/interface.h"
#include "synthetic.h"
#include "trainer.h"

namespace {

using namespace trainer;

// The trainer's command line: it turns arguments into options, hands them to the training run or
// the synthetic generator, and turns the outcome into an exit status. Bad arguments print the
// usage and give 2, a run or a write that fails gives 1, and success gives 0. Problems go to
// stderr and results to stdout. Arguments are parsed in full before training starts or an output
// file is opened, so a mistyped option leaves existing files alone.
constexpr size_t SYNTHETIC_CHUNK = 1 << 20;  // records generated and written at a time

// Returns the exit status so that callers can report and leave in one statement. An empty problem
// prints the usage alone.
int usage(const std::string &problem) {
  if (!problem.empty()) fprintf(stderr, "trainer: %s\n", problem.c_str());
  fprintf(stderr,
          "usage: trainer [--out FILE] [--epochs N] [--batch N] [--threads N] [--seed N]\n"
          "               [--validation FILE | --validation-share F] [--lambda L] [--k K]\n"
          "               [--activation screlu|crelu] [--lr R] [--lr-schedule step|cosine]\n"
          "               [--lr-drop EPOCHS] [--lr-gamma G] [--weight-decay D]\n"
          "               [--checkpoint FILE] [--resume FILE] [--progress SECONDS] RECORDS...\n"
          "       trainer synthetic --game normal|spartan|seirawan|berolina --count N [--seed S] FILE\n");
  return 2;
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" is refused by the end test, and so is "1e3" for an integer. It takes no leading space or
// plus sign, and a number too large for the type fails by its status.
template <typename T>
bool parse_number(std::string_view text, T &value) {
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() && end == text.data() + text.size();
}

// Compares with the names game_name() gives, so the names accepted and the names printed stay the
// same. `game` is left as it was when none matches.
bool parse_game(std::string_view name, game_kinds &game) {
  for (int g = 0; g < NUM_GAMES; g++)
    if (name == game_name(game_kinds(g))) {
      game = game_kinds(g);
      return true;
    }
  return false;
}

// The options of a training run; false with the problem when one is not right.
bool parse_training(const std::vector<std::string> &args, training_options_t &options, std::string &problem) {
  // -1 means the option was not given, which 0 cannot mean because 0 is accepted. The default is
  // worked out after the loop, as --epochs may come later: 10 epochs give 10 * 3 / 4 = 7, and 1
  // epoch gives 0, raised to 1.
  int lr_drop = -1;
  for (size_t n = 0; n < args.size(); n++) {
    const std::string &a = args[n];
    // Whatever does not begin with two dashes is a record file, wherever it stands. The order of
    // the files matters, since records are numbered across them.
    if (a.rfind("--", 0) != 0) {
      options.inputs.push_back(a);
      continue;
    }
    // Every option takes a value, so this test can come before the name is known; an unknown
    // option in last place is reported as needing a value.
    if (n + 1 >= args.size()) {
      problem = a + " needs a value";
      return false;
    }
    const std::string &v = args[++n];
    // The branches below only clear this, and one message after them serves all bad values. The
    // value may already be stored by then, so the options are fit for use only when the function
    // returns true.
    bool ok = true;
    if (a == "--out")
      options.out = v;
    else if (a == "--validation")
      options.validation_file = v;
    else if (a == "--checkpoint")
      options.checkpoint = v;
    else if (a == "--resume")
      options.resume = v;
    else if (a == "--epochs")
      ok = parse_number(v, options.epochs) && options.epochs >= 1;
    else if (a == "--batch")
      ok = parse_number(v, options.batch) && options.batch >= 1;
    else if (a == "--threads")
      ok = parse_number(v, options.threads) && options.threads >= 1 && options.threads <= 256;
    else if (a == "--seed")
      ok = parse_number(v, options.seed);
    else if (a == "--validation-share")
      ok = parse_number(v, options.validation_share) && options.validation_share >= 0 && options.validation_share < 1;
    else if (a == "--lambda")
      ok = parse_number(v, options.loss.lambda) && options.loss.lambda >= 0 && options.loss.lambda <= 1;
    else if (a == "--k")
      ok = parse_number(v, options.loss.k) && options.loss.k > 0;
    else if (a == "--lr")
      ok = parse_number(v, options.schedule.rate) && options.schedule.rate > 0;
    else if (a == "--lr-gamma")
      ok = parse_number(v, options.schedule.gamma) && options.schedule.gamma > 0;
    else if (a == "--lr-drop")
      ok = parse_number(v, lr_drop) && lr_drop >= 0;
    else if (a == "--weight-decay")
      ok = parse_number(v, options.adam.weight_decay) && options.adam.weight_decay >= 0;
    else if (a == "--progress")
      ok = parse_number(v, options.progress_seconds) && options.progress_seconds >= 0;
    else if (a == "--activation") {
      // The fallback stored for an unknown word does no harm, because `ok` is then false and the
      // parse ends below.
      ok = v == "screlu" || v == "crelu";
      options.activation = v == "crelu" ? CRELU : SCRELU;
    } else if (a == "--lr-schedule") {
      ok = v == "step" || v == "cosine";
      options.schedule.kind = v == "cosine" ? schedule_t::COSINE : schedule_t::STEP;
    } else {
      problem = "unknown option " + a;
      return false;
    }
    if (!ok) {
      problem = "bad value for " + a + ": " + v;
      return false;
    }
  }
  if (options.inputs.empty()) {
    problem = "no record files";
    return false;
  }
  // By default the rate drops once, after three quarters of the epochs.
  options.schedule.drop_every = lr_drop >= 0 ? lr_drop : std::max(1, options.epochs * 3 / 4);
  return true;
}

int run_training(const std::vector<std::string> &args) {
  training_options_t options;
  std::string problem;
  if (!parse_training(args, options, problem)) return usage(problem);
  training_result_t result;
  // `problem` is used twice: for the parser's message, which brings the usage with it, and here
  // for the run's own, which does not.
  if (!train(options, result, problem)) {
    fprintf(stderr, "trainer: %s\n", problem.c_str());
    return 1;
  }
  // Read only after train() has succeeded, which is what fills the result.
  const quantisation_report_t &q = result.quantisation;
  printf("quantised against float on %zu positions: mean difference %.2f cp, largest %.2f cp\n", q.positions,
         q.mean_difference, q.largest_difference);
  if (!options.out.empty()) printf("wrote %s\n", options.out.c_str());
  printf("%s\n", result.network_name.c_str());
  return 0;
}

int run_synthetic(const std::vector<std::string> &args) {
  game_kinds game = STANDARD_GAME;
  bool has_game = false;
  uint64_t count = 0, seed = 1;
  std::string path;
  for (size_t n = 0; n < args.size(); n++) {
    const std::string &a = args[n];
    const bool has_value = n + 1 < args.size();
    // An option in last place has no value, fails these tests and ends up as an unknown argument.
    if (a == "--game" && has_value) {
      if (!parse_game(args[++n], game)) return usage("unknown game " + args[n]);
      has_game = true;
    } else if (a == "--count" && has_value) {
      // Zero is refused here, so a count of 0 after the loop can only mean that the option was
      // missing.
      if (!parse_number(args[++n], count) || count == 0) return usage("bad value for --count: " + args[n]);
    } else if (a == "--seed" && has_value) {
      // Only one path is taken: a second one falls through to the unknown argument below.
      if (!parse_number(args[++n], seed)) return usage("bad value for --seed: " + args[n]);
    } else if (a.rfind("--", 0) != 0 && path.empty()) {
      path = a;
    } else {
      return usage("unknown argument " + a);
    }
  }
  if (!has_game || count == 0 || path.empty()) return usage("synthetic needs --game, --count and a file");
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // Working in chunks bounds the memory whatever the count: 2,500,000 records are made as two
  // chunks of 1,048,576 and one of 402,848. Each chunk gets its own seed, since the same seed
  // would be asked for the same records again. Changing the chunk size therefore changes what a
  // given seed writes.
  for (uint64_t done = 0, chunk = 0; done < count; chunk++) {
    const size_t size = size_t(std::min<uint64_t>(SYNTHETIC_CHUNK, count - done));
    const std::vector<training_record_t> records = synthetic_records(game, size, seed + chunk);
    file.write(reinterpret_cast<const char *>(records.data()), std::streamsize(records.size() * sizeof records[0]));
    done += size;
  }
  // A stream that fails stays failed, so this one test after the loop also catches a file that
  // could not be opened and an earlier write that went wrong.
  if (!file.flush()) {
    fprintf(stderr, "trainer: %s: cannot be written\n", path.c_str());
    return 1;
  }
  printf("wrote %llu records of %s to %s\n", static_cast<unsigned long long>(count), game_name(game), path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  initialise_engine();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asking for help takes the same way as giving no arguments: the usage on stderr and status 2.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return usage("");
  // The word counts only as the first argument; later on it would be taken for a record file. It
  // is dropped before the rest is parsed.
  if (args[0] == "synthetic") return run_synthetic(std::vector<std::string>(args.begin() + 1, args.end()));
  return run_training(args);
}
