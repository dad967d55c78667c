// One self-play game for the training data.

#include "selfplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/bits.h"
#include "interface/interface.h"
#include "rules/attacks.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "timer/timer.h"

namespace datagen {

namespace {

// Plays one numbered self-play game on a reusable game_t and returns its training records labelled
// with the result. create_selfplay_game builds the game_t; play_training_game resets it, finds an
// opening, then searches and moves until the rules, the scores or the ply cap decide. One
// game_random_t, derived from the seed and the game number, serves the opening and then the
// thinning, so adding, removing or reordering a draw changes the games a seed yields.
constexpr uint64_t GOLDEN_GAMMA = 0x9e3779b97f4a7c15ULL;

// Both the xor-shifts and the multiplications by odd constants can be undone, so distinct inputs
// give distinct outputs.
uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The start position with a new transposition table and empty move-ordering tables (they
// carry over from one search to the next), searched on one thread with no clock, no
// output and no randomness of the search's own.
void start_training_game(game_t *game, const selfplay_settings_t &settings) {
  start_new_game(game);
  clear_move_memory(game);
  set_infinite_time(game);
  game->check_keyboard = nullptr;
  game->report_iteration = nullptr;
  game->report_progress = nullptr;
  game->limits.threads = 1;
  game->limits.vary_opening = false;
  game->limits.skill_level = MAX_SKILL_LEVEL;
  game->limits.skill_fraction = 0;
  game->limits.multipv = 1;
  game->limits.use_network = settings.use_network;
}

// With depth 0 the iteration limit is MAX_ITERATIONS, leaving the node count to end the search.
search_result_t search_position(game_t *game, uint32_t nodes, int depth) {
  game->limits.max_nodes = nodes;
  return computer_play(game, depth > 0 ? depth : MAX_ITERATIONS);
}

// Plays `plies` uniformly random legal moves; false when the game ends on the way.
bool play_random_moves(game_t *game, int plies, game_random_t &random) {
  for (int n = 0; n < plies; n++) {
    const std::vector<move_t> moves = legal_moves(game);
    // Besides reporting a finished game, this keeps random_below from dividing by zero.
    if (moves.empty()) return false;
    playmove(game, moves[random_below(random, moves.size())]);
  }
  return true;
}

// Random openings until the short search finds one balanced; false when none was.
bool play_opening(game_t *game, const selfplay_settings_t &settings, game_random_t &random) {
  // Attempts go on drawing from the same random stream, so a retry gets new moves yet stays
  // reproducible. An opening that ends the game uses up an attempt too.
  for (int attempt = 0; attempt < MAX_OPENING_TRIES; attempt++) {
    while (game->moves_played > 0) takeback(game);
    if (!play_random_moves(game, settings.random_plies, random)) continue;
    const search_result_t check = search_position(game, OPENING_CHECK_NODES, 0);
    if (check.searched && std::abs(check.score) <= settings.max_opening_score) return true;
  }
  return false;
}

// The result when the search finds no move or the rules have drawn the game.
record_result_t result_by_rules(const game_t *game) {
  // When the game is not drawn, the side to move is the one that lost.
  if (!game->search.win_or_loss) return GAME_DRAWN;
  return game->board.side_to_move == WHITE ? BLACK_WON : WHITE_WON;
}

void finish(selfplay_game_t &played, game_ending_t ending, record_result_t result) {
  played.ending = ending;
  played.result = result;
}

// Plays the game out from the opening, recording the positions the filter keeps.
void play_out(game_t *game, const selfplay_settings_t &settings, selfplay_game_t &played) {
  adjudication_t adjudication;
  for (;;) {
    const int ply = int(game->moves_played);
    // The ply counts the random opening moves: after 8 of them, at most 392 more are played.
    if (ply >= MAX_GAME_PLIES) return finish(played, PLY_CAP, GAME_DRAWN);
    if (insufficient_material(game->board)) return finish(played, ENDED_BY_RULES, GAME_DRAWN);
    const search_result_t found = search_position(game, settings.nodes, settings.depth);
    if (!found.searched) return finish(played, ENDED_BY_RULES, result_by_rules(game));
    if (position_is_recorded(game->board, found.best, found.score))
      played.records.push_back(make_training_record(game->board, found.score, GAME_DRAWN, ply));
    // Scores are relative to the side to move, so Black's are negated: -1200 with Black to move
    // becomes 1200 for White.
    const int white_score = game->board.side_to_move == WHITE ? found.score : -found.score;
    // A verdict returns before the best move is played, so the last searched position may have a
    // record while its move is not in played.moves.
    if (adjudicate(adjudication, white_score, ply, played.ending, played.result)) return;
    playmove(game, found.best);
    played.moves.push_back(found.best);
  }
}

}  // namespace

// The outer mix matters because next_random also advances by GOLDEN_GAMMA: without it, game k + 1
// would draw the numbers of game k shifted by one.
game_random_t game_random(uint64_t seed, uint64_t game_number) {
  return game_random_t{mix(mix(seed) + GOLDEN_GAMMA * (game_number + 1))};
}

uint64_t next_random(game_random_t &random) {
  random.state += GOLDEN_GAMMA;
  return mix(random.state);
}

uint64_t random_below(game_random_t &random, uint64_t n) { return next_random(random) % n; }

bool adjudicate(adjudication_t &state, int white_score, int ply, game_ending_t &ending, record_result_t &result) {
  const int sign = white_score >= WIN_ADJUDICATION_SCORE ? 1 : white_score <= -WIN_ADJUDICATION_SCORE ? -1 : 0;
  // A score for the other side starts a new streak at 1, and one inside the margin resets it to 0.
  // White scores 1200, 1100, 300, 1000 give streaks 1, 2, 0, 1.
  state.win_streak = sign != 0 && sign == state.winner_sign ? state.win_streak + 1 : sign != 0;
  state.winner_sign = sign;
  if (state.win_streak >= WIN_ADJUDICATION_PLIES) {
    ending = WIN_ADJUDICATED;
    result = sign > 0 ? WHITE_WON : BLACK_WON;
    return true;
  }
  // Counting starts at ply 80 and needs 8 level plies in a row, so the earliest adjudicated draw
  // comes at ply 87.
  const bool level = ply >= DRAW_ADJUDICATION_FROM_PLY && std::abs(white_score) <= DRAW_ADJUDICATION_SCORE;
  state.draw_streak = level ? state.draw_streak + 1 : 0;
  if (state.draw_streak >= DRAW_ADJUDICATION_PLIES) {
    ending = DRAW_ADJUDICATED;
    result = GAME_DRAWN;
    return true;
  }
  return false;
}

// The caller owns the returned game and releases it with end_game.
game_t *create_selfplay_game(game_kinds kind, int table_mb) {
  game_t *game = create_variant_game(rules_of(kind));
  if (!game) return nullptr;
  if (!set_transposition_table_size(game, table_entries_in_megabytes(uint64_t(table_mb)))) {
    end_game(game);
    return nullptr;
  }
  start_new_game(game);
  return game;
}

selfplay_game_t play_training_game(game_t *game, const selfplay_settings_t &settings, uint64_t seed,
                                   uint64_t game_number) {
  game_random_t random = game_random(seed, game_number);
  start_training_game(game, settings);
  selfplay_game_t played;
  // Returning here leaves the defaults: no records, no moves and the ending NO_OPENING.
  if (!play_opening(game, settings, random)) return played;
  // The opening was played straight on the game, so its moves are copied before play_out appends
  // its own.
  for (uint32_t n = 0; n < game->moves_played; n++) played.moves.push_back(game->ply[n].move);
  play_out(game, settings, played);
  for (training_record_t &record : played.records) record.result = played.result;
  // Draws under the rules keep all their records; the share applies to adjudicated and capped
  // ones.
  if (played.ending == DRAW_ADJUDICATED || played.ending == PLY_CAP)
    thin_records(played.records, settings.draw_keep, random);
  return played;
}

bool position_is_recorded(const board_t &board, move_t best, int score) {
  if (board.in_check || player_in_check(board, board.side_to_move)) return false;
  if (is_capture_move(best) || is_promotion_move(best) || is_gate_move(best)) return false;
  return std::abs(score) < MATE_THRESHOLD;
}

void thin_records(std::vector<training_record_t> &records, double share, game_random_t &random) {
  const size_t size = records.size();
  const size_t kept = std::min(size, size_t(std::floor(share * double(size))));
  std::vector<size_t> order(size);
  for (size_t n = 0; n < size; n++) order[n] = n;
  // A partial shuffle: the first `kept` slots get distinct indices, each picked from those not yet
  // taken. With 5 records and a share of 0.5, floor(2.5) = 2 slots are filled, from 5 and then 4
  // candidates. Sorting them afterwards restores game order.
  for (size_t n = 0; n < kept; n++) std::swap(order[n], order[n + random_below(random, size - n)]);
  std::sort(order.begin(), order.begin() + long(kept));
  std::vector<training_record_t> thinned;
  thinned.reserve(kept);
  for (size_t n = 0; n < kept; n++) thinned.push_back(records[order[n]]);
  records.swap(thinned);
}

}  // namespace datagen
