#pragma once
// The moves of a side in check: king moves, captures of the checker, blocks.

#include "board/board.h"
#include "rules/movelist.h"

void generate_evasion_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
