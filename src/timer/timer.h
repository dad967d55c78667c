#pragma once
// The clock: thinking time for a move and the stop tests the search polls.

#include <cstdint>

struct game_t;

inline constexpr int32_t UNLIMITED_TIME = 2147483647;

// Microseconds on a clock that never goes back (since an arbitrary start).
uint64_t get_timer();
void start_clock(game_t *game);
int peek_timer(const game_t *game);
// The thinking time for the move in milliseconds: the search starts no iteration past
// about the target (less when the best move is settled, more when it is not), and stops
// wherever it is at the limit.
struct move_time_t {
  int target;
  int limit;
};
move_time_t get_move_time(const game_t *game);

// Whether the search must stop now by its limits' clock.
bool clock_says_stop(const game_t *game);

void set_time_per_move(game_t *game, int milliseconds);
// A fixed time per move spent whole: the search stops when it runs out, not before.
void set_whole_move_time(game_t *game, int milliseconds);
void set_time_for_game(game_t *game);
void set_ponder_timer(game_t *game);
void set_infinite_time(game_t *game);
