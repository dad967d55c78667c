// Evaluation tables: fixed material, mobility and centre data, the tables built once at
// start-up, and the piece-square table each game's rules carry.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval.h"
#include "movegen.h"
#include "rules.h"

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

// The piece-square bonus of a game, from its weights: a share of the centre for most
// pieces, the seventh rank for rooks, rook pawns lose; Black's pawns, where they move
// otherwise than White's (hoplites), gain as they advance instead. Entries beyond the
// table's range are cut to it.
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
  for (int type = 0; type < NUM_PIECE_TYPES; type++)
    for (int s = 0; s < 64; s++) rules.piece_table[type][s] = int8_t(std::clamp(table[type][s], -128, 127));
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
