#pragma once
// Attack queries and check detection.

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"
#include "rules/movetables.h"

// Attacks of each piece type ---------------------------------------------------------
// A pawn's attacks depend on its game: the rules are handed to every attack function.
using attack_function_t = bitboard_t (*)(const rules_t &rules, int where, bitboard_t occ);
extern const attack_function_t atk[NUM_PIECE_TYPES];

// Attack queries ---------------------------------------------------------------------
bool masked_square_is_attacked_by_side(const board_t &board, int square, bitboard_t mask, sides side);
bool square_is_attacked_by_side(const board_t &board, int square, sides side);
bitboard_t generate_attack_bitboard(const board_t &board, bitboard_t test_squares, bitboard_t source_mask,
                                    sides side_to_move);
bitboard_t get_pinned_pieces(const board_t &board, bitboard_t kings, sides side);
bitboard_t royal_pieces(const board_t &board, sides side);
bool player_in_check(const board_t &board, sides side);
bool move_leaves_player_in_check(const board_t &board, move_t move, sides side);
