#pragma once
// The search: move ordering, the principal and quiescence searches, repetitions, the
// iterative-deepening driver and its thinking output.

#include <cstdint>

#include "game.h"
#include "movelist.h"

// Scores ---------------------------------------------------------------------------------
inline constexpr int MATE_SCORE = 16000;      // the widest window; mated at depth d scores d - 16000
inline constexpr int MATE_THRESHOLD = 15000;  // beyond this a score is a mate score
inline constexpr int NO_SCORE = -32000;
inline constexpr int MAX_ITERATIONS = 60;
inline bool is_mate_score(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }

// Search statistics and flags, reset at the start of every search ------------------------
extern uint32_t positions_evaluated;
extern uint32_t moves_searched;
extern int32_t positions_in_hashtable;
extern int32_t branches_pruned;
extern volatile bool abort_search;
extern bool win_or_loss;
extern bool pause_analysis;

// The clock is asked once every 32768 evaluated positions; with little time for the move,
// every 1024, so that a fast game is not lost on time between two looks at the clock.
inline constexpr uint32_t CLOCK_POLL_MASK = 0x7fff;
inline constexpr uint32_t FAST_CLOCK_POLL_MASK = 0x3ff;
inline constexpr int FAST_CLOCK_MS = 1000;
extern uint32_t clock_poll_mask;

// Move ordering --------------------------------------------------------------------------
void score_moves(game_t *game, movelist_t &movelist, int depth, move_t hash_move);
move_t pick_next_move(movelist_t &movelist, int *move_score);
void adjust_history_score(game_t *game, move_t move, int score);
int32_t get_move_history(const game_t *game, move_t move);

// Searches -------------------------------------------------------------------------------
int search(game_t *game, int alpha, int beta, int draft, int depth);
int qsearch(game_t *game, int alpha, int beta, int draft, int depth);
bool limit_reached(game_t *game);
void backup_principle_variation(game_t *game, int depth, move_t move);
int count_repetition(const game_t *game);

// The drivers ----------------------------------------------------------------------------
bool computer_play(game_t *game, int max_depth);
void computer_ponder(game_t *game);
// The keyboard hook while pondering: a waiting line stops the search and stays unread.
bool interrupt_ponder(game_t *game);
void computer_analyse(game_t *game);
char *short_move_string(const rules_t &rules, move_t move);
void print_principle_variation(const game_t *game);
void print_principle_variation_xb(const game_t *game);

// A fixed set of positions searched to a fixed depth: the node count is the search's
// fingerprint.
struct bench_result_t {
  uint64_t nodes;
  uint64_t milliseconds;
};
bench_result_t run_bench(int depth);
