// The principal alpha-beta search, the quiescence search, the limit check, the
// principal-variation table and repetition counting.

#include "search/search.h"

#include <algorithm>
#include <cmath>

#include "eval/eval.h"
#include "misc/input.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "search/threads.h"

namespace {

// Nodes write the per-ply tables two entries below them: stop well before their end.
constexpr int SEARCH_DEPTH_LIMIT = MAX_SEARCH_DEPTH - 4;
constexpr int FUTILITY_MARGIN = 100;
constexpr int FUTILITY_BASE = 100;
constexpr int FUTILITY_DRAFT = 6;
constexpr int LATE_MOVE_DRAFT = 4;
constexpr int LATE_MOVE_BASE = 3;
constexpr int HISTORY_PRUNE_DRAFT = 3;
constexpr int HISTORY_PRUNE_PER_PLY = 1024;  // history with its continuation entries, per ply of draft
constexpr int RAZOR_MARGIN = 200;
constexpr int RAZOR_MARGIN_PER_PLY = 50;
constexpr int STATIC_CUT_PER_PLY = 85;
constexpr int STATIC_CUT_DRAFT = 7;
constexpr int HASH_PRUNE_FIFTY_LIMIT = 79;
constexpr double LMR_BASE = 0.75;
constexpr double LMR_DIVISOR = 2.25;
constexpr int LMR_MIN_DRAFT = 3;
constexpr int LMR_MIN_MOVES = 3;
constexpr int LMR_MOVES = 64;
constexpr int LMR_HISTORY_DIVISOR = 12000;  // history, with its continuation entries, per ply of reduction
constexpr int DELTA_MARGIN = 200;
constexpr int SINGULAR_DRAFT = 8;
constexpr int SINGULAR_MARGIN_PER_PLY = 2;
constexpr int SINGULAR_TABLE_SLACK = 3;  // how much shallower than the node the table's entry may be
constexpr int IIR_DRAFT = 4;             // from this draft on a node without a table move is searched a ply less
constexpr int NULL_MOVE_BASE = 3;
constexpr int NULL_MOVE_DIVISOR = 4;
constexpr int HISTORY_BONUS_PER_DRAFT2 = 16;
constexpr int HISTORY_BONUS_LIMIT = 2000;
constexpr int QUIETS_REMEMBERED = 64;
constexpr int CORRECTION_GRAIN = 256;                    // a centipawn of correction
constexpr int CORRECTION_LIMIT = 64 * CORRECTION_GRAIN;  // at most 64 centipawns either way
constexpr int CORRECTION_WEIGHT_SCALE = 256;
constexpr int CORRECTION_WEIGHT_LIMIT = 16;  // of the scale: how much one search moves an entry
// Inside the search the fifty-move draw is scored two plies past the limit.
constexpr int SEARCH_FIFTY_DRAW = FIFTY_MOVE_LIMIT + 2;

int to_table_score(int score, int depth) {
  if (score > MATE_THRESHOLD) return score + depth;
  if (score < -MATE_THRESHOLD) return score - depth;
  return score;
}

int from_table_score(int score, int depth) {
  if (score > MATE_THRESHOLD) return score - depth;
  if (score < -MATE_THRESHOLD) return score + depth;
  return score;
}

int static_score_of(game_t *game) { return evaluate(game, -MATE_SCORE, MATE_SCORE); }

// The pawn structure's entry of the correction table.
int32_t &correction_entry(game_t *game) {
  const board_t &board = game->board;
  const bitboard_t pawns = all_pawns(board);
  uint64_t x = (pawns & board.bbc[WHITE]) ^ ((pawns & board.bbc[BLACK]) * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 29;
  return game->search.correction[board.side_to_move][x & (CORRECTION_ENTRIES - 1)];
}

// The static score with what searches of the same pawn structure found it off by.
int corrected_static_score(game_t *game, int raw) {
  const int corrected = raw + correction_entry(game) / CORRECTION_GRAIN;
  return std::clamp(corrected, -MATE_THRESHOLD + 1, MATE_THRESHOLD - 1);
}

// A search's score that says more than its bound moves the entry toward its difference
// from the evaluation as it was before any correction, more the deeper the search.
void update_correction(game_t *game, int raw_static_score, int score, int draft) {
  int32_t &entry = correction_entry(game);
  const int weight = std::min(draft + 1, CORRECTION_WEIGHT_LIMIT);
  const int target = std::clamp((score - raw_static_score) * CORRECTION_GRAIN, -CORRECTION_LIMIT, CORRECTION_LIMIT);
  entry = (entry * (CORRECTION_WEIGHT_SCALE - weight) + target * weight) / CORRECTION_WEIGHT_SCALE;
}

struct table_probe_t {
  bool found = false;
  move_t move = 0;
  int score = 0, depth = 0;
  uint8_t flags = 0;
};

table_probe_t probe_table(game_t *game, int depth) {
  table_probe_t probe;
  const std::optional<hash_table_entry_t> entry = query_table_entry(search_table(game), game->board.hash);
  if (!entry) return probe;
  probe.found = true;
  probe.move = entry->best_move;
  probe.depth = entry->depth;
  probe.flags = entry->flags;
  probe.score = from_table_score(entry->score, depth);
  game->search.positions_in_hashtable++;
  return probe;
}

// Pieces besides kings and pawns: without them passing may be the best move there is.
bool has_pieces(const board_t &board, sides side) {
  return (board.bbc[side] & ~all_pawns(board) & ~all_kings(board)) != 0 || board.holdings[side] != 0;
}

// An upper bound at or below alpha, or a lower bound at or above beta.
bool bound_settles(const table_probe_t &probe, int alpha, int beta) {
  return (probe.score <= alpha && (probe.flags & HASH_UPPER)) || (probe.score >= beta && (probe.flags & HASH_LOWER));
}

bool null_move_allowed(const game_t *game, int alpha, int beta, int draft, bool check, int static_score,
                       move_t prev_move) {
  const uint32_t ply = game->moves_played;
  return beta <= alpha + 1 && !check && ply > 0 && !game->ply[ply - 1].in_check && prev_move != 0 && draft > 1 &&
         !is_mate_score(beta) && static_score >= beta && has_pieces(game->board, game->board.side_to_move);
}

// The null move is searched this much less deep than a real move.
int null_move_reduction(int draft) { return NULL_MOVE_BASE + draft / NULL_MOVE_DIVISOR; }

void update_killers(game_t *game, move_t move, int depth, bool check, int score) {
  if (!check && !is_capture_move(move) && !is_promotion_move(move)) {
    update_counter_move(game, move);
    if (move != game->search.killer[0][depth]) {
      game->search.killer[1][depth] = game->search.killer[0][depth];
      game->search.killer[0][depth] = move;
    }
  }
  if (score > MATE_THRESHOLD - 1) game->search.mate_killer[depth] = move;
}

// Late moves are searched less deep: the reduction grows with the logarithms of the
// draft and of the move's place in the order.
struct reduction_table_t {
  int8_t plies[MAX_SEARCH_DEPTH + 1][LMR_MOVES];
  reduction_table_t() {
    for (int d = 0; d <= MAX_SEARCH_DEPTH; d++)
      for (int m = 0; m < LMR_MOVES; m++)
        plies[d][m] = d == 0 || m == 0 ? 0 : int8_t(LMR_BASE + std::log(d) * std::log(m) / LMR_DIVISOR);
  }
};
const reduction_table_t reductions;

// Quiet moves and losing captures after the first few, not in check and not checking
// (the move played: its child's ply tells whether it checks). Quiet moves are reduced by
// their history: a move that has often refuted other positions a ply less, one that has
// often failed a ply more.
int late_move_reduction(const game_t *game, int32_t history, int draft, int searched, int move_kind, bool check,
                        bool pv_node, bool falling) {
  if (check || draft < LMR_MIN_DRAFT || searched < LMR_MIN_MOVES) return 0;
  if (!kind_may_be_reduced(move_kind)) return 0;
  if (game->ply[game->moves_played].in_check) return 0;
  int r = reductions.plies[std::min(draft, MAX_SEARCH_DEPTH)][std::min(searched, LMR_MOVES - 1)];
  if (pv_node) r--;
  if (falling) r++;
  if (move_kind == QUIET_MOVE || move_kind == CASTLING) r -= std::clamp(history / LMR_HISTORY_DIVISOR, -2, 2);
  return std::clamp(r, 0, draft - 2);
}

bool is_improving(const int32_t *static_scores, int depth, int static_score) {
  if (depth >= 2 && static_scores[depth - 2] != NO_SCORE) return static_score > static_scores[depth - 2];
  if (depth >= 4 && static_scores[depth - 4] != NO_SCORE) return static_score > static_scores[depth - 4];
  return true;
}

// Where the list holds the move, or -1.
int place_in_list(const movelist_t &list, move_t move) {
  for (int n = 0; n < list.num_moves; n++)
    if (list.move[n] == move) return n;
  return -1;
}

}  // namespace

// At every node entry: the node limit, and now and then the clock. While the engine
// thinks on its own move the keyboard hook is asked there too, so that "ping" and "?"
// are answered at once rather than at the end of an iteration.
bool limit_reached(game_t *game) {
  // At or past the limit: a child that returns before its own check (a draw) lets the
  // count step past the limit without a node entry seeing it equal.
  search_t &state = game->search;
  if (state.helper_signal) {
    // A helper: the main search says when to stop, and reads what it has searched.
    publish_helper_nodes(state, false);
    if (helper_told_to_stop(*state.helper_signal)) state.abort_search = true;
    return state.abort_search;
  }
  const bool poll = (state.positions_evaluated & state.clock_poll_mask) == 0;
  if (game->limits.max_nodes != 0) {
    if (game->helpers && state.moves_searched - state.helper_nodes_read_at >= NODES_PER_PUBLICATION) {
      state.helper_nodes_seen = helper_nodes(game);
      state.helper_nodes_read_at = state.moves_searched;
    }
    if (state.moves_searched + state.helper_nodes_seen >= game->limits.max_nodes) state.abort_search = true;
  }
  // The first iteration is cut short by no clock and no line, only by a node limit: it
  // only tells its progress.
  if (state.first_iteration) {
    if (poll && game->report_progress) report_progress(game, 0, 0);
    return state.abort_search;
  }
  if (poll && !state.abort_search) {
    if (game->report_progress) report_progress(game, 0, 0);
    // Analysis answers the lines that leave it as it is and goes on: only a line put aside
    // for the loop, or the end of input, stops it.
    if (game->limits.analysing && game->check_keyboard)
      state.abort_search = analysis_interrupted(game) || input_ended();
    else
      state.abort_search = clock_says_stop(game);
    if (!state.abort_search && !game->limits.pondering && !game->limits.analysing && game->check_keyboard &&
        new_input_line_waiting())
      state.abort_search = game->check_keyboard(game);
  }
  return state.abort_search;
}

void search_play_move(game_t *game, move_t move) {
  playmove(game, move);
  push_accumulator(game->search.accumulators, move, game->board.hash);
}

void search_play_null_move(game_t *game) {
  play_null_move(game);
  push_accumulator(game->search.accumulators, 0, game->board.hash);
}

void search_take_back(game_t *game) {
  takeback(game);
  pop_accumulator(game->search.accumulators);
}

void publish_helper_nodes(search_t &state, bool finished) {
  if (!finished && state.moves_searched - state.nodes_published < NODES_PER_PUBLICATION) return;
  state.published_nodes->store(state.moves_searched, std::memory_order_relaxed);
  state.nodes_published = state.moves_searched;
}

bool analysis_interrupted(game_t *game) {
  return game->limits.analysing && game->check_keyboard && game->check_keyboard(game);
}

uint64_t searched_nodes(const game_t *game) {
  return game->search.moves_searched + (game->helpers ? helper_nodes(game) : 0);
}

void take_up_root_move(game_t *game, move_t move, int number) {
  game->search.current_move = move;
  game->search.current_move_number = number;
  if (game->report_progress) report_progress(game, move, number);
}

void report_progress(game_t *game, move_t currmove, int currmovenumber) {
  search_t &state = game->search;
  const uint64_t now = get_timer() - game->limits.start_time;
  if (now < state.progress_interval) return;
  if (!currmove) {
    // A little early rather than late: the clock is only looked at now and then.
    if (now - state.last_progress + state.progress_interval / 16 < state.progress_interval) return;
    state.last_progress = now;
  }
  game->report_progress(game, progress_t{state.shown_depth, currmove, currmovenumber, searched_nodes(game), now});
}

// The line of the node at `depth` is column depth + 1 of the table, from row depth + 1
// on; its length is the row after its last move. A new best move starts the line, and the
// child's line, rows depth + 2 on, follows it.
void backup_principle_variation(game_t *game, int depth, move_t move) {
  const int column = depth + 1, child = depth + 2;
  if (move) {
    game->search.length_of_variation[column] = depth + 2;
    game->search.principle_variation[depth + 1][column] = move;
  }
  if (game->search.length_of_variation[child] > depth + 1) {
    for (int k = depth + 2; k < game->search.length_of_variation[child]; k++)
      game->search.principle_variation[k][column] = game->search.principle_variation[k][child];
    game->search.length_of_variation[column] = game->search.length_of_variation[child];
    game->search.quiescence_depth_of_variation[column] = game->search.quiescence_depth_of_variation[child];
    game->search.hash_hit[column] = game->search.hash_hit[child];
  }
}

bool repetition_draws(const game_t *game) {
  int earlier = 0;
  for (int n = int(game->moves_played) - 1; n >= 0; n--) {
    if (is_irreversible_move(game->ply[n].move)) break;
    if (game->ply[n].hash_key != game->board.hash) continue;
    if (n >= int(game->search.root_ply) || ++earlier == 2) return true;
  }
  return false;
}

int count_repetition(const game_t *game) {
  int count = 0;
  for (int n = int(game->moves_played) - 1; n >= 0; n--) {
    if (is_irreversible_move(game->ply[n].move)) break;
    if (game->ply[n].hash_key == game->board.hash) count++;
  }
  return count;
}

int qsearch(game_t *game, int alpha, int beta, int draft, int depth) {
  board_t &board = game->board;
  game->search.quiescence_depth_of_variation[depth + 1] = -draft;
  game->search.length_of_variation[depth + 1] = depth;
  game->search.hash_hit[depth + 1] = false;
  game->search.seldepth = std::max(game->search.seldepth, depth + 1);
  if (limit_reached(game)) return 0;
  const bool check = game->ply[game->moves_played].in_check;
  if (depth >= SEARCH_DEPTH_LIMIT) return check ? alpha : static_score_of(game);

  // A stored score or bound of any draft settles the quiescence search.
  if (const table_probe_t probe = probe_table(game, depth);
      probe.found && ((probe.flags & HASH_EXACT) || bound_settles(probe, alpha, beta)))
    return probe.score;

  // Out of check the side to move may stand on its static score; in check every evasion is
  // searched, and with none it is mated.
  const sides side = board.side_to_move;
  movelist_t movelist;
  int best_score;
  int static_score = 0;
  if (!check) {
    static_score = corrected_static_score(game, evaluate(game, alpha, beta));
    game->search.positions_evaluated++;
    if (static_score >= beta) return static_score;
    best_score = static_score;
    generate_quiescence_moves(movelist, board, side);
  } else {
    generate_moves(movelist, board, side);
    best_score = depth - MATE_SCORE;
  }
  if (movelist.num_moves == 0) return best_score;
  score_moves(game, movelist, depth, 0);

  // Every move with the node's window, raised to the best score so far: a score inside it
  // is exact, one at or above beta a lower bound, one at or below alpha an upper bound.
  int working_alpha = std::max(alpha, best_score);
  for (int n = 0; n < movelist.num_moves; n++) {
    int move_kind = 0;
    const move_t move = pick_next_move(movelist, &move_kind, &board);
    if (!check) {
      // Losing and even captures, quiet gatings, and captures that cannot lift the score
      // near alpha.
      if (is_capture_move(move) ? move_kind == EVEN_CAPTURE || move_kind == LOSING_CAPTURE : !is_promotion_move(move))
        continue;
      if (!is_promotion_move(move) && static_score + move_value(piece_value, move, side) + DELTA_MARGIN <= alpha)
        continue;
    }
    search_play_move(game, move);
    prefetch_table_entry(search_table(game), game->board.hash);
    if (!check && move_leaves_player_in_check(board, move, side)) {
      search_take_back(game);
      continue;
    }
    game->search.moves_searched++;
    const int score = -qsearch(game, -beta, -working_alpha, draft - 1, depth + 1);
    search_take_back(game);
    if (game->search.abort_search) return 0;
    if (score <= best_score) continue;
    best_score = score;
    if (score > working_alpha) {
      game->search.quiescence_depth_of_variation[depth + 1] = 1 - draft;
      backup_principle_variation(game, depth, move);
      if (score >= beta) {
        game->search.branches_pruned++;
        return game->search.abort_search ? 0 : score;
      }
      working_alpha = score;
    }
  }
  return game->search.abort_search ? 0 : best_score;
}

int search(game_t *game, int alpha, int beta, int draft, int depth) {
  board_t &board = game->board;
  const uint32_t ply = game->moves_played;

  // 1. An empty line for this node.
  game->search.length_of_variation[depth + 1] = depth;
  game->search.hash_hit[depth + 1] = false;
  game->search.seldepth = std::max(game->search.seldepth, depth + 1);

  // 2. Draws.
  if (game->ply[ply].fifty_counter >= SEARCH_FIFTY_DRAW) return 0;
  if (insufficient_material(board)) return 0;
  if (game->repetition_hash_table[board.hash & 0xffff] > 1 && repetition_draws(game)) return 0;

  // 3. Node and time limits.
  if (limit_reached(game)) return 0;
  const bool check = game->ply[ply].in_check;
  if (depth >= SEARCH_DEPTH_LIMIT) return check ? alpha : static_score_of(game);

  // 4. Mate-distance window.
  alpha = std::max(alpha, depth - MATE_SCORE);
  beta = std::min(beta, MATE_SCORE - 1 - depth);
  if (alpha >= beta) return alpha;

  // 5. Transposition table. A node of the principal variation is searched whatever the
  // table holds, so that its line reaches the horizon and a position searched before is
  // searched again rather than answered from the table.
  // A singular search (one that leaves out the table's move) neither takes nor leaves a
  // result in the table: the position's entry is for all its moves.
  const bool pv_node = beta > alpha + 1;
  const move_t excluded = game->search.excluded_move[depth];
  const table_probe_t probe = probe_table(game, depth);
  move_t hash_move = probe.move;
  if (probe.found && !pv_node && !excluded) {
    if (probe.depth >= draft && game->ply[ply].fifty_counter <= HASH_PRUNE_FIFTY_LIMIT) {
      if (probe.flags & HASH_EXACT) {
        game->search.hash_hit[depth + 1] = true;
        backup_principle_variation(game, depth, hash_move);
        return probe.score;
      }
      if (bound_settles(probe, alpha, beta)) {
        game->search.hash_hit[depth + 1] = true;
        return probe.score;
      }
    }
  }

  // 6. Check extension, and a ply less where the table knows no move: the node is new to
  // the search, and its first move would be a guess; 7. the horizon.
  if (check) draft++;
  if (!hash_move && draft >= IIR_DRAFT) draft--;
  if (draft <= 0) return qsearch(game, alpha, beta, 0, depth);

  // 8, 9. Static score and the previous move. The side to move is improving when its
  // static score is above the one two plies before (or four, when that node was in check).
  // Where it rises, the static cut comes a ply's margin sooner; where it falls, late moves
  // are pruned and reduced harder. Spartan and Berolina chess, where it showed no gain,
  // leave both out.
  const sides side = board.side_to_move;
  const int raw_static_score = check ? 0 : evaluate(game, alpha, beta);
  const int static_score = check ? 0 : corrected_static_score(game, raw_static_score);
  game->search.static_score[depth] = check ? NO_SCORE : static_score;
  const bool improving = !check && is_improving(game->search.static_score, depth, static_score);
  const bool rising = board.rules->tracks_improving && improving;
  const bool falling = board.rules->tracks_improving && !improving;
  const move_t prev_move = ply > 0 ? game->ply[ply - 1].move : 0;

  // 10. Razoring near the horizon, and the static cut: a static score far enough above
  // beta is taken as the node's score. Both come before the null move, which costs a search.
  if (beta == alpha + 1 && !is_mate_score(beta) && !check && !excluded) {
    if (draft <= 3) {
      const int margin = RAZOR_MARGIN + RAZOR_MARGIN_PER_PLY * draft;
      if (static_score < beta - margin) {
        const int q = qsearch(game, alpha, beta, 0, depth);
        if (q < beta - margin) return q;
      }
    }
    if (draft <= STATIC_CUT_DRAFT && static_score - STATIC_CUT_PER_PLY * (draft - rising) >= beta) return static_score;
  }

  // 11. Null move, unless the table holds an upper bound below beta: the position is
  // then unlikely to hold even after a pass.
  if (!excluded && null_move_allowed(game, alpha, beta, draft, check, static_score, prev_move) &&
      !(probe.found && probe.flags == HASH_UPPER && probe.score < beta)) {
    search_play_null_move(game);
    const int score = -search(game, -beta, -beta + 1, draft - 1 - null_move_reduction(draft), depth + 1);
    search_take_back(game);
    if (game->search.abort_search) return 0;
    if (score >= beta && !is_mate_score(score)) {
      store_table_entry(search_table(game), board.hash, draft, score, HASH_LOWER, 0);
      return score;
    }
  }

  // 12, 13. Moves and their order.
  game->search.positions_evaluated++;
  movelist_t movelist;
  generate_moves(movelist, board, side);
  int legal_moves = movelist.num_moves;
  if (legal_moves == 0) return check ? depth - MATE_SCORE : 0;
  // The table's move first, before the others are scored (their exchanges evaluated): it
  // often ends the node alone.
  if (hash_move == excluded) hash_move = 0;
  const int hash_place = hash_move ? place_in_list(movelist, hash_move) : -1;
  if (hash_place < 0) hash_move = 0;  // none, or a key collision

  // Singular extension. Where the table's move is a lower bound of about this draft,
  // the node is searched without it, half as deep, against a window a little below its
  // score. Every other move failing there, the move is singular and searched a ply
  // deeper; a second move reaching beta there ends the node (two moves hold); the table's
  // score alone reaching beta has the move searched a ply less.
  int hash_move_extension = 0;
  if (hash_move && !excluded && draft >= SINGULAR_DRAFT && probe.depth >= draft - SINGULAR_TABLE_SLACK &&
      (probe.flags & HASH_LOWER) && !is_mate_score(probe.score)) {
    const int singular_beta = probe.score - SINGULAR_MARGIN_PER_PLY * draft;
    game->search.excluded_move[depth] = hash_move;
    const int score = search(game, singular_beta - 1, singular_beta, (draft - 1) / 2, depth);
    game->search.excluded_move[depth] = 0;
    if (game->search.abort_search) return 0;
    game->search.length_of_variation[depth + 1] = depth;  // its line is not the node's
    game->search.hash_hit[depth + 1] = false;
    if (score < singular_beta)
      hash_move_extension = 1;
    else if (singular_beta >= beta)
      return singular_beta;
    else if (probe.score >= beta)
      hash_move_extension = -1;
  }

  // 14. The move loop.
  int best_score = NO_SCORE;
  uint8_t hash_flag = HASH_UPPER;
  move_t best_move = 0;
  bool ok_to_prune = false;
  int searched = 0;
  move_t quiets[QUIETS_REMEMBERED];
  int quiets_tried = 0;
  bool scored = false;
  for (int n = 0; n < movelist.num_moves; n++) {
    int move_kind = HASH_MOVE;
    move_t move = hash_move;
    if (n == 0 && hash_move) {
      std::swap(movelist.move[0], movelist.move[hash_place]);
      movelist.cur_move = 1;
    } else {
      if (!scored) score_moves(game, movelist, depth, hash_move, n);
      scored = true;
      move = pick_next_move(movelist, &move_kind, &board);
    }
    if (move == excluded) continue;
    const int local_beta = n == 0 ? beta : alpha + 1;
    // Near the horizon, quiet moves late in the order, with a static score too far below
    // alpha to reach it, or with a bad enough history, are not searched.
    const int32_t history = quiet_move_history(game, move);
    if (ok_to_prune && !check && !is_mate_score(alpha) && kind_may_be_pruned(move_kind)) {
      if (beta == alpha + 1 && draft <= LATE_MOVE_DRAFT &&
          searched >= (LATE_MOVE_BASE + draft * draft) / (falling ? 2 : 1))
        continue;
      if (draft <= FUTILITY_DRAFT && static_score + FUTILITY_BASE + FUTILITY_MARGIN * draft <= alpha) continue;
      // A quiet move that has failed again and again here and after these moves.
      if (draft <= HISTORY_PRUNE_DRAFT && history < -HISTORY_PRUNE_PER_PLY * draft) continue;
    }
    search_play_move(game, move);
    prefetch_table_entry(search_table(game), game->board.hash);
    if (!check && move_leaves_player_in_check(board, move, side)) {
      legal_moves--;
      search_take_back(game);
      continue;
    }
    game->search.moves_searched++;
    searched++;
    const int r = late_move_reduction(game, history, draft, searched, move_kind, check, beta > alpha + 1, falling);
    const int child_draft = draft - 1 + (move == hash_move ? hash_move_extension : 0);
    int score = -search(game, -local_beta, -alpha, child_draft - r, depth + 1);
    // A reduced move that raises alpha is searched again at the full draft, and a later
    // move searched with the null window that lands inside the window again with it.
    if (r > 0 && score > alpha) score = -search(game, -local_beta, -alpha, child_draft, depth + 1);
    if (local_beta != beta && score > alpha && score < beta)
      score = -search(game, -beta, -alpha, child_draft, depth + 1);
    search_take_back(game);
    if (game->search.abort_search) return 0;  // the limit is reached: nothing more is searched or stored

    const bool quiet = !is_capture_move(move) && !is_promotion_move(move);
    if (score <= alpha) {
      if (quiet && quiets_tried < QUIETS_REMEMBERED) quiets[quiets_tried++] = move;
      best_score = std::max(best_score, score);
      ok_to_prune = true;
      continue;
    }
    backup_principle_variation(game, depth, move);
    if (score >= beta) {
      // The quiet move that refuted the position gains, the quiet ones tried before it lose.
      if (quiet) {
        const int bonus = std::min(HISTORY_BONUS_PER_DRAFT2 * draft * draft, HISTORY_BONUS_LIMIT);
        adjust_history_score(game, move, bonus);
        for (int k = 0; k < quiets_tried; k++) adjust_history_score(game, quiets[k], -bonus);
      }
      update_killers(game, move, depth, check, score);
      game->search.branches_pruned++;
      best_move = move;
      best_score = score;
      hash_flag = HASH_LOWER;
      break;
    }
    best_move = move;
    best_score = alpha = score;
    hash_flag = HASH_EXACT;
    ok_to_prune = true;
    if (quiet && quiets_tried < QUIETS_REMEMBERED) quiets[quiets_tried++] = move;
  }

  // 15. The result.
  if (game->search.abort_search) return 0;
  if (legal_moves == 0) {
    best_move = 0;
    best_score = check ? depth - MATE_SCORE : 0;
  }
  if (legal_moves == 0) return best_score;
  if (excluded) return best_score == NO_SCORE ? alpha : best_score;  // no other move: it fails
  // A quiet best move (or none) whose score is more than its bound tells how far the
  // static score was off.
  if (!check && !is_mate_score(best_score) &&
      (!best_move || (!is_capture_move(best_move) && !is_promotion_move(best_move))) &&
      !(hash_flag == HASH_LOWER && best_score <= static_score) &&
      !(hash_flag == HASH_UPPER && best_score >= static_score))
    update_correction(game, raw_static_score, best_score, draft);
  store_table_entry(search_table(game), board.hash, draft, to_table_score(best_score, depth), hash_flag, best_move);
  return best_score;
}
