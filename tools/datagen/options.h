#pragma once
// The generator's command line: what to play, how long, and where the data goes.

#include <cstdint>
#include <string>

#include "rules/rules.h"

namespace datagen {

inline constexpr int MAX_WORKERS = 256;
inline constexpr int MAX_TABLE_MB = 4096;  // per worker
inline constexpr int DEFAULT_TABLE_MB = 16;
inline constexpr int MAX_RANDOM_PLIES = 100;

struct datagen_options_t {
  game_kinds game = STANDARD_GAME;
  int threads = 1;  // workers; the parser's default is every core
  int hash_mb = DEFAULT_TABLE_MB;
  int random_plies = 8;         // uniformly random moves from the start position
  int max_opening_score = 300;  // an opening is kept when the short search scores it within this
  uint32_t nodes = 5000;        // per move; 0 when searching to a depth
  int depth = 0;                // per move; 0 when searching a node count
  double draw_keep = 0.5;       // the share of an adjudicated draw's positions that is kept
  uint64_t seed = 1;
  uint64_t positions = 0;  // stop once the games hold this many records; 0: no such limit
  uint64_t games = 0;      // stop after this many games; 0: no such limit
  std::string out;         // the output directory
  // What evaluates: "builtin" (the game's network built in, else the hand-written
  // evaluation), "hce" (the hand-written evaluation) or the path of a network file.
  std::string eval = "builtin";
  bool help = false;
};

// Reads the arguments after the program's name. False with a one-line message in `error`
// for an unknown option, a missing or malformed value, or one out of range.
bool parse_datagen_options(int argc, const char *const *argv, datagen_options_t &options, std::string &error);
// The options' summary line for people.
std::string usage_text();
// The settings that decide what the output holds, as one line: a run resumes only into a
// directory written with the same line. The limits are not in it: a finished run may be
// extended by asking for more. `evaluator` names the network that scores the positions
// (empty for the hand-written evaluation, which leaves the line as it always was).
std::string run_fingerprint(const datagen_options_t &options, const std::string &evaluator);
// The game the protocols' variant name names (normal, spartan, seirawan, berolina).
bool game_named(const std::string &name, game_kinds &game);
const char *game_name(game_kinds game);

}  // namespace datagen
