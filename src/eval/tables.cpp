// Evaluation tables: fixed material, mobility and centre data, the tables built once at
// start-up, and the piece-square table each game's rules carry.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval/eval.h"
#include "rules/movegen.h"
#include "rules/rules.h"

// The values the exchange evaluation and the move ordering count with; the evaluation's
// own material values are each game's weights.
const int32_t piece_value[NUM_PIECE_TYPES] = {100, 300, 350, 500, 950, 475, 100, 300, 300, 725, 825, 475, 900};

// clang-format off
const int8_t centre_table[64] = {
    0, 2, 4,  6,  6,  4, 2, 0,
    2, 4, 6,  8,  8,  6, 4, 2,
    4, 6, 8, 10, 10,  8, 6, 4,
    6, 8, 10, 12, 12, 10, 8, 6,
    6, 8, 10, 12, 12, 10, 8, 6,
    4, 6, 8, 10, 10,  8, 6, 4,
    2, 4, 6,  8,  8,  6, 4, 2,
    0, 2, 4,  6,  6,  4, 2, 0,
};

const int16_t king_safety_penalty[65] = {
    -2,   -5,   -8,   -12,  -16,  -20,  -25,  -31,
    -37,  -44,  -51,  -59,  -67,  -76,  -85,  -95,
    -104, -114, -124, -134, -143, -152, -161, -170,
    -177, -185, -191, -198, -203, -208, -213, -217,
    -220, -224, -226, -229, -231, -233, -235, -236,
    -237, -238, -239, -240, -241, -242, -242, -243,
    -243, -243, -244, -244, -244, -244, -244, -245,
    -245, -245, -245, -245, -245, -245, -245, -245,
    0,
};
// clang-format on

int32_t psq_map[NUM_SIDES][64];
int32_t advance_table[64];
int32_t lone_king_table[64];
int32_t king_safety_weight[NUM_PIECE_TYPES];

namespace {

constexpr bitboard_t KING_BOX_5X5 = 0x00007C7C7C7C7C00ULL;  // c2 to g6
constexpr bitboard_t KING_BOX_3X3 = 0x0000003838380000ULL;  // d3 to f5
constexpr int E4 = 28;
constexpr int SQUARE_BONUS_LIMIT = 255;

}  // namespace

void compute_piece_square_tables() {
  for (int s = 0; s < 64; s++) {
    const int f = get_file(s), r = get_rank(s);
    psq_map[WHITE][s] = s;
    psq_map[BLACK][s] = (7 - r) * 8 + f;
    advance_table[s] = r;
    lone_king_table[s] = abs(12 * f - 42) + abs(12 * r - 42);
  }
}

namespace {

// Orthodox pieces' own tables, middlegame and endgame, drawn as White sees the board (the
// first row is the eighth rank). ENDGAME_SHIFT moves each piece's value in the endgame:
// pawns and rooks gain there, minor pieces and the queen lose.
// clang-format off
const int16_t ORTHODOX_TABLES[NUM_PHASES][KING + 1][64] = {{
    {   0,   0,   0,   0,   0,   0,   0,   0,
       98, 134,  61,  95,  68, 126,  34, -11,
       -6,   7,  26,  31,  65,  56,  25, -20,
      -14,  13,   6,  21,  23,  12,  17, -23,
      -27,  -2,  -5,  12,  17,   6,  10, -25,
      -26,  -4,  -4, -10,   3,   3,  33, -12,
      -35,  -1, -20, -23, -15,  24,  38, -22,
        0,   0,   0,   0,   0,   0,   0,   0},
    {-167, -89, -34, -49,  61, -97, -15,-107,
      -73, -41,  72,  36,  23,  62,   7, -17,
      -47,  60,  37,  65,  84, 129,  73,  44,
       -9,  17,  19,  53,  37,  69,  18,  22,
      -13,   4,  16,  13,  28,  19,  21,  -8,
      -23,  -9,  12,  10,  19,  17,  25, -16,
      -29, -53, -12,  -3,  -1,  18, -14, -19,
     -105, -21, -58, -33, -17, -28, -19, -23},
    { -29,   4, -82, -37, -25, -42,   7,  -8,
      -26,  16, -18, -13,  30,  59,  18, -47,
      -16,  37,  43,  40,  35,  50,  37,  -2,
       -4,   5,  19,  50,  37,  37,   7,  -2,
       -6,  13,  13,  26,  34,  12,  10,   4,
        0,  15,  15,  15,  14,  27,  18,  10,
        4,  15,  16,   0,   7,  21,  33,   1,
      -33,  -3, -14, -21, -13, -12, -39, -21},
    {  32,  42,  32,  51,  63,   9,  31,  43,
       27,  32,  58,  62,  80,  67,  26,  44,
       -5,  19,  26,  36,  17,  45,  61,  16,
      -24, -11,   7,  26,  24,  35,  -8, -20,
      -36, -26, -12,  -1,   9,  -7,   6, -23,
      -45, -25, -16, -17,   3,   0,  -5, -33,
      -44, -16, -20,  -9,  -1,  11,  -6, -71,
      -19, -13,   1,  17,  16,   7, -37, -26},
    { -28,   0,  29,  12,  59,  44,  43,  45,
      -24, -39,  -5,   1, -16,  57,  28,  54,
      -13, -17,   7,   8,  29,  56,  47,  57,
      -27, -27, -16, -16,  -1,  17,  -2,   1,
       -9, -26,  -9, -10,  -2,  -4,   3,  -3,
      -14,   2, -11,  -2,  -5,   2,  14,   5,
      -35,  -8,  11,   2,   8,  15,  -3,   1,
       -1, -18,  -9,  10, -15, -25, -31, -50},
    { -65,  23,  16, -15, -56, -34,   2,  13,
       29,  -1, -20,  -7,  -8,  -4, -38, -29,
       -9,  24,   2, -16, -20,   6,  22, -22,
      -17, -20, -12, -27, -30, -25, -14, -36,
      -49,  -1, -27, -39, -46, -44, -33, -51,
      -14, -14, -22, -46, -44, -30, -15, -27,
        1,   7,  -8, -64, -43, -16,   9,   8,
      -15,  36,  12, -54,   8, -28,  24,  14},
}, {
    {   0,   0,   0,   0,   0,   0,   0,   0,
      178, 173, 158, 134, 147, 132, 165, 187,
       94, 100,  85,  67,  56,  53,  82,  84,
       32,  24,  13,   5,  -2,   4,  17,  17,
       13,   9,  -3,  -7,  -7,  -8,   3,  -1,
        4,   7,  -6,   1,   0,  -5,  -1,  -8,
       13,   8,   8,  10,  13,   0,   2,  -7,
        0,   0,   0,   0,   0,   0,   0,   0},
    { -58, -38, -13, -28, -31, -27, -63, -99,
      -25,  -8, -25,  -2,  -9, -25, -24, -52,
      -24, -20,  10,   9,  -1,  -9, -19, -41,
      -17,   3,  22,  22,  22,  11,   8, -18,
      -18,  -6,  16,  25,  16,  17,   4, -18,
      -23,  -3,  -1,  15,  10,  -3, -20, -22,
      -42, -20, -10,  -5,  -2, -20, -23, -44,
      -29, -51, -23, -15, -22, -18, -50, -64},
    { -14, -21, -11,  -8,  -7,  -9, -17, -24,
       -8,  -4,   7, -12,  -3, -13,  -4, -14,
        2,  -8,   0,  -1,  -2,   6,   0,   4,
       -3,   9,  12,   9,  14,  10,   3,   2,
       -6,   3,  13,  19,   7,  10,  -3,  -9,
      -12,  -3,   8,  10,  13,   3,  -7, -15,
      -14, -18,  -7,  -1,   4,  -9, -15, -27,
      -23,  -9, -23,  -5,  -9, -16,  -5, -17},
    {  13,  10,  18,  15,  12,  12,   8,   5,
       11,  13,  13,  11,  -3,   3,   8,   3,
        7,   7,   7,   5,   4,  -3,  -5,  -3,
        4,   3,  13,   1,   2,   1,  -1,   2,
        3,   5,   8,   4,  -5,  -6,  -8, -11,
       -4,   0,  -5,  -1,  -7, -12,  -8, -16,
       -6,  -6,   0,   2,  -9,  -9, -11,  -3,
       -9,   2,   3,  -1,  -5, -13,   4, -20},
    {  -9,  22,  22,  27,  27,  19,  10,  20,
      -17,  20,  32,  41,  58,  25,  30,   0,
      -20,   6,   9,  49,  47,  35,  19,   9,
        3,  22,  24,  45,  57,  40,  57,  36,
      -18,  28,  19,  47,  31,  34,  39,  23,
      -16, -27,  15,   6,   9,  17,  10,   5,
      -22, -23, -30, -16, -16, -23, -36, -32,
      -33, -28, -22, -43,  -5, -32, -20, -41},
    { -74, -35, -18, -18, -11,  15,   4, -17,
      -12,  17,  14,  17,  17,  38,  23,  11,
       10,  17,  23,  15,  20,  45,  44,  13,
       -8,  22,  24,  27,  26,  33,  26,   3,
      -18,  -4,  21,  24,  27,  23,   9, -11,
      -19,  -3,  11,  21,  23,  16,   7,  -9,
      -27, -11,   4,  13,  14,   4,  -5, -17,
      -53, -34, -21, -11, -28, -14, -24, -43},
}};
// clang-format on

const int ENDGAME_SHIFT[KING + 1] = {12, -56, -68, 35, -89, 0};

// The entry of a piece's table for a square seen from the side's own first rank (a1 = 0).
int orthodox_entry(int phase, int type, int square) {
  return ORTHODOX_TABLES[phase][type][square ^ 56] + (phase == ENDGAME ? ENDGAME_SHIFT[type] : 0);
}

}  // namespace

// The piece-square bonus of a game, from its weights: a share of the centre for most
// pieces, the seventh rank for rooks, rook pawns lose; Black's pawns, where they move
// otherwise than White's (hoplites), gain as they advance instead. A game with tables of
// its own takes them for the orthodox pieces, pawns included where both armies' pawns
// move alike. Entries beyond the table's range are cut to it.
void build_evaluation_table(rules_t &rules) {
  const eval_weights_t &w = rules.weights;
  int table[NUM_PIECE_TYPES][64] = {};
  const bool pawns_alike = rules.pawn_kind[BLACK] == rules.pawn_kind[WHITE];
  for (int s = 0; s < 64; s++) {
    const int c = centre_table[s];
    for (int type : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, LIEUTENANT, CAPTAIN, GENERAL, WARLORD})
      table[type][s] = c * w.centre_percent[type] / 100;
    if (get_rank(s) == 6) table[ROOK][s] += w.seventh_rank_rook_bonus;
    table[HOPLITE][s] = pawns_alike ? c * w.centre_percent[HOPLITE] / 100 : w.advance_bonus * get_rank(s);
    if (get_file(s) != 0 && get_file(s) != 7) continue;
    table[PAWN][s] -= w.rook_pawn_penalty;
    if (pawns_alike) table[HOPLITE][s] -= w.rook_pawn_penalty;
  }
  for (int phase = MIDGAME; phase < NUM_PHASES; phase++)
    for (int type = 0; type < NUM_PIECE_TYPES; type++)
      for (int s = 0; s < 64; s++) {
        int v = table[type][s];
        if (rules.own_square_tables && type <= KING) v = orthodox_entry(phase, type, s);
        if (rules.own_square_tables && type == HOPLITE && pawns_alike) v = orthodox_entry(phase, PAWN, s);
        rules.piece_table[phase][type][s] = int16_t(std::clamp(v, -SQUARE_BONUS_LIMIT, SQUARE_BONUS_LIMIT));
      }
}

void get_mobility_statistics() {
  for (int type = 0; type < NUM_PIECE_TYPES; type++) {
    king_safety_weight[type] = 1;
    if (is_pawn_type(type)) continue;
    // Pawns are left out, so any game's rules serve.
    const bitboard_t attacked = atk[type](rules_of(STANDARD_GAME), E4, square_bitboards[E4]);
    const int c5 = popcount(attacked & KING_BOX_5X5), c3 = popcount(attacked & KING_BOX_3X3);
    int x = c3;
    if (c5 == c3 || type == BISHOP || type == LIEUTENANT) x = 0;
    if (type == LIEUTENANT || type == CAPTAIN) x += 4;
    king_safety_weight[type] = c5 + x;
  }
}

void initialise_evaluation() {
  get_mobility_statistics();
  compute_piece_square_tables();
}
