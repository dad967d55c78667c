// The clock: the time since the search started, the thinking time allotted to a move
// and the interchangeable stop tests.

#include "timer.h"

#include <sys/time.h>

#include <algorithm>

#include "game.h"
#include "input.h"

namespace {

constexpr int SUDDEN_DEATH_PLIES = 19;
constexpr int SUDDEN_DEATH_DIVISOR = 20;
constexpr int EARLY_MOVES_OFFSET = 15;

}  // namespace

uint64_t get_timer() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint64_t(tv.tv_sec) * 1000000 + uint64_t(tv.tv_usec);
}

void start_clock(game_t *game) { game->start_time = get_timer(); }

int peek_timer(const game_t *game) { return int((get_timer() - game->start_time) / 1000); }

int get_game_time_for_move(const game_t *game) {
  if (game->pondering) return input_line_waiting() ? 0 : UNLIMITED_TIME;
  if (game->time_per_move != 0) return game->time_per_move;
  if (!game->check_clock) return UNLIMITED_TIME;

  // In 64 bits: an interface may announce absurd clocks and increments.
  const int side = game->running_clock == BLACK ? BLACK : WHITE;
  const int64_t time_left = game->time_left[side], increment = game->time_inc[side];
  int64_t n = game->movestogo;
  int64_t t;
  if (n == 0 && game->root_moves_played > SUDDEN_DEATH_PLIES) {
    t = time_left / SUDDEN_DEATH_DIVISOR;
  } else {
    if (n == 0) n = game->root_moves_played + EARLY_MOVES_OFFSET;
    if (n < 0) {
      t = time_left / 10;
    } else {
      t = time_left / n;
      if (n <= 4) t = int64_t(double(t) * 0.95);
    }
  }
  if (increment / 2 < time_left) t += increment / 2;
  if (time_left > t + game->extra_time) t += game->extra_time;
  if (time_left < 5 * increment) t = 3 * increment / 4;
  return int(std::clamp<int64_t>(t, 0, UNLIMITED_TIME));
}

bool check_time_per_move_clock(game_t *game) { return peek_timer(game) >= game->time_per_move; }
bool check_time_for_game(game_t *game) { return peek_timer(game) >= get_game_time_for_move(game); }
bool check_keyboard(game_t *) { return input_line_waiting(); }

void set_time_per_move(game_t *game, int milliseconds) {
  game->time_per_move = milliseconds;
  game->check_clock = check_time_per_move_clock;
}

void set_time_for_game(game_t *game) {
  game->time_per_move = 0;
  game->check_clock = check_time_for_game;
}

void set_ponder_timer(game_t *game) { game->check_clock = check_keyboard; }
void set_infinite_time(game_t *game) { game->check_clock = nullptr; }
