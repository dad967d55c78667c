#pragma once
// A list of generated moves with their ordering scores.

#include <cstdint>

#include "board/move.h"

// Room for every position of the four games, crowded Seirawan positions included.
inline constexpr int MAX_MOVES = 1024;

struct movelist_t {
  move_t move[MAX_MOVES];
  int32_t score[MAX_MOVES];
  uint8_t kind[MAX_MOVES];  // what the ordering made of the move: a move_kind_t
  int32_t num_moves;
  int32_t cur_move;
};

// Appends a move; a full list keeps what it has rather than overrun.
inline void add_move(movelist_t &list, move_t move) {
  if (list.num_moves < MAX_MOVES) list.move[list.num_moves++] = move;
}
