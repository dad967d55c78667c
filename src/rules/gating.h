#pragma once
// Seirawan gating: a piece from the hand brought onto the square a back-rank piece leaves.

#include "board/board.h"
#include "rules/movelist.h"

void generate_gate_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
