// Movement and attack tables for every piece type and pawn kind: the tables every game
// shares, built once, and the pawn tables of a pair of armies, built into its rules.

#include <cstdlib>
#include <cstring>

#include "rules/movegen.h"
#include "rules/rules.h"

bitboard_t king_attack[64], king_attack2[64], knight_attack[64], ferz_attack[64];
bitboard_t captain_attack[64], lieutenant_attack[64], lieutenant_step[64], eastwest[64];
bitboard_t rook_empty[64], bishop_empty[64], super[64];
bitboard_t connecting_ray[64][64];
bitboard_t mslider[8][64];
bitboard_t wpawn_attack[64], wpawn_attacker[64], wpawn_step[64], wpawn_step2[64];
bitboard_t bpawn_attack[64], bpawn_attacker[64], bpawn_step[64], bpawn_step2[64];
bitboard_t whoplite_attack[64], whoplite_attacker[64], whoplite_step[64], whoplite_step2[64];
bitboard_t bhoplite_attack[64], bhoplite_attacker[64], bhoplite_step[64], bhoplite_step2[64];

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

// The tables of one side's pawns: orthodox ones, or pawns that step diagonally and
// capture straight (Berolina pawns, and hoplites with their jump from the first rank).
void select_pawn_tables(pawn_tables_t &pawns, sides side, int kind) {
  const bool white = side == WHITE;
  for (int s = 0; s < 64; s++) {
    if (kind == ORTHODOX_PAWN) {
      pawns.attack[s] = white ? wpawn_attack[s] : bpawn_attack[s];
      pawns.attacker[s] = white ? wpawn_attacker[s] : bpawn_attacker[s];
      pawns.step[s] = white ? wpawn_step[s] : bpawn_step[s];
      pawns.step2[s] = white ? wpawn_step2[s] : bpawn_step2[s];
    } else {
      pawns.attack[s] = white ? whoplite_attack[s] : bhoplite_attack[s];
      pawns.attacker[s] = white ? whoplite_attacker[s] : bhoplite_attacker[s];
      pawns.step[s] = white ? whoplite_step[s] : bhoplite_step[s];
      pawns.step2[s] = white ? whoplite_step2[s] : bhoplite_step2[s];
    }
    const int first_rank = white ? 1 : 6, back_rank = white ? 0 : 7;
    if (kind == HOPLITE_PAWN && get_rank(s) == first_rank)
      pawns.step[s] |= lieutenant_attack[s] & ~board_rank[back_rank];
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

void build_passed_pawn_tables(rules_t &rules) {
  bitboard_t white_pawn_span[64], black_pawn_span[64];
  bitboard_t *white_mask = rules.passed_pawn_mask[WHITE], *black_mask = rules.passed_pawn_mask[BLACK];
  for (int s = 0; s < 64; s++) {
    white_pawn_span[s] = step_closure(rules.pawn.step, s);
    black_pawn_span[s] = step_closure(rules.hoplite.step, s);
    white_mask[s] = path_mask(rules.pawn.step, rules.hoplite.attacker, s, white_pawn_span[s]);
    black_mask[s] = path_mask(rules.hoplite.step, rules.pawn.attacker, s, black_pawn_span[s]);
  }
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      if (white_pawn_span[a] & black_pawn_span[b]) {
        white_mask[a] |= square_bitboards[b];
        black_mask[b] |= square_bitboards[a];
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

void initialise_movement_tables() {
  build_mslider();
  build_piece_tables();
  build_base_pawn_tables();
  build_connecting_rays();
}

void build_pawn_tables(rules_t &rules, int white_pawn, int black_pawn) {
  rules.pawn_kind[WHITE] = white_pawn;
  rules.pawn_kind[BLACK] = black_pawn;
  select_pawn_tables(rules.pawn, WHITE, white_pawn);
  select_pawn_tables(rules.hoplite, BLACK, black_pawn);
  build_passed_pawn_tables(rules);
}
