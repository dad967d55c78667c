// Move ordering: every move of a node gets a score, and the moves are taken highest
// first. The history table remembers which quiet moves cut and which failed before a cut.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "eval/eval.h"
#include "rules/movegen.h"
#include "search/search.h"

namespace {

constexpr int HASH_MOVE_SCORE = 16000;
constexpr int MATE_KILLER_SCORE = 15900;
constexpr int PROMOTION_SCORE = 1350;
constexpr int KILLER_SCORES[KILLERS_PER_PLY] = {1300, 1290};
constexpr int OLD_KILLER_SCORES[KILLERS_PER_PLY] = {1280, 1270};
constexpr int COUNTER_MOVE_SCORE = 1260;
constexpr int CASTLING_SCORE = 500;
constexpr int PASSED_PAWN_SCORE = 1000;
constexpr int PASSED_PAWN_SCORE_PER_RANK = 10;  // for each rank the pawn has come from its own side
constexpr int OLD_KILLER_PLIES = 2;             // killers of the node this many plies nearer the root
constexpr int HISTORY_SCALE = 500;
constexpr int HISTORY_BASE = 100;
constexpr int HISTORY_LIMIT = 16384;

bool history_applies(const game_t *game, move_t move) {
  return !is_capture_move(move) && !is_promotion_move(move) && !game->ply[game->moves_played].in_check;
}

template <typename Game>
auto &history_entry(Game *game, move_t move) {
  const uint32_t mover = get_move_pickup(move, 0);
  return game->search.history[get_record_side(mover)][get_record_piece(mover)][get_move_to(move)];
}

// A move's place in the continuation table: its mover and its square.
int continuation_index(move_t move) { return (get_move_pickup(move, 0) & 31) * 64 + get_move_to(move); }

// The continuation row of the move `back` plies before the position, or none: before the
// game, a null move, or no table yet.
template <typename Game>
auto continuation_row(Game *game, uint32_t back) -> decltype(game->search.continuation.data()) {
  const uint32_t ply = game->moves_played;
  if (ply < back || game->search.continuation.empty()) return nullptr;
  const move_t previous = game->ply[ply - back].move;
  if (previous == 0 || get_move_pickups(previous) == 0) return nullptr;
  return game->search.continuation.data() + size_t(continuation_index(previous)) * CONTINUATION_ROWS;
}

// The entry of the move that led to the position, where the reply that refuted it is kept.
template <typename Game>
auto counter_move_entry(Game *game) -> decltype(&game->search.counter_move[0][0][0]) {
  const uint32_t ply = game->moves_played;
  if (ply == 0) return nullptr;
  const move_t previous = game->ply[ply - 1].move;
  if (previous == 0 || get_move_pickups(previous) == 0) return nullptr;
  const uint32_t mover = get_move_pickup(previous, 0);
  return &game->search.counter_move[get_record_side(mover)][get_record_piece(mover)][get_move_to(previous)];
}

move_t counter_move_of(const game_t *game) {
  const move_t *entry = counter_move_entry(game);
  return entry ? *entry : 0;
}

int passed_pawn_score(const board_t &board, move_t move) {
  const int piece = get_move_piece(move), from = get_move_from(move);
  if (piece == PAWN && !(board.rules->passed_pawn_mask[WHITE][from] & board.bbp[HOPLITE] & board.bbc[BLACK]))
    return PASSED_PAWN_SCORE + PASSED_PAWN_SCORE_PER_RANK * get_rank(from);
  if (piece == HOPLITE && !(board.rules->passed_pawn_mask[BLACK][from] & board.bbp[PAWN] & board.bbc[WHITE]))
    return PASSED_PAWN_SCORE + PASSED_PAWN_SCORE_PER_RANK * (7 - get_rank(from));
  return 0;
}

struct ordering_t {
  int score;
  move_kind_t kind;
};

ordering_t order_move(game_t *game, move_t move, int depth, move_t hash_move) {
  if (move == hash_move) return {HASH_MOVE_SCORE, HASH_MOVE};
  if (move == game->search.mate_killer[depth]) return {MATE_KILLER_SCORE, MATE_KILLER};
  if (is_promotion_move(move))
    return {PROMOTION_SCORE + piece_value[get_record_piece(get_move_drop(move, 0))], PROMOTION};
  if (is_capture_move(move)) {
    // Its exchange wins at most what it takes: the score it will have is at most this one.
    return {EVEN_CAPTURE_SCORE + move_value(piece_value, move, game->board.side_to_move), UNWEIGHED_CAPTURE};
  }
  for (int k = 0; k < KILLERS_PER_PLY; k++)
    if (move == game->search.killer[k][depth]) return {KILLER_SCORES[k], KILLER};
  if (depth > OLD_KILLER_PLIES)
    for (int k = 0; k < KILLERS_PER_PLY; k++)
      if (move == game->search.killer[k][depth - OLD_KILLER_PLIES]) return {OLD_KILLER_SCORES[k], KILLER};
  if (move == counter_move_of(game)) return {COUNTER_MOVE_SCORE, COUNTER_MOVE};
  if (is_castle_move(move)) return {CASTLING_SCORE, CASTLING};
  if (const int passed = passed_pawn_score(game->board, move)) return {passed, PASSED_PAWN_PUSH};
  const int centre = -centre_table[get_move_from(move)];
  const int32_t history = quiet_move_history(game, move);
  return {history == 0 ? centre : HISTORY_BASE + history * HISTORY_SCALE / (2 * HISTORY_LIMIT), QUIET_MOVE};
}

}  // namespace

void score_moves(game_t *game, movelist_t &movelist, int depth, move_t hash_move, int first) {
  for (int n = first; n < movelist.num_moves; n++) {
    const ordering_t ordering = order_move(game, movelist.move[n], depth, hash_move);
    movelist.score[n] = ordering.score;
    movelist.kind[n] = ordering.kind;
  }
}

// The highest-scored remaining move; of equal scores the earliest.
move_t pick_next_move(movelist_t &movelist, int *move_kind, const board_t *board) {
  const int first = movelist.cur_move;
  int best = first;
  for (;;) {
    best = first;
    for (int n = first + 1; n < movelist.num_moves; n++)
      if (movelist.score[n] > movelist.score[best]) best = n;
    if (movelist.kind[best] != UNWEIGHED_CAPTURE || !board) break;
    const int see = static_exchange_evaluation(*board, movelist.move[best]);
    movelist.score[best] = see < 0 ? see : EVEN_CAPTURE_SCORE + see;
    movelist.kind[best] = see < 0 ? LOSING_CAPTURE : see > 0 ? WINNING_CAPTURE : EVEN_CAPTURE;
  }
  std::swap(movelist.move[best], movelist.move[first]);
  std::swap(movelist.score[best], movelist.score[first]);
  std::swap(movelist.kind[best], movelist.kind[first]);
  movelist.cur_move++;
  if (move_kind) *move_kind = movelist.kind[first];
  return movelist.move[first];
}

// Each update pulls the entry toward the limit of its sign, the more weakly the nearer it
// is: entries stay within the limit and old lessons fade as new ones come.
// The continuation entries, a ply and two plies back, learn the same lesson.
void adjust_history_score(game_t *game, move_t move, int score) {
  if (!history_applies(game, move)) return;
  score = std::clamp(score, -HISTORY_LIMIT, HISTORY_LIMIT);
  const auto pull = [score](auto &entry) { entry += score - entry * std::abs(score) / HISTORY_LIMIT; };
  pull(history_entry(game, move));
  for (uint32_t back = 1; back <= 2; back++)
    if (int16_t *row = continuation_row(game, back)) pull(row[continuation_index(move)]);
}

int32_t get_move_history(const game_t *game, move_t move) {
  if (!history_applies(game, move)) return 0;
  return history_entry(game, move);
}

void clear_move_memory(game_t *game) {
  memset(game->search.history, 0, sizeof game->search.history);
  memset(game->search.counter_move, 0, sizeof game->search.counter_move);
  memset(game->search.killer, 0, sizeof game->search.killer);
  memset(game->search.mate_killer, 0, sizeof game->search.mate_killer);
  std::fill(game->search.continuation.begin(), game->search.continuation.end(), int16_t(0));
  memset(game->search.correction, 0, sizeof game->search.correction);
}

int32_t quiet_move_history(const game_t *game, move_t move) {
  if (!history_applies(game, move)) return 0;
  int32_t sum = history_entry(game, move);
  for (uint32_t back = 1; back <= 2; back++)
    if (const int16_t *row = continuation_row(game, back)) sum += row[continuation_index(move)];
  return sum;
}

void update_counter_move(game_t *game, move_t move) {
  if (move_t *entry = counter_move_entry(game)) *entry = move;
}
