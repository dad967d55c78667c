#pragma once
// Counting the legal move paths of a given length.

#include <cstdint>
#include <vector>

#include "board/move.h"

struct game_t;

// Counting move paths ------------------------------------------------------------------
inline constexpr int MAX_PERFT_DEPTH = 64;
uint64_t perft(game_t *game, int depth);
// The paths of length `depth` (at least 1) by their first move, in the generator's order.
struct perft_count_t {
  move_t move;
  uint64_t paths;
};
std::vector<perft_count_t> perft_by_move(game_t *game, int depth);
