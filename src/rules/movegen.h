#pragma once
// The move generator: all moves of a side, or those of some pieces to some squares,
// the quiescence moves, and finding a move by its squares. Evasions of check are in
// evasions.h, gating moves in gating.h.

#include <cstdint>

#include "board/board.h"
#include "rules/attacks.h"
#include "rules/evasions.h"
#include "rules/gating.h"
#include "rules/movelist.h"
#include "rules/movetables.h"

// Move generation --------------------------------------------------------------------
inline constexpr uint16_t PROMOTE_ALL = 0x1f9e;
inline constexpr uint16_t PROMOTE_QUIESCENCE = 0x1e12;

void generate_moves_mask(movelist_t &movelist, const board_t &board, bitboard_t from_mask, bitboard_t to_mask,
                         sides side_to_move, uint16_t allowed_promotion_pieces);
void generate_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
void generate_quiescence_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
// Whether the side to move has a legal capture en passant.
bool en_passant_capture_is_legal(const board_t &board);
int validate_move(const movelist_t *movelist, int from, int to);
