/*
 * Turns occupied squares into attack sets and declares the queries and generators beside them. A
 * sliding lookup squeezes one line of the occupancy into a six-bit index, reads a row of mslider
 * and lays it back along that line; rook and bishop attacks are each the union of two such lines.
 * The tables must be built before the first lookup. Occupancy has no colour, so a sliding lookup
 * cannot tell a blocker of the slider's own side from an enemy one.
 */
#pragma once
// Movement tables, attack queries and the move generator.

#include <cstdint>

#include "bitboard.h"
#include "board.h"
#include "movelist.h"
#include "pieces.h"
#include "rules.h"
#include "square.h"

// Movement tables every game shares, built once at start-up --------------------------
extern bitboard_t king_attack[64], king_attack2[64], knight_attack[64], ferz_attack[64];
extern bitboard_t captain_attack[64], lieutenant_attack[64], lieutenant_step[64], eastwest[64];
extern bitboard_t rook_empty[64], bishop_empty[64], super[64];
extern bitboard_t connecting_ray[64][64];
// First index: the slider's place on its line, 0 to 7; second: which of the six inner squares are
// occupied. The two end squares are left out because a slider stops there either way.
extern bitboard_t mslider[8][64];
extern bitboard_t wpawn_attack[64], wpawn_attacker[64], wpawn_step[64], wpawn_step2[64];
extern bitboard_t bpawn_attack[64], bpawn_attacker[64], bpawn_step[64], bpawn_step2[64];
extern bitboard_t whoplite_attack[64], whoplite_attacker[64], whoplite_step[64], whoplite_step2[64];
extern bitboard_t bhoplite_attack[64], bhoplite_attacker[64], bhoplite_step[64], bhoplite_step2[64];
// The pawns' own tables are in the rules of each game (rules.h).

void initialise_movement_tables();

// Sliding lookups --------------------------------------------------------------------
inline bitboard_t get_rank_attacks(int where, bitboard_t occ) {
  int r = get_rank(where);
  // With pieces on d1 and h1, the shift and the mask turn bit 3 into index 4 and drop bit 7.
  return mslider[get_file(where)][(occ >> (8 * r + 1)) & 63] & board_rank[r];
}
inline bitboard_t get_file_attacks(int where, bitboard_t occ) {
  int f = get_file(where), r = get_rank(where);
  // The product gathers the file into an index with the high ranks first: bit 0 is the seventh
  // rank, bit 5 the second. A piece on e6 gives index 2, and a rook on e4 reads row 7 - 3 = 4.
  unsigned index = unsigned((((occ >> f) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 57) & 63;
  bitboard_t p = mslider[7 - r][index] & 0xff;
  // Spreads the row up the h-file, bit b landing on rank index 7 - b, which undoes the reversal;
  // the shift then moves it to file f.
  return ((p * 0x8040201008040201ULL) & 0x8080808080808080ULL) >> (7 - f);
}
inline bitboard_t get_diagonal_attacks(int where, bitboard_t occ, bitboard_t diagonal) {
  // A diagonal has at most one square on each file, so the product folds it into the top byte
  // without carries.
  unsigned index = unsigned(((occ & diagonal) * 0x0101010101010101ULL) >> 57) & 63;
  return mslider[get_file(where)][index] & diagonal;
}
inline bitboard_t get_rook_attacks(int where, bitboard_t occ) {
  return get_rank_attacks(where, occ) | get_file_attacks(where, occ);
}
inline bitboard_t get_bishop_attacks(int where, bitboard_t occ) {
  return get_diagonal_attacks(where, occ, board_a1h8_diagonal[get_a1h8_diagonal(where)]) |
         get_diagonal_attacks(where, occ, board_a8h1_diagonal[get_a8h1_diagonal(where)]);
}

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

// Move generation --------------------------------------------------------------------
inline constexpr uint16_t PROMOTE_ALL = 0x1f9e;
inline constexpr uint16_t PROMOTE_QUIESCENCE = 0x1e12;

void generate_moves_mask(movelist_t &movelist, const board_t &board, bitboard_t from_mask, bitboard_t to_mask,
                         sides side_to_move, uint16_t allowed_promotion_pieces);
void generate_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
void generate_evasion_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
void generate_quiescence_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
void generate_gate_moves(movelist_t &movelist, const board_t &board, sides side_to_move);
int validate_move(const movelist_t *movelist, int from, int to);
