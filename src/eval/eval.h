#pragma once
// Evaluation: the per-variant tables, the static evaluation, king safety and the
// static exchange evaluation. Scores are centipawns.

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "board/pieces.h"
#include "rules/rules.h"

// A score the search would not take for a mate: the evaluation stays inside it.
inline constexpr int EVAL_LIMIT = 14999;
inline constexpr int FULL_ARMY_STRENGTH = 96;

// Fixed tables -------------------------------------------------------------------------
extern const int32_t piece_value[NUM_PIECE_TYPES];
extern const int8_t centre_table[64];
extern const int16_t king_safety_penalty[65];

// Tables built once at start-up (each game's piece-square table is in its rules) --------
extern int32_t psq_map[NUM_SIDES][64];
extern int32_t advance_table[64];
extern int32_t lone_king_table[64];
extern int32_t king_safety_weight[NUM_PIECE_TYPES];

// Needs the rules of the games (initialise_rules).
void initialise_evaluation();
// Fills the piece-square table of a game's rules from their weights.
void build_evaluation_table(rules_t &rules);
void compute_piece_square_tables();
void get_mobility_statistics();

// The evaluation the search uses ---------------------------------------------------------
// The game's network when it has one and the search may use it (limits.use_network), else
// the hand-written evaluation; centipawns for the side to move, within EVAL_LIMIT.
struct game_t;
// At the search's root: picks the evaluation and starts the network's hidden values.
void begin_evaluation(game_t *game);
// The position on the game's board, which must be the top of its accumulator stack.
int evaluate(game_t *game, int alpha, int beta);
// Whether the search's evaluation is the network's.
bool evaluates_with_network(const game_t *game);

// Static evaluation --------------------------------------------------------------------
struct attack_t {
  bitboard_t attacks[NUM_SIDES][NUM_PIECE_TYPES];
};

int16_t static_evaluation(const board_t &board, sides side_to_move, int alpha, int beta);
// The side's passed pawns (by advancement, protection and pieces in front) and neighbours.
int evaluate_pawns(const board_t &board, sides side);
void collect_attacks(const board_t &board, attack_t &a);
int16_t evaluate_king_safety(const board_t &board, int king_square, sides side, const attack_t &a);
int scale_by_army(int c, int enemy_strength);
int combine_spartan_kings(int first, int second);
int king_distance(int a, int b);

// Exchange evaluation ------------------------------------------------------------------
int move_value(const int32_t *values, move_t move, sides side_to_move);
int static_exchange_evaluation(const board_t &board, move_t move);
