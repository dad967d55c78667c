#pragma once
// The search on several threads (Lazy SMP): helper threads search the same root as the
// main search, each with a worker of its own (history, killers, stacks), at staggered
// depths, sharing the transposition table with it. The main search alone reads the input,
// watches the clock, reports and answers; when it ends, every helper stops.

#include <cstdint>

#include "game/game.h"

inline constexpr int MAX_THREADS = 1024;

// What the main search tells its helpers.
inline constexpr int HELPERS_SEARCH = 0;
inline constexpr int HELPERS_HOLD = 1;  // the engine is paused: wait, searching nothing
inline constexpr int HELPERS_STOP = 2;

// Whether a helper leaves out the iteration of this depth, so that the helpers spread
// over the depths rather than all search the main search's.
bool helper_skips_depth(int helper_index, int depth);

// Starts threads - 1 helpers on the game's position, searching to `max_depth`
// iterations. Fewer when the system gives fewer threads; the count started.
int start_helpers(game_t *game, int max_depth, int threads);
// Tells every helper to stop at once and waits for them all.
void stop_helpers(game_t *game);
// Holds the running helpers (true) or lets them go on (false), while the engine is paused.
void hold_helpers(game_t *game, bool hold);
// A helper's look at what the main search tells it, at every node: false to go on, true
// to stop. While it is told to hold, it waits here.
bool helper_told_to_stop(const std::atomic<int> &signal);
// The helpers that run now.
int helpers_running(const game_t *game);
// What the helpers of the running (or last) search have searched so far.
uint64_t helper_nodes(const game_t *game);

// The helpers of one search: started by the constructor, stopped by stop() or at the
// latest when it goes out of scope.
class helper_run_t {
 public:
  helper_run_t(game_t *game, int max_depth, int threads) : game_(game) { start_helpers(game, max_depth, threads); }
  ~helper_run_t() { stop(); }
  helper_run_t(const helper_run_t &) = delete;
  helper_run_t &operator=(const helper_run_t &) = delete;
  void stop() { stop_helpers(game_); }

 private:
  game_t *game_;
};
