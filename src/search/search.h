#pragma once
// The search: move ordering, the principal and quiescence searches, repetitions, the
// iterative-deepening driver and its thinking output.

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "rules/movelist.h"

// Scores ---------------------------------------------------------------------------------
inline constexpr int MATE_SCORE = 16000;      // the widest window; mated at depth d scores d - 16000
inline constexpr int MATE_THRESHOLD = 15000;  // beyond this a score is a mate score
inline constexpr int NO_SCORE = -32000;
inline constexpr int MAX_ITERATIONS = 60;
inline constexpr int MAX_MULTIPV = 256;  // lines a search reports per iteration, at most
// Ordering scores: captures that give up nothing in exchange score above this, and those
// that win material above it by what they win.
inline constexpr int EVEN_CAPTURE_SCORE = 1301;
inline bool is_mate_score(int score) { return score > MATE_THRESHOLD || score < -MATE_THRESHOLD; }
// A mate score in moves, as interfaces show it: N when the side to move mates in N moves,
// -N when it is mated in N.
inline int mate_in_moves(int score) {
  if (score > MATE_THRESHOLD) return (MATE_SCORE - score) / 2 + 1;
  return -((MATE_SCORE + score + 1) / 2);
}

// Move ordering --------------------------------------------------------------------------
// What the ordering made of a move. The search reduces and prunes by this, never by the
// move's place in the order.
enum move_kind_t : uint8_t {
  HASH_MOVE,
  MATE_KILLER,
  PROMOTION,
  WINNING_CAPTURE,  // wins material in exchange
  EVEN_CAPTURE,     // gives up nothing and wins nothing
  KILLER,           // a killer of the node's ply or of the node two plies nearer the root
  COUNTER_MOVE,
  PASSED_PAWN_PUSH,
  CASTLING,
  QUIET_MOVE,
  LOSING_CAPTURE,
  UNWEIGHED_CAPTURE,  // scored by what it takes until picked; the picker weighs its exchange
};
// Moves that may be searched less deep late in the order: ordinary quiet moves, castling
// and captures that lose material in exchange.
inline bool kind_may_be_reduced(int kind) { return kind == QUIET_MOVE || kind == CASTLING || kind == LOSING_CAPTURE; }
// Moves that may be left out near the horizon: the quiet ones of those.
inline bool kind_may_be_pruned(int kind) { return kind == QUIET_MOVE || kind == CASTLING; }
// Scores the moves from the `first` on.
void score_moves(game_t *game, movelist_t &movelist, int depth, move_t hash_move, int first = 0);
// The best-scored move left, with its kind. A capture whose exchange is not yet weighed
// is weighed when it comes to the top, and put back where that places it.
move_t pick_next_move(movelist_t &movelist, int *move_kind = nullptr, const board_t *board = nullptr);
void adjust_history_score(game_t *game, move_t move, int score);
// The quiet move that refuted the last move played.
void update_counter_move(game_t *game, move_t move);
int32_t get_move_history(const game_t *game, move_t move);
// Forgets what searches learned: history, continuation, counter moves, killers and the
// static score's corrections.
void clear_move_memory(game_t *game);
// The history of a quiet move with its continuation entries a ply and two plies back.
int32_t quiet_move_history(const game_t *game, move_t move);

// The search's own moves: played on the game and recorded on its accumulator stack ------
void search_play_move(game_t *game, move_t move);
void search_play_null_move(game_t *game);
void search_take_back(game_t *game);

// Searches -------------------------------------------------------------------------------
int search(game_t *game, int alpha, int beta, int draft, int depth);
int qsearch(game_t *game, int alpha, int beta, int draft, int depth);
bool limit_reached(game_t *game);
// A helper's node count, where the main search reads it: once every NODES_PER_PUBLICATION
// nodes, and when it has finished.
void publish_helper_nodes(search_t &state, bool finished);
// In analysis the keyboard hook answers the waiting lines that leave the analysis as it
// is; true when one changes the position or the mode, and the search must stop.
bool analysis_interrupted(game_t *game);
// The nodes the search has searched, on all its threads.
uint64_t searched_nodes(const game_t *game);
// Tells the game's progress observer, if any, of the root move the search takes up (none:
// only the counts). The counts go out about once an interval (never more than an interval
// apart, give or take a look at the clock), the root moves each time, both only once the
// search has run for an interval.
void report_progress(game_t *game, move_t currmove, int currmovenumber);
// The search takes up the root move `move`, the `number`th in its order: noted for the
// interface's status requests, and reported as progress.
void take_up_root_move(game_t *game, move_t move, int number);
void backup_principle_variation(game_t *game, int depth, move_t move);
int count_repetition(const game_t *game);
// Whether the search scores the position as a draw by repetition: it stood before at or
// after the search's root (the side that could avoid the repetition would already have),
// or twice before in the game.
bool repetition_draws(const game_t *game);

// The drivers ----------------------------------------------------------------------------
// What a search found. It plays nothing: the board is as it was.
struct search_result_t {
  // False when no search ran: no legal move (then the game's win_or_loss says whether the
  // side to move is mated), a game the rules have drawn, or one the interface left
  // (abandon_move).
  bool searched = false;
  move_t best = 0;
  move_t ponder = 0;  // the reply expected to `best`; none while pondering or analysing
  int score = 0;
  std::vector<move_t> pv;  // the principal variation, from `best` on
};
// Searches the position to `max_depth` plies as shown to the interface (or until a limit,
// the clock or the keyboard hook stops it), reporting each iteration to the game's observer.
search_result_t computer_play(game_t *game, int max_depth);
void computer_ponder(game_t *game);
// The keyboard hook while pondering: a waiting line stops the search and stays unread.
bool interrupt_ponder(game_t *game);
void computer_analyse(game_t *game);

// A fixed set of positions searched to a fixed depth: the node count is the search's
// fingerprint.
inline constexpr int DEFAULT_BENCH_DEPTH = 7;
struct bench_result_t {
  uint64_t nodes;
  uint64_t milliseconds;
};
// With `use_network` each game evaluates with its network where it has one, as it plays;
// without, the hand-written evaluation throughout.
bench_result_t run_bench(int depth, bool use_network);
