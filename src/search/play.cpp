// The iterative-deepening driver: quick scores for the root moves, one iteration per
// ply with an aspiration window, reordering by effort, the mate stop, the reports.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eval/eval.h"
#include "misc/genrand.h"
#include "misc/input.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "search/threads.h"

namespace {

constexpr int ILLEGAL_ROOT_SCORE = -16600;
constexpr int ASPIRATION_WINDOW = 16;
constexpr int CASTLING_BONUS = 1000;
constexpr int RANDOM_ROOT_PLIES = 9;
constexpr uint32_t RANDOM_ROOT_MASK = 511;
constexpr int MAX_RESEARCHES = 100;

// Stable sort of the search order by a key, highest first.
void sort_root_moves(root_t &root, const int *key) {
  std::stable_sort(root.perm, root.perm + root.movelist.num_moves, [key](int a, int b) { return key[a] > key[b]; });
}

// The root line starts with the best move, whatever the search below it left (a child
// settled at once by a draw or a mate leaves none), and goes on only as far as every move
// is a legal move of its position: a move taken from the transposition table may belong
// to another position.
// The root line: the moves of the principal variation from the root on.
std::vector<move_t> root_line(const search_t &search) {
  std::vector<move_t> line;
  for (int n = 0; n < search.length_of_variation[0]; n++) line.push_back(search.principle_variation[n][0]);
  return line;
}

// Makes a line the search's root line.
void set_root_line(search_t &search, const std::vector<move_t> &line) {
  for (size_t n = 0; n < line.size(); n++) search.principle_variation[n][0] = line[n];
  search.length_of_variation[0] = int(line.size());
}

// How many moves from the start of the line are each a legal move of its position.
int legal_prefix(game_t *game, const move_t *line, int length) {
  int valid = 0;
  movelist_t list;
  for (; valid < length; valid++) {
    const move_t move = line[valid];
    generate_moves(list, game->board, game->board.side_to_move);
    bool listed = false;
    for (int n = 0; n < list.num_moves && !listed; n++) listed = list.move[n] == move;
    if (!listed) break;
    playmove(game, move);
    if (!move_is_legal_after(game, move)) {
      takeback(game);
      break;
    }
  }
  for (int k = 0; k < valid; k++) takeback(game);
  return valid;
}

void validate_root_line(game_t *game, move_t best) {
  search_t &search = game->search;
  if (search.length_of_variation[0] < 1 || search.principle_variation[0][0] != best) {
    search.principle_variation[0][0] = best;
    search.length_of_variation[0] = 1;
  }
  move_t line[MAX_SEARCH_DEPTH];
  for (int n = 0; n < search.length_of_variation[0]; n++) line[n] = search.principle_variation[n][0];
  search.length_of_variation[0] = legal_prefix(game, line, search.length_of_variation[0]);
}

// Only the moves the interface named, when it named any.
void keep_search_moves(const game_t *game, movelist_t &list) {
  if (game->limits.search_moves.empty()) return;
  int kept = 0;
  for (int n = 0; n < list.num_moves; n++)
    if (std::find(game->limits.search_moves.begin(), game->limits.search_moves.end(), list.move[n]) !=
        game->limits.search_moves.end())
      list.move[kept++] = list.move[n];
  list.num_moves = kept;
}

void reset_search_state(game_t *game) {
  game->limits.running_clock = game->board.side_to_move;
  game->ponder_move = 0;
  game->search.abandon_move = false;
  game->search.abort_search = false;
  game->search.positions_evaluated = 0;
  game->search.moves_searched = 0;
  game->search.nodes_published = 0;
  game->search.helper_nodes_seen = 0;
  game->search.helper_nodes_read_at = 0;
  game->search.positions_in_hashtable = 0;
  game->search.branches_pruned = 0;
  game->search.seldepth = 0;
  game->search.win_or_loss = false;
  game->search.pause_analysis = false;
  game->search.shown_depth = 1;
  game->search.last_progress = 0;
  game->search.current_move = 0;
  game->search.current_move_number = 0;
  // Killers belong to the plies of one search: another search's would be taken first at
  // plies where they mean nothing.
  memset(game->search.killer, 0, sizeof game->search.killer);
  memset(game->search.mate_killer, 0, sizeof game->search.mate_killer);
  memset(game->search.excluded_move, 0, sizeof game->search.excluded_move);
  if (game->search.continuation.empty()) game->search.continuation.assign(CONTINUATION_ROWS * CONTINUATION_ROWS, 0);
}

// What earlier searches stored for the positions after the root's moves keeps its move but
// loses its draft: the root's moves are searched again, not answered from the table, and a
// position analysed before is analysed anew.
void forget_root_replies(game_t *game, const movelist_t &moves) {
  hash_table_t *table = search_table(game);
  if (!table) return;
  for (int n = 0; n < moves.num_moves; n++) {
    playmove(game, moves.move[n]);
    const std::optional<hash_table_entry_t> entry = peek_table_entry(table, game->board.hash);
    if (entry && entry->depth >= 0)
      store_table_entry(table, entry->key, -1, entry->score, entry->flags, move_t(entry->best_move));
    takeback(game);
  }
}

// Step 6: every root move gets a quick score from a search of draft 0.
void quick_scores(game_t *game, root_t &root) {
  const std::optional<hash_table_entry_t> entry = query_table_entry(search_table(game), game->board.hash);
  const bool have_hash = entry.has_value();
  const move_t hash_move = have_hash ? entry->best_move : 0;
  const int hash_score = have_hash ? entry->score : 0;
  root.legal_moves = root.movelist.num_moves;
  for (int n = 0; n < root.movelist.num_moves; n++) {
    const move_t move = root.movelist.move[n];
    root.perm[n] = n;
    root.score[n] = root.node_count[n] = 0;
    search_play_move(game, move);
    root.checking[n] = game->board.in_check;
    if (!move_is_legal_after(game, move)) {
      search_take_back(game);
      root.legal_moves--;
      root.score[n] = root.node_count[n] = ILLEGAL_ROOT_SCORE;
      root.eval[n] = ILLEGAL_ROOT_SCORE;
      continue;
    }
    root.eval[n] = -search(game, -MATE_SCORE, MATE_SCORE, 0, 0);
    search_take_back(game);
    if (have_hash && hash_move == move) {
      root.eval[n] = hash_score;
      root.score[n] = hash_score + MATE_SCORE;
    } else if (is_castle_move(move)) {
      root.score[n] = root.eval[n] + CASTLING_BONUS;
    } else if (game->moves_played <= RANDOM_ROOT_PLIES && game->limits.vary_opening) {
      root.score[n] = root.eval[n] + int(genrandui() & RANDOM_ROOT_MASK);
    } else {
      root.score[n] = root.eval[n];
    }
  }
}

// Searches the root move at position n of the order, widening the window on a fail low of
// the first move searched for a line (at position `first`) and on any fail high. False
// when the search was aborted.
bool search_root_move(game_t *game, root_t &root, int n, int first, int depth, bool in_check, int &alpha, int &beta,
                      int &score) {
  const move_t move = root.movelist.move[root.perm[n]];
  const int later = n - first;
  int r = 0;
  if (!is_capture_move(move) && !is_promotion_move(move) && !in_check && !root.checking[root.perm[n]])
    r = (later > 2 && depth > 2 ? 1 : 0) + (later > 10 && depth > 6 ? 1 : 0);
  search_play_move(game, move);
  int alpha_step = ASPIRATION_WINDOW, beta_step = ASPIRATION_WINDOW;
  for (int researches = 0;; researches++) {
    score = -search(game, -beta, -alpha, depth - r, 0);
    if (game->search.abort_search) {
      search_take_back(game);
      return false;
    }
    if (researches >= MAX_RESEARCHES) break;
    if (later == 0 && score <= alpha) {
      if (score > MATE_THRESHOLD) {
        alpha = score - 2;
      } else {
        alpha = std::max(score - alpha_step, -MATE_SCORE);
        alpha_step += alpha_step / 2;
      }
      r = 0;
      continue;
    }
    if (score >= beta && beta <= MATE_SCORE - 1) {
      beta = score > MATE_THRESHOLD ? std::min(score + depth, MATE_SCORE) : std::min(score + beta_step, MATE_SCORE);
      if (score <= MATE_THRESHOLD) beta_step += beta_step / 2;
      r = 0;
      continue;
    }
    break;
  }
  search_take_back(game);
  return true;
}

// One iteration over the root moves. False when it was aborted.
bool iterate(game_t *game, root_t &root, int depth, bool in_check) {
  int best_score = root.eval[root.best_move];
  game->search.length_of_variation[1] = 1;
  backup_principle_variation(game, -1, root.movelist.move[root.best_move]);
  int alpha = depth == 1 ? -MATE_SCORE : best_score - ASPIRATION_WINDOW;
  int beta = depth == 1 ? MATE_SCORE : best_score + ASPIRATION_WINDOW;
  for (int n = 0; n < root.legal_moves; n++) {
    const int index = root.perm[n];
    const move_t move = root.movelist.move[index];
    const uint64_t noted = game->search.moves_searched;
    if (n > 0) {
      alpha = best_score;
      beta = best_score + 1;
    }
    int score = 0;
    take_up_root_move(game, move, n + 1);
    if (!search_root_move(game, root, n, 0, depth, in_check, alpha, beta, score)) return false;
    root.score[index] = root.eval[index] = score;
    root.node_count[index] = int(game->search.moves_searched - noted);
    if (n == 0 && score < best_score - ASPIRATION_WINDOW && depth > 1) backup_principle_variation(game, -1, move);
    if (score > best_score || n == 0) {
      backup_principle_variation(game, -1, move);
      root.best_move = index;
      root.best_searched = true;
      best_score = score;
    }
  }
  return true;
}

// One iteration for several lines. Line k is the best of the moves the lines before it
// left: the first of them is searched with a full window, the others against the best so
// far with a null window. Afterwards the moves of the lines lead the order, best first,
// each with its line. False when it was aborted.
bool iterate_lines(game_t *game, root_t &root, int depth, bool in_check, int lines) {
  search_t &search = game->search;
  for (int k = 0; k < lines; k++) {
    int best_score = -MATE_SCORE, best_n = k;
    int alpha = -MATE_SCORE, beta = MATE_SCORE;
    for (int n = k; n < root.legal_moves; n++) {
      const int index = root.perm[n];
      const move_t move = root.movelist.move[index];
      const uint64_t noted = search.moves_searched;
      if (n > k) {
        alpha = best_score;
        beta = best_score + 1;
      }
      int score = 0;
      take_up_root_move(game, move, n + 1);
      if (!search_root_move(game, root, n, k, depth, in_check, alpha, beta, score)) return false;
      root.score[index] = root.eval[index] = score;
      root.node_count[index] = int(search.moves_searched - noted);
      if (n == k || score > best_score) {
        backup_principle_variation(game, -1, move);
        root.line[index] = root_line(search);
        best_score = score;
        best_n = n;
        if (k == 0) {  // the best so far, should the iteration be cut short
          root.best_move = index;
          root.best_searched = true;
        }
      }
    }
    // A move that failed low against an earlier line's, reduced, may score above it
    // searched in full for its own line: the lines found so far are kept best first.
    std::rotate(root.perm + k, root.perm + best_n, root.perm + best_n + 1);
    std::stable_sort(root.perm, root.perm + k + 1, [&root](int a, int b) { return root.eval[a] > root.eval[b]; });
    root.best_move = root.perm[0];
  }
  // The best line is the search's root line.
  set_root_line(search, root.line[root.best_move]);
  return true;
}

// The legal root moves by their quick scores, best first, in the search's order among
// equals.
std::vector<int> by_quick_score(const root_t &root) {
  std::vector<int> order(root.perm, root.perm + root.legal_moves);
  std::stable_sort(order.begin(), order.end(), [&root](int a, int b) { return root.eval[a] > root.eval[b]; });
  return order;
}

// A weaker level searches this many lines at least and picks among them.
constexpr int SKILL_LINES = 4;
constexpr int SKILL_PAWN = 100;

// The iterations a level searches (level 0 one, each level one more), and the nodes
// after which it starts no further one: each level up searches about half as much again,
// so that the levels stay apart at any clock.
int skill_depth(int level) { return 2 + level; }
uint32_t skill_nodes(int level) { return uint32_t(1000 * std::exp2(0.6 * level)); }

// The move a weaker level plays, among the lines the search found: each line's score gets
// a push, larger for the worse lines and by chance, the more so the lower the level; the
// highest pushed score wins. The moves' spread, up to a pawn, scales the chance. A line
// that loses more than the level's margin against the best is never taken: weak, not
// absurd.
int pick_weaker_move(const root_t &root, int lines, int level) {
  const int weakness = 120 - 2 * level;
  const int margin = 2 * SKILL_PAWN - 8 * level;
  const int top = root.eval[root.perm[0]];
  const int spread = std::min(top - root.eval[root.perm[lines - 1]], SKILL_PAWN);
  int chosen = root.perm[0], best = -2 * MATE_SCORE;
  for (int k = 0; k < lines; k++) {
    const int index = root.perm[k], score = root.eval[index];
    if (top - score > margin) break;
    const int push = (weakness * (top - score) + spread * int(genrandui() % uint32_t(weakness))) / 128;
    if (score + push > best) {
      best = score + push;
      chosen = index;
    }
  }
  return chosen;
}

// Between iterations on the clock: the next iteration is started only while the time
// spent is below a share of the target, smaller while the best move stays the same and
// larger after it changed or the score dropped.
struct pace_t {
  move_t best = 0;
  int score = 0;
  int stable_iterations = 0;
};

constexpr double STABILITY_SCALE[] = {1.5, 1.15, 1.0, 0.85, 0.7};
constexpr int STABLE_ITERATIONS_COUNTED = 4;
constexpr int SCORE_DROP = 25;
constexpr double SCORE_DROP_SCALE = 1.4;
constexpr double ITERATION_SHARE = 0.6;

bool out_of_time(const game_t *game, pace_t &pace, move_t best, int score) {
  const move_time_t time = get_move_time(game);
  const int spent = peek_timer(game);
  if (game->limits.time_per_move != 0) return spent > time.target;
  pace.stable_iterations = best == pace.best ? std::min(pace.stable_iterations + 1, STABLE_ITERATIONS_COUNTED) : 0;
  double scale = STABILITY_SCALE[pace.stable_iterations];
  if (pace.best != 0 && score < pace.score - SCORE_DROP) scale *= SCORE_DROP_SCALE;
  pace.best = best;
  pace.score = score;
  return spent > std::min(double(time.limit), time.target * scale * ITERATION_SHARE);
}

// Where the search's line stops short of the depth (a table cut at one of its nodes), it
// goes on with the table's moves, each a legal move of its position, as long as no
// position of the game repeats.
void complete_line(game_t *game, std::vector<move_t> &line, int depth) {
  const hash_table_t *table = search_table(game);
  const int length = std::min(depth, MAX_SEARCH_DEPTH - 2);
  if (!table || line.empty() || int(line.size()) >= length) return;
  for (const move_t move : line) playmove(game, move);
  int played = int(line.size());
  while (int(line.size()) < length) {
    const std::optional<hash_table_entry_t> entry = peek_table_entry(table, game->board.hash);
    if (!entry || !entry->best_move || !move_is_legal_here(game, entry->best_move)) break;
    playmove(game, entry->best_move);
    played++;
    if (count_repetition(game) > 0) break;
    line.push_back(entry->best_move);
  }
  for (; played > 0; played--) takeback(game);
}

void report(game_t *game, int depth, int score, bool completed, bool single_reply, std::vector<move_t> line,
            int multipv = 1) {
  if (!game->report_iteration) return;
  if (!single_reply) complete_line(game, line, depth);
  const search_t &search = game->search;
  iteration_t iteration{depth,
                        score,
                        completed,
                        single_reply,
                        search.seldepth,
                        searched_nodes(game),
                        get_timer() - game->limits.start_time,
                        std::move(line),
                        multipv};
  game->report_iteration(game, iteration);
}

// The reply the engine expects to the move just played: the second move of the principal
// variation, or, where the variation stops short (a table cut on its path, an iteration cut
// off by the clock), the table's move for the position. None when neither is legal here.
move_t expected_reply(game_t *game, move_t chosen) {
  move_t reply = 0;
  if (game->search.length_of_variation[0] > 1 && game->search.principle_variation[0][0] == chosen)
    reply = game->search.principle_variation[1][0];
  else if (const std::optional<hash_table_entry_t> entry = query_table_entry(search_table(game), game->board.hash))
    reply = entry->best_move;
  return reply && move_is_legal_here(game, reply) ? reply : 0;
}

}  // namespace

search_result_t computer_play(game_t *game, int max_depth) {
  reset_search_state(game);
  game->search.root_ply = game->moves_played;
  reserve_history(game, game->moves_played + MAX_SEARCH_DEPTH + 2);
  begin_evaluation(game);
  const uint32_t ply = game->moves_played;
  const bool analysing = game->limits.analysing;
  // An analysis whose keyboard hook answers the interface's lines inside the search.
  const bool hooked_analysis = analysing && game->check_keyboard;
  // A game the rules have drawn gets no move, but its analysis goes on. A mate stands
  // even on the move that reaches the fifty-move or repetition draw.
  if (!game->limits.move_after_draw && !analysing &&
      (game->ply[ply].fifty_counter >= FIFTY_MOVE_LIMIT || count_repetition(game) > 2)) {
    if (!has_legal_move(game)) game->search.win_or_loss = player_in_check(game->board, game->board.side_to_move);
    return {};
  }

  start_clock(game);
  // A helper searches inside the main search's generation.
  const bool helper = game->search.helper_signal != nullptr;
  if (!helper) prepare_hashtable_search(search_table(game));
  game->search.clock_poll_mask = game->limits.clock != clock_kind_t::NONE && get_move_time(game).limit < FAST_CLOCK_MS
                                     ? FAST_CLOCK_POLL_MASK
                                     : CLOCK_POLL_MASK;

  root_t &root = game->search.root;
  memset(game->search.principle_variation, 0, sizeof game->search.principle_variation);
  game->search.length_of_variation[0] = 0;
  generate_moves(root.movelist, game->board, game->board.side_to_move);
  keep_search_moves(game, root.movelist);
  if (!helper) forget_root_replies(game, root.movelist);
  // The quick scores are the first iteration: no clock and no line cuts it short (a node
  // limit does), so that whatever the clock says the move played has been searched.
  game->search.first_iteration = true;
  quick_scores(game, root);
  game->search.first_iteration = false;

  const bool in_check = player_in_check(game->board, game->board.side_to_move);
  game->ply[ply].in_check = in_check;
  if (root.legal_moves == 0) {
    game->search.win_or_loss = in_check;
    // Analysis of a decided position reports its score at every depth, as a search would,
    // for the interfaces that wait for a depth.
    if (analysing && !has_legal_move(game))
      for (int depth = 1; depth <= std::min(max_depth, MAX_ITERATIONS); depth++)
        report(game, depth, in_check ? -MATE_SCORE : 0, true, false, {});
    return {};
  }
  sort_root_moves(root, root.score);
  root.best_move = root.perm[0];
  root.best_searched = false;

  // Playing on a clock, a decided root (a single reply, a mate found) is not searched
  // further; analysis and searches to a depth or a node count go on as far as asked.
  const auto playing_on_clock = [&] { return game->limits.clock != clock_kind_t::NONE && !analysing; };
  int limit = std::min(max_depth, MAX_ITERATIONS);
  if (root.legal_moves == 1 && playing_on_clock()) {
    game->search.principle_variation[0][0] = root.movelist.move[root.best_move];
    game->search.length_of_variation[0] = 1;
    report(game, 1, root.eval[root.best_move], true, true, root_line(game->search));
    game->search.pause_analysis = true;
    limit = 0;
  }
  // Several lines: each iteration finds the best `lines` moves and reports the first
  // `shown` of them. A weaker level searches a few lines to choose among, to its depth.
  int level = std::clamp(game->limits.skill_level, 0, MAX_SKILL_LEVEL);
  if (level < MAX_SKILL_LEVEL && game->limits.skill_fraction > int(genrandui() % 100)) level++;
  const bool weaker = level < MAX_SKILL_LEVEL;
  const int shown = std::clamp(game->limits.multipv, 1, root.legal_moves);
  const int lines = weaker ? std::clamp(std::max(game->limits.multipv, SKILL_LINES), 1, root.legal_moves) : shown;
  if (weaker) limit = std::min(limit, skill_depth(level));
  if (lines > 1) root.line.assign(root.movelist.num_moves, {});
  // The first iteration's report, its best moves by their quick scores.
  const std::vector<int> quick_order = by_quick_score(root);
  if (limit > 0)
    for (int k = 0; k < shown; k++)
      report(game, 1, root.eval[quick_order[size_t(k)]], true, false, {root.movelist.move[quick_order[size_t(k)]]},
             k + 1);
  int mate_depth = 0;
  pace_t pace;
  // The helpers search beside this search to its end, past its depth limit: they stop when
  // it stops, so that none idles while it finishes its last iteration. A weaker level
  // searches alone.
  helper_run_t helpers(game, MAX_ITERATIONS, weaker || limit <= 1 ? 1 : game->limits.threads);
  for (int depth = 1; depth < limit; depth++) {
    if (helper_skips_depth(game->search.helper_index, depth)) continue;
    game->search.shown_depth = depth + 1;
    const bool completed =
        lines > 1 ? iterate_lines(game, root, depth, in_check, lines) : iterate(game, root, depth, in_check);
    validate_root_line(game, root.movelist.move[root.best_move]);
    // Analysis answers the lines that came since its search last looked, and goes on; a
    // line that comes after this look waits for the next one.
    if (completed && analysis_interrupted(game)) game->search.abort_search = true;
    // An iteration cut short by the interface's line says nothing: the line may be the
    // end of the analysis, or of the game.
    const bool interrupted =
        game->search.abandon_move ||
        (game->limits.pondering && (hooked_analysis ? lines_put_aside() || input_ended() : input_line_waiting()));
    if (!interrupted && completed && lines > 1) {
      for (int k = 0; k < shown; k++) {
        std::vector<move_t> &line = root.line[root.perm[k]];
        line.resize(size_t(legal_prefix(game, line.data(), int(line.size()))));
        if (line.empty()) line.push_back(root.movelist.move[root.perm[k]]);
        report(game, depth + 1, root.eval[root.perm[k]], true, false, line, k + 1);
      }
    } else if (!interrupted && (completed || !game->limits.pondering)) {
      report(game, depth + 1, root.eval[root.best_move], completed, false, root_line(game->search));
    }
    // One line: the next iteration takes the moves by the effort they cost, the best
    // first. Several: the lines' moves first, best first, as the iteration left them.
    if (lines == 1) {
      root.node_count[root.best_move] = int(game->search.moves_searched + 1);
      sort_root_moves(root, root.node_count);
    }

    const int best_score = root.eval[root.best_move];
    if (std::abs(best_score) >= MATE_THRESHOLD) {
      const int md = MATE_SCORE - std::abs(best_score);
      if (mate_depth == 0 || md < mate_depth) mate_depth = md;
      game->search.pause_analysis = true;
      if (playing_on_clock() && (mate_depth <= depth || game->search.length_of_variation[0] == mate_depth)) break;
      if (game->limits.mate_limit > 0 && best_score > 0 && mate_in_moves(best_score) <= game->limits.mate_limit) break;
    }
    if (!completed || game->search.abort_search) break;
    if (weaker && game->search.moves_searched >= skill_nodes(level)) break;
    // Pondering and analysis stop when a line waits (through the clock test below); their
    // lines are read by the loop and the analysis driver, not here.
    if (!game->limits.pondering && game->check_keyboard && game->check_keyboard(game)) break;
    if (game->limits.clock != clock_kind_t::NONE && !hooked_analysis &&
        out_of_time(game, pace, root.movelist.move[root.best_move], best_score))
      break;
  }
  helpers.stop();
  if (game->search.abandon_move) return {};
  // Stopped before a deeper iteration searched a move: the first iteration's best.
  if (!root.best_searched) {
    root.best_move = quick_order[0];
    set_root_line(game->search, {root.movelist.move[root.best_move]});
  }

  if (weaker && lines > 1) {
    root.best_move = pick_weaker_move(root, lines, level);
    set_root_line(game->search, root.line[root.best_move]);
    validate_root_line(game, root.movelist.move[root.best_move]);
  }

  search_result_t result;
  result.searched = true;
  result.best = root.movelist.move[root.best_move];
  result.score = root.eval[root.best_move];
  result.pv = root_line(game->search);
  if (!analysing && !game->limits.pondering) {
    playmove(game, result.best);
    result.ponder = expected_reply(game, result.best);
    takeback(game);
  }
  return result;
}
