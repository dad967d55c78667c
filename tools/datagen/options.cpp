// The generator's command line.

#include "options.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "interface/interface.h"
#include "search/search.h"

namespace datagen {

namespace {

// A whole number, all of the text, within [low, high].
template <typename number_t>
bool read_whole(std::string_view text, number_t low, number_t high, number_t &value) {
  // The number is read into a local first, so the caller's value keeps its old content when the
  // text is refused.
  number_t read = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
  // from_chars stops at the first character that does not fit, so "12x" is caught by the end
  // check. Empty text and numbers too large for the type come back as an error code. A leading
  // blank or plus sign is not accepted, nor is a minus sign for unsigned types.
  if (ec != std::errc() || end != text.data() + text.size() || read < low || read > high) return false;
  value = read;
  return true;
}

bool read_share(std::string_view text, double &value) {
  double read = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
  // The range test is written as a negation so that "nan", which from_chars can read, is refused
  // too: every comparison with it is false.
  if (ec != std::errc() || end != text.data() + text.size() || !(read >= 0 && read <= 1)) return false;
  value = read;
  return true;
}

// Gives, for example, "--hash 0: wants megabytes from 1 to 4096".
std::string range_error(const std::string &option, const std::string &value, const char *wanted) {
  return option + " " + value + ": " + wanted;
}

int default_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number of cores is unknown; one thread is used
  // then. Larger machines are held to MAX_WORKERS, the same limit that --threads has.
  return cores == 0 ? 1 : int(cores < unsigned(MAX_WORKERS) ? cores : unsigned(MAX_WORKERS));
}

// One option and its value; false with the error when the value is not one.
bool read_option(const std::string &option, const std::string &value, datagen_options_t &options, bool &nodes_given,
                 std::string &error) {
  // Each branch sets the wording of its error in advance, and it is used only when the value is
  // refused. The limits in the words are typed by hand and must follow the constants beside them.
  bool ok = true;
  const char *wanted = "";
  if (option == "--variant") {
    wanted = "not a variant (normal, spartan, seirawan, berolina)";
    ok = game_named(value, options.game);
  } else if (option == "--threads") {
    wanted = "wants a number of threads from 1 to 256";
    ok = read_whole(value, 1, MAX_WORKERS, options.threads);
  } else if (option == "--hash") {
    wanted = "wants megabytes from 1 to 4096";
    ok = read_whole(value, 1, MAX_TABLE_MB, options.hash_mb);
  } else if (option == "--random-plies") {
    wanted = "wants a number of plies from 0 to 100";
    ok = read_whole(value, 0, MAX_RANDOM_PLIES, options.random_plies);
  } else if (option == "--max-opening-score") {
    wanted = "wants centipawns from 0 to 15000";
    ok = read_whole(value, 0, MATE_THRESHOLD, options.max_opening_score);
  } else if (option == "--nodes") {
    wanted = "wants a positive number of nodes";
    // The type is named because 1 and UINT32_MAX have different types, from which the template
    // could not deduce one.
    ok = read_whole<uint32_t>(value, 1, UINT32_MAX, options.nodes);
    // The flag records that the option was given, which the number alone cannot tell once options
    // carry defaults.
    nodes_given = true;
  } else if (option == "--depth") {
    wanted = "wants a depth from 1 to 60";
    ok = read_whole(value, 1, MAX_ITERATIONS, options.depth);
  } else if (option == "--draw-keep") {
    wanted = "wants a share from 0 to 1";
    ok = read_share(value, options.draw_keep);
  } else if (option == "--seed") {
    wanted = "wants a whole number";
    ok = read_whole<uint64_t>(value, 0, UINT64_MAX, options.seed);
  } else if (option == "--positions") {
    wanted = "wants a positive number";
    // Zero is refused here because the parser takes 0 to mean that no target was given. A seed of
    // 0 is a valid seed.
    ok = read_whole<uint64_t>(value, 1, UINT64_MAX, options.positions);
  } else if (option == "--games") {
    wanted = "wants a positive number";
    ok = read_whole<uint64_t>(value, 1, UINT64_MAX, options.games);
  } else if (option == "--eval") {
    wanted = "wants builtin, hce or a network file";
    ok = !value.empty();
    options.eval = value;
  } else if (option == "--out") {
    wanted = "wants a directory";
    ok = !value.empty();
    options.out = value;
  } else {
    error = "unknown option " + option;
    return false;
  }
  if (!ok) error = range_error(option, value, wanted);
  return ok;
}

}  // namespace

// Leaves the game as it was when the name is unknown.
bool game_named(const std::string &name, game_kinds &game) {
  const variant_t *variant = variant_named(name);
  if (!variant) return false;
  game = variant->kind;
  return true;
}

const char *game_name(game_kinds game) {
  for (const variant_t &variant : VARIANTS)
    if (variant.kind == game) return variant.xboard_name;
  // Reached only for a kind that is not in VARIANTS, so callers get printable text in any case.
  return "?";
}

// Expects the arguments without the program name. Options are read from left to right, and a
// repeated one replaces its earlier value. The first error ends the parse.
bool parse_datagen_options(int argc, const char *const *argv, datagen_options_t &options, std::string &error) {
  options = datagen_options_t{};
  options.threads = default_threads();
  bool nodes_given = false;
  for (int n = 0; n < argc; n++) {
    const std::string option = argv[n];
    // Help succeeds at once, without the checks for a directory and a target, but a mistake
    // earlier on the line is still reported first.
    if (option == "--help" || option == "-h") {
      options.help = true;
      return true;
    }
    if (n + 1 >= argc) {
      // Every option but help takes a value, so a last word has none: "--seed" gives "--seed wants
      // a value", and "foo" gives "unknown argument foo".
      error = option.rfind("--", 0) == 0 ? option + " wants a value" : "unknown argument " + option;
      return false;
    }
    if (!read_option(option, argv[++n], options, nodes_given, error)) return false;
  }
  // Checked after the loop, so the two options clash in either order.
  if (options.depth > 0 && nodes_given) {
    error = "--nodes and --depth: give one of them";
    return false;
  }
  // A depth switches the node limit off, so only one of the two limits is in force.
  if (options.depth > 0) options.nodes = 0;
  if (options.out.empty()) {
    error = "--out DIR is missing";
    return false;
  }
  // One target is enough, and both may be given.
  if (options.positions == 0 && options.games == 0) {
    error = "give --positions N or --games N";
    return false;
  }
  return true;
}

std::string usage_text() {
  return "usage: datagen --out DIR (--positions N | --games N) [--variant normal|spartan|seirawan|berolina]\n"
         "               [--threads N] [--hash MB] [--seed S] [--nodes N | --depth D] [--random-plies N]\n"
         "               [--max-opening-score CP] [--draw-keep SHARE] [--eval builtin|hce|FILE]\n";
}

// Puts the settings into one line of text, so two runs can be compared by it. The output directory
// and the two targets are left out: a larger --positions gives the same text. The thread count is
// in it, so without --threads the text depends on the machine's cores.
std::string run_fingerprint(const datagen_options_t &options, const std::string &evaluator) {
  char share[32];
  // 17 significant digits tell any two doubles apart, so different shares never print alike; 0.1
  // appears as 0.10000000000000001.
  snprintf(share, sizeof share, "%.17g", options.draw_keep);
  return std::string("variant ") + game_name(options.game) + " seed " + std::to_string(options.seed) + " nodes " +
         std::to_string(options.nodes) + " depth " + std::to_string(options.depth) + " random-plies " +
         std::to_string(options.random_plies) + " max-opening-score " + std::to_string(options.max_opening_score) +
         " draw-keep " + share + " hash " + std::to_string(options.hash_mb) + " threads " +
         std::to_string(options.threads) + (evaluator.empty() ? "" : " eval " + evaluator);
}

}  // namespace datagen
