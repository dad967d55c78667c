// The clock both protocols set up for the engine's searches.

#include <algorithm>

#include "interface/interface.h"
#include "timer/timer.h"

clock_setting_t clock_setting_of(const game_t *game) {
  const search_limits_t &limits = game->limits;
  clock_setting_t clock;
  clock.kind = limits.clock;
  clock.move_time = limits.time_per_move;
  clock.spend_whole_move_time = limits.spend_whole_move_time;
  for (int side = WHITE; side <= BLACK; side++) {
    clock.time_left[side] = limits.time_left[side];
    clock.increment[side] = limits.time_inc[side];
  }
  clock.moves_to_go = limits.movestogo;
  clock.moves_per_control = limits.movestotc;
  return clock;
}

void set_clock(game_t *game, const clock_setting_t &clock) {
  search_limits_t &limits = game->limits;
  for (int side = WHITE; side <= BLACK; side++) {
    limits.time_left[side] = clock.time_left[side];
    limits.time_inc[side] = clock.increment[side];
  }
  limits.movestogo = int32_t(std::min<int64_t>(clock.moves_to_go, MAX_MOVES_TO_GO));
  limits.movestotc = int32_t(std::min<int64_t>(clock.moves_per_control, MAX_MOVES_TO_GO));
  switch (clock.kind) {
    case clock_kind_t::NONE: set_infinite_time(game); break;
    case clock_kind_t::TIME_PER_MOVE:
      if (clock.spend_whole_move_time)
        set_whole_move_time(game, clock.move_time);
      else
        set_time_per_move(game, clock.move_time);
      break;
    case clock_kind_t::GAME: set_time_for_game(game); break;
    case clock_kind_t::INTERFACE: set_ponder_timer(game); break;
  }
}
