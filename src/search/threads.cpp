// The helper threads: their games (a copy of the main game's position and history, with
// a worker of their own that lasts from search to search), their start and their stop.

#include "search/threads.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "rules/playmove.h"
#include "search/search.h"

namespace {

// Helper n takes depths in runs of `size` iterations, `phase` iterations into the pattern,
// and leaves out every other run: the first helpers a depth ahead, later ones spread.
constexpr int SKIP_PATTERNS = 20;
constexpr int SKIP_SIZE[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

constexpr useconds_t HOLD_WAIT_US = 2000;

// A helper's stack: room for the deepest search whatever the system gives a thread.
constexpr size_t HELPER_STACK_BYTES = size_t(8) << 20;

struct game_release_t {
  void operator()(game_t *game) const { end_game(game); }
};

// The count each helper publishes has a cache line of its own, so that one helper's store
// does not take the line from the others.
struct helper_t {
  alignas(64) std::atomic<uint64_t> nodes{0};
  alignas(64) std::unique_ptr<game_t, game_release_t> game;
  pthread_t thread{};
  bool running = false;
  int max_depth = 0;
};

void *run_helper(void *argument) {
  helper_t *helper = static_cast<helper_t *>(argument);
  computer_play(helper->game.get(), helper->max_depth);
  publish_helper_nodes(helper->game->search, true);
  return nullptr;
}

// Starts the helper's thread with a stack of HELPER_STACK_BYTES, or of the system's size
// when that cannot be had.
bool start_helper_thread(helper_t *helper) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) == 0) {
    const bool started = pthread_attr_setstacksize(&attributes, HELPER_STACK_BYTES) == 0 &&
                         pthread_create(&helper->thread, &attributes, run_helper, helper) == 0;
    pthread_attr_destroy(&attributes);
    if (started) return true;
  }
  return pthread_create(&helper->thread, nullptr, run_helper, helper) == 0;
}

// The helper's game takes the main game's position, its history (repetitions count
// there too) and its limits, less what only the main search does: the clock, the input,
// the reports, the node and mate limits, the lines, the levels and the opening's chance.
void copy_position(game_t *helper, const game_t *main) {
  helper->board = main->board;
  helper->moves_played = main->moves_played;
  helper->ply.assign(main->ply.begin(), main->ply.begin() + main->moves_played + 1);
  reserve_history(helper, main->moves_played + MAX_SEARCH_DEPTH + 2);
  memcpy(helper->repetition_hash_table, main->repetition_hash_table, sizeof main->repetition_hash_table);
  helper->shared_table = search_table(main);
  helper->limits = main->limits;
  search_limits_t &limits = helper->limits;
  limits.clock = clock_kind_t::NONE;
  limits.time_per_move = 0;
  limits.max_nodes = 0;
  limits.mate_limit = 0;
  limits.multipv = 1;
  limits.skill_level = MAX_SKILL_LEVEL;
  limits.skill_fraction = 0;
  limits.threads = 1;
  limits.pondering = false;
  limits.analysing = true;  // plays nothing, and goes on until it is stopped
  limits.vary_opening = false;
  limits.move_after_draw = true;
  helper->ponder_move = 0;
  helper->check_keyboard = nullptr;
  helper->report_iteration = nullptr;
  helper->report_progress = nullptr;
}

}  // namespace

struct helper_pool_t {
  std::vector<std::unique_ptr<helper_t>> helpers;
  std::atomic<int> signal{HELPERS_SEARCH};
  int running = 0;
};

void helper_pool_release_t::operator()(helper_pool_t *pool) const {
  if (!pool) return;
  for (auto &helper : pool->helpers)
    if (helper->running) pthread_join(helper->thread, nullptr);
  delete pool;
}

bool helper_skips_depth(int helper_index, int depth) {
  if (helper_index <= 0) return false;
  const int n = (helper_index - 1) % SKIP_PATTERNS;
  return (depth + SKIP_PHASE[n]) / SKIP_SIZE[n] % 2 != 0;
}

int start_helpers(game_t *game, int max_depth, int threads) {
  const int wanted = std::clamp(threads, 1, MAX_THREADS) - 1;
  if (wanted == 0 && !game->helpers) return 0;
  if (!game->helpers) game->helpers.reset(new (std::nothrow) helper_pool_t);
  helper_pool_t *pool = game->helpers.get();
  if (!pool) return 0;
  stop_helpers(game);
  if (int(pool->helpers.size()) > wanted) pool->helpers.resize(size_t(wanted));
  while (int(pool->helpers.size()) < wanted) {
    auto helper = std::unique_ptr<helper_t>(new (std::nothrow) helper_t);
    game_t *copy = helper ? create_variant_game(*game->board.rules) : nullptr;
    if (!copy) break;
    helper->game.reset(copy);
    helper->game->search.helper_index = int(pool->helpers.size()) + 1;
    pool->helpers.push_back(std::move(helper));
  }
  pool->signal.store(HELPERS_SEARCH, std::memory_order_relaxed);
  for (auto &helper : pool->helpers) helper->nodes.store(0, std::memory_order_relaxed);
  for (auto &helper : pool->helpers) {
    game_t *copy = helper->game.get();
    copy_position(copy, game);
    copy->search.helper_signal = &pool->signal;
    copy->search.published_nodes = &helper->nodes;
    helper->max_depth = max_depth;
    helper->running = start_helper_thread(helper.get());
    if (!helper->running) break;  // the system gives no more threads: the search goes on with those it has
    pool->running++;
  }
  return pool->running;
}

void stop_helpers(game_t *game) {
  helper_pool_t *pool = game->helpers.get();
  if (!pool || pool->running == 0) return;
  pool->signal.store(HELPERS_STOP, std::memory_order_relaxed);
  for (auto &helper : pool->helpers) {
    if (!helper->running) continue;
    pthread_join(helper->thread, nullptr);
    helper->running = false;
  }
  pool->running = 0;
}

void hold_helpers(game_t *game, bool hold) {
  helper_pool_t *pool = game->helpers.get();
  if (!pool || pool->running == 0) return;
  pool->signal.store(hold ? HELPERS_HOLD : HELPERS_SEARCH, std::memory_order_relaxed);
}

bool helper_told_to_stop(const std::atomic<int> &signal) {
  int told = signal.load(std::memory_order_relaxed);
  for (; told == HELPERS_HOLD; told = signal.load(std::memory_order_relaxed)) usleep(HOLD_WAIT_US);
  return told == HELPERS_STOP;
}

int helpers_running(const game_t *game) { return game->helpers ? game->helpers->running : 0; }

uint64_t helper_nodes(const game_t *game) {
  uint64_t nodes = 0;
  if (game->helpers)
    for (const auto &helper : game->helpers->helpers) nodes += helper->nodes.load(std::memory_order_relaxed);
  return nodes;
}
