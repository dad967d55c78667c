// The wall clock and the fixed time per move.

#include <sys/time.h>

#include "game.h"

uint64_t get_timer() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return uint64_t(tv.tv_sec) * 1000000 + uint64_t(tv.tv_usec);
}

namespace {

bool check_time_per_move(game_t *game) {
  return get_timer() - game->start_time >= uint64_t(game->time_per_move) * 1000;
}

}  // namespace

void set_time_per_move(game_t *game, int milliseconds) {
  game->time_per_move = milliseconds;
  game->check_clock = check_time_per_move;
}
