// The clock: the time since the search started, the thinking time allotted to a move
// and the interchangeable stop tests.

#include "timer/timer.h"

#include <algorithm>
#include <chrono>

#include "game/game.h"
#include "misc/input.h"

namespace {

// With moves to go the target spreads the clock over them and two more; in sudden death
// over this many. Most of the increment is spent as it comes.
constexpr int MOVES_TO_GO_RESERVE = 2;
constexpr int SUDDEN_DEATH_MOVES = 25;
constexpr int INCREMENT_SHARE_NUM = 3, INCREMENT_SHARE_DEN = 4;
constexpr int LOW_CLOCK_INCREMENTS = 10;
// The limit: a few targets, but never more than this share of the clock.
constexpr int LIMIT_TARGETS = 4;
constexpr int LIMIT_CLOCK_DIVISOR = 2;
// A fixed time per move keeps back a fifth of itself, up to this, for the interface.
constexpr int FIXED_TIME_MARGIN_MS = 100;
constexpr int FIXED_TIME_MARGIN_DIVISOR = 5;

}  // namespace

uint64_t get_timer() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void start_clock(game_t *game) { game->limits.start_time = get_timer(); }

int peek_timer(const game_t *game) { return int((get_timer() - game->limits.start_time) / 1000); }

move_time_t get_move_time(const game_t *game) {
  if (game->limits.pondering) {
    const int t = input_line_waiting() ? 0 : UNLIMITED_TIME;
    return {t, t};
  }
  // A fixed time per move: spent whole when asked; otherwise no new iteration after half
  // of it, and a stop early enough for the move to reach the interface in time.
  if (game->limits.time_per_move != 0 && game->limits.spend_whole_move_time)
    return {game->limits.time_per_move, game->limits.time_per_move};
  if (game->limits.time_per_move != 0) {
    const int margin = std::min(game->limits.time_per_move / FIXED_TIME_MARGIN_DIVISOR, FIXED_TIME_MARGIN_MS);
    return {game->limits.time_per_move / 2, game->limits.time_per_move - margin};
  }
  if (game->limits.clock == clock_kind_t::NONE) return {UNLIMITED_TIME, UNLIMITED_TIME};

  // In 64 bits: an interface may announce absurd clocks and increments. The clock has
  // had the interface's latency taken off already.
  const int side = game->limits.running_clock == BLACK ? BLACK : WHITE;
  const int64_t time_left = std::max<int64_t>(game->limits.time_left[side], 0);
  const int64_t increment = std::max<int64_t>(game->limits.time_inc[side], 0);
  const int64_t moves =
      game->limits.movestogo > 0 ? int64_t(game->limits.movestogo) + MOVES_TO_GO_RESERVE : SUDDEN_DEATH_MOVES;
  const int64_t limit = std::min(time_left / LIMIT_CLOCK_DIVISOR, LIMIT_TARGETS * (time_left / moves + increment));
  // On a clock of a few increments only half the increment: what is left stays a reserve.
  const int64_t increment_share = time_left < LOW_CLOCK_INCREMENTS * increment
                                      ? increment / 2
                                      : increment * INCREMENT_SHARE_NUM / INCREMENT_SHARE_DEN;
  const int64_t target = std::min(time_left / moves + increment_share, limit);
  return {int(std::clamp<int64_t>(target, 0, UNLIMITED_TIME)), int(std::clamp<int64_t>(limit, 0, UNLIMITED_TIME))};
}

bool clock_says_stop(const game_t *game) {
  switch (game->limits.clock) {
    case clock_kind_t::NONE: return false;
    case clock_kind_t::INTERFACE: return input_line_waiting();
    case clock_kind_t::TIME_PER_MOVE:
    case clock_kind_t::GAME: return peek_timer(game) >= get_move_time(game).limit;
  }
  return false;
}

void set_time_per_move(game_t *game, int milliseconds) {
  game->limits.time_per_move = milliseconds;
  game->limits.spend_whole_move_time = false;
  game->limits.clock = clock_kind_t::TIME_PER_MOVE;
}

void set_whole_move_time(game_t *game, int milliseconds) {
  set_time_per_move(game, milliseconds);
  game->limits.spend_whole_move_time = true;
}

void set_time_for_game(game_t *game) {
  game->limits.time_per_move = 0;
  game->limits.spend_whole_move_time = false;
  game->limits.clock = clock_kind_t::GAME;
}

void set_ponder_timer(game_t *game) { game->limits.clock = clock_kind_t::INTERFACE; }
void set_infinite_time(game_t *game) { game->limits.clock = clock_kind_t::NONE; }
