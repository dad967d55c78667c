// Movement and attack tables for every piece type and pawn kind.

#include <cstdlib>
#include <cstring>

#include "movegen.h"

int white_pawn_type, black_pawn_type;
bitboard_t king_attack[64], king_attack2[64], knight_attack[64], ferz_attack[64];
bitboard_t captain_attack[64], lieutenant_attack[64], lieutenant_step[64], eastwest[64];
bitboard_t rook_empty[64], bishop_empty[64], super[64];
bitboard_t connecting_ray[64][64];
bitboard_t mslider[8][64];
bitboard_t wpawn_attack[64], wpawn_attacker[64], wpawn_step[64], wpawn_step2[64];
bitboard_t bpawn_attack[64], bpawn_attacker[64], bpawn_step[64], bpawn_step2[64];
bitboard_t whoplite_attack[64], whoplite_attacker[64], whoplite_step[64], whoplite_step2[64];
bitboard_t bhoplite_attack[64], bhoplite_attacker[64], bhoplite_step[64], bhoplite_step2[64];
bitboard_t pawn_attack[64], pawn_attacker[64], pawn_step[64], pawn_step2[64];
bitboard_t hoplite_attack[64], hoplite_attacker[64], hoplite_step[64], hoplite_step2[64];
bitboard_t white_pawn_span[64], black_pawn_span[64];
bitboard_t white_passed_pawn_mask[64], black_passed_pawn_mask[64];

namespace {

// The square at (file + df, rank + dr) as a set, or the empty set off the board.
bitboard_t offset(int square, int df, int dr) {
  const int f = get_file(square) + df, r = get_rank(square) + dr;
  if (f < 0 || f > 7 || r < 0 || r > 7) return 0;
  return square_bitboards[pack_rank_file(r, f)];
}

bitboard_t ray(int square, int df, int dr) {
  bitboard_t result = 0;
  for (int k = 1; k < 8; k++) result |= offset(square, df * k, dr * k);
  return result;
}

void build_mslider() {
  memset(mslider, 0, sizeof mslider);
  for (int f = 0; f < 8; f++) {
    for (int j = 0; j < 256; j++) {
      bitboard_t files = 0;
      for (int x = f - 1; x >= 0; x--) {
        files |= 1ULL << x;
        if (j & (1 << x)) break;
      }
      for (int x = f + 1; x < 8; x++) {
        files |= 1ULL << x;
        if (j & (1 << x)) break;
      }
      mslider[f][(j >> 1) & 63] |= files;
    }
  }
  for (auto &file : mslider)
    for (bitboard_t &entry : file) entry *= 0x0101010101010101ULL;
}

void build_piece_tables() {
  static const int king_steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  static const int knight_jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; s++) {
    king_attack[s] = knight_attack[s] = 0;
    for (auto &d : king_steps) king_attack[s] |= offset(s, d[0], d[1]);
    for (auto &d : knight_jumps) knight_attack[s] |= offset(s, d[0], d[1]);
    rook_empty[s] = ray(s, 1, 0) | ray(s, -1, 0) | ray(s, 0, 1) | ray(s, 0, -1);
    bishop_empty[s] = ray(s, 1, 1) | ray(s, 1, -1) | ray(s, -1, 1) | ray(s, -1, -1);
    super[s] = rook_empty[s] | bishop_empty[s] | knight_attack[s];
    ferz_attack[s] = offset(s, 1, 1) | offset(s, 1, -1) | offset(s, -1, 1) | offset(s, -1, -1);
    lieutenant_attack[s] = ferz_attack[s] | offset(s, 2, 2) | offset(s, 2, -2) | offset(s, -2, 2) | offset(s, -2, -2);
    captain_attack[s] = offset(s, 1, 0) | offset(s, -1, 0) | offset(s, 0, 1) | offset(s, 0, -1) | offset(s, 2, 0) |
                        offset(s, -2, 0) | offset(s, 0, 2) | offset(s, 0, -2);
    lieutenant_step[s] = offset(s, 1, 0) | offset(s, -1, 0);
  }
  for (int s = 0; s < 64; s++) {
    king_attack2[s] = king_attack[s];
    for (bitboard_t bb = king_attack[s]; bb; bb &= bb - 1) king_attack2[s] |= king_attack[bitscan(bb)];
  }
}

void build_base_pawn_tables() {
  for (int s = 0; s < 64; s++) {
    const int rank = get_rank(s);
    wpawn_attack[s] = offset(s, -1, 1) | offset(s, 1, 1);
    wpawn_attacker[s] = offset(s, -1, -1) | offset(s, 1, -1);
    wpawn_step[s] = offset(s, 0, 1);
    wpawn_step2[s] = rank == 1 ? offset(s, 0, 2) : 0;
    bpawn_step[s] = offset(s, 0, -1);
    bpawn_step2[s] = rank == 6 ? offset(s, 0, -2) : 0;
    bpawn_attack[s] = wpawn_attacker[s];
    bpawn_attacker[s] = wpawn_attack[s];
    whoplite_step[s] = wpawn_attack[s];
    whoplite_step2[s] = rank == 1 ? offset(s, -2, 2) | offset(s, 2, 2) : 0;
    bhoplite_attack[s] = offset(s, 0, -1);
    bhoplite_attacker[s] = offset(s, 0, 1);
    bhoplite_step[s] = wpawn_attacker[s];
    bhoplite_step2[s] = rank == 6 ? offset(s, -2, -2) | offset(s, 2, -2) : 0;
    whoplite_attack[s] = bhoplite_attacker[s];
    whoplite_attacker[s] = bhoplite_attack[s];
    eastwest[s] = lieutenant_step[s];
  }
}

void add_hoplite_jumps(int white_pawn, int black_pawn) {
  for (int s = 0; s < 64; s++) {
    if (white_pawn == HOPLITE_PAWN && get_rank(s) == 1) whoplite_step[s] |= lieutenant_attack[s] & ~board_rank[0];
    if (black_pawn == HOPLITE_PAWN && get_rank(s) == 6) bhoplite_step[s] |= lieutenant_attack[s] & ~board_rank[7];
  }
}

void select_pawn_tables(int white_pawn, int black_pawn) {
  for (int s = 0; s < 64; s++) {
    if (white_pawn == ORTHODOX_PAWN) {
      pawn_attack[s] = wpawn_attack[s];
      pawn_attacker[s] = wpawn_attacker[s];
      pawn_step[s] = wpawn_step[s];
      pawn_step2[s] = wpawn_step2[s];
    } else {
      pawn_attack[s] = bhoplite_attacker[s];
      pawn_attacker[s] = bhoplite_attack[s];
      pawn_step[s] = whoplite_step[s];
      pawn_step2[s] = whoplite_step2[s];
    }
    if (black_pawn == ORTHODOX_PAWN) {
      hoplite_attack[s] = wpawn_attacker[s];
      hoplite_attacker[s] = wpawn_attack[s];
      hoplite_step[s] = bpawn_step[s];
      hoplite_step2[s] = bpawn_step2[s];
    } else {
      hoplite_attack[s] = bhoplite_attack[s];
      hoplite_attacker[s] = bhoplite_attacker[s];
      hoplite_step[s] = bhoplite_step[s];
      hoplite_step2[s] = bhoplite_step2[s];
    }
  }
}

bitboard_t step_closure(const bitboard_t *step, int square) {
  bitboard_t span = step[square], todo = span;
  while (todo) {
    const int x = bitscan(todo);
    todo &= todo - 1;
    const bitboard_t fresh = step[x] & ~span;
    span |= fresh;
    todo |= fresh;
  }
  return span;
}

bitboard_t path_mask(const bitboard_t *step, const bitboard_t *attacker, int square, bitboard_t span) {
  bitboard_t mask = 0;
  for (bitboard_t path = span | square_bitboards[square]; path; path &= path - 1) {
    const int x = bitscan(path);
    mask |= step[x] | attacker[x];
  }
  return mask;
}

void build_passed_pawn_tables() {
  for (int s = 0; s < 64; s++) {
    white_pawn_span[s] = step_closure(pawn_step, s);
    black_pawn_span[s] = step_closure(hoplite_step, s);
    white_passed_pawn_mask[s] = path_mask(pawn_step, hoplite_attacker, s, white_pawn_span[s]);
    black_passed_pawn_mask[s] = path_mask(hoplite_step, pawn_attacker, s, black_pawn_span[s]);
  }
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      if (white_pawn_span[a] & black_pawn_span[b]) {
        white_passed_pawn_mask[a] |= square_bitboards[b];
        black_passed_pawn_mask[b] |= square_bitboards[a];
      }
    }
  }
}

void build_connecting_rays() {
  static const int directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  memset(connecting_ray, 0, sizeof connecting_ray);
  for (int a = 0; a < 64; a++) {
    for (auto &d : directions) {
      bitboard_t line = square_bitboards[a];
      for (int k = 1; k < 8; k++) {
        const bitboard_t next = offset(a, d[0] * k, d[1] * k);
        if (!next) break;
        line |= next;
        connecting_ray[a][bitscan(next)] = line;
      }
    }
  }
}

}  // namespace

void initialise_movement_tables(int white_pawn, int black_pawn) {
  white_pawn_type = white_pawn;
  black_pawn_type = black_pawn;
  build_mslider();
  build_piece_tables();
  build_base_pawn_tables();
  add_hoplite_jumps(white_pawn, black_pawn);
  select_pawn_tables(white_pawn, black_pawn);
  build_passed_pawn_tables();
  build_connecting_rays();
}
