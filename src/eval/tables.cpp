// Evaluation tables: fixed material, mobility and centre data, the tables built once at
// start-up, and the piece-square table each game's rules carry.

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval.h"
#include "movegen.h"
#include "rules.h"

const int32_t piece_value[NUM_PIECE_TYPES] = {100, 300, 350, 500, 950, 475, 100, 300, 300, 725, 825, 475, 900};
const int32_t mobility_weight[NUM_PIECE_TYPES] = {8, 12, 12, 12, 2, 4, 8, 8, 8, 4, 4, 4, 4};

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

constexpr int SEVENTH_RANK_ROOK_BONUS = 5;
constexpr int ROOK_PAWN_PENALTY = 30;
constexpr int ADVANCE_BONUS = 6;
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

// The piece-square bonus of a game: the centre for most pieces, the seventh rank for
// rooks, rook pawns lose; Black's pawns that are no orthodox pawns gain as they advance.
void build_evaluation_table(rules_t &rules) {
  auto &piece_table = rules.piece_table;
  const bool orthodox_black = rules.pawn_kind[BLACK] == ORTHODOX_PAWN;
  memset(piece_table, 0, sizeof piece_table);
  for (int s = 0; s < 64; s++) {
    const int8_t c = centre_table[s];
    for (int type : {PAWN, KNIGHT, BISHOP, QUEEN, LIEUTENANT, CAPTAIN, GENERAL, WARLORD}) piece_table[type][s] = c;
    piece_table[ROOK][s] = int8_t(c + (get_rank(s) == 6 ? SEVENTH_RANK_ROOK_BONUS : 0));
    piece_table[HOPLITE][s] = orthodox_black ? c : int8_t(ADVANCE_BONUS * get_rank(s));
  }
  for (int s = 0; s < 64; s++) {
    if (get_file(s) != 0 && get_file(s) != 7) continue;
    piece_table[PAWN][s] = int8_t(piece_table[PAWN][s] - ROOK_PAWN_PENALTY);
    if (orthodox_black) piece_table[HOPLITE][s] = int8_t(piece_table[HOPLITE][s] - ROOK_PAWN_PENALTY);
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
