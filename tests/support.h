#pragma once
// Shared test helpers: the engine's tables, games of each variant, and the engine
// run as a process.

#include <string>

#include "game.h"
#include "tolvaren.h"

// Builds the program-wide tables once, as start-up does.
void ensure_engine_initialised();

enum class variant { standard, spartan, seirawan, berolina };

// A started game of the variant (its constructor also installs the variant's tables),
// optionally set up from a FEN text. Release it with end_game.
game_t *make_game(variant v, const char *fen = nullptr);

// The coordinate texts (e2e4, g1f3h, ...) of the generated moves, in list order.
std::string move_texts(const movelist_t &list);

struct process_result_t {
  std::string out;
  std::string err;
  int status;
};

// Runs the engine binary with `input` on standard input and returns what it wrote.
process_result_t run_engine(const std::string &input);
