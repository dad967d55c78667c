#pragma once
// Movement tables: those every game shares, built once at start-up, the sliding-piece
// lookups, and the pawn tables each game's rules carry.

#include <cstdint>

#include "board/bitboard.h"
#include "board/pieces.h"
#include "board/square.h"
#include "rules/rules.h"

// Movement tables every game shares, built once at start-up --------------------------
extern bitboard_t king_attack[64], king_attack2[64], knight_attack[64], ferz_attack[64];
extern bitboard_t captain_attack[64], lieutenant_attack[64], lieutenant_step[64], eastwest[64];
extern bitboard_t rook_empty[64], bishop_empty[64], super[64];
extern bitboard_t connecting_ray[64][64];
extern bitboard_t mslider[8][64];
extern bitboard_t wpawn_attack[64], wpawn_attacker[64], wpawn_step[64], wpawn_step2[64];
extern bitboard_t bpawn_attack[64], bpawn_attacker[64], bpawn_step[64], bpawn_step2[64];
extern bitboard_t whoplite_attack[64], whoplite_attacker[64], whoplite_step[64], whoplite_step2[64];
extern bitboard_t bhoplite_attack[64], bhoplite_attacker[64], bhoplite_step[64], bhoplite_step2[64];

void initialise_movement_tables();

// Sliding lookups --------------------------------------------------------------------
inline bitboard_t get_rank_attacks(int where, bitboard_t occ) {
  int r = get_rank(where);
  return mslider[get_file(where)][(occ >> (8 * r + 1)) & 63] & board_rank[r];
}
inline bitboard_t get_file_attacks(int where, bitboard_t occ) {
  int f = get_file(where), r = get_rank(where);
  unsigned index = unsigned((((occ >> f) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 57) & 63;
  bitboard_t p = mslider[7 - r][index] & 0xff;
  return ((p * 0x8040201008040201ULL) & 0x8080808080808080ULL) >> (7 - f);
}
inline bitboard_t get_diagonal_attacks(int where, bitboard_t occ, bitboard_t diagonal) {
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

// Fills the pawn tables and passed-pawn masks of a pair of armies into their rules.
void build_pawn_tables(rules_t &rules, int white_pawn, int black_pawn);
