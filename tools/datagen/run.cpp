// A run of the generator: the workers, what they share, and the progress line.

#include "run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "nnue/network.h"
#include "nnue/networks.h"
#include "selfplay.h"
#include "store.h"

namespace datagen {

namespace {

constexpr uint64_t NO_LIMIT = UINT64_MAX;

// What the workers share: the record counts of the finished games, and how many first
// games the run keeps, known once their records reach the position limit.
struct schedule_t {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int64_t> records;  // by game number; -1 while the game is not finished
  uint64_t settled = 0;          // the first games, every one finished
  uint64_t settled_records = 0;
  uint64_t games_kept = NO_LIMIT;  // no game numbered this or more is played
  uint64_t positions_wanted = 0;   // 0: no position limit
  uint64_t finished_games = 0;     // every finished game, kept or not
  uint64_t finished_records = 0;
  int running = 0;
  bool failed = false;
  std::string error;
};

// Under the lock.
void note_finished(schedule_t &schedule, uint64_t number, uint64_t records) {
  if (schedule.records.size() <= number) schedule.records.resize(number + 1, -1);
  schedule.records[number] = int64_t(records);
  schedule.finished_games++;
  schedule.finished_records += records;
  while (schedule.settled < schedule.records.size() && schedule.records[schedule.settled] >= 0 &&
         schedule.settled < schedule.games_kept) {
    schedule.settled_records += uint64_t(schedule.records[schedule.settled++]);
    if (schedule.positions_wanted && schedule.settled_records >= schedule.positions_wanted)
      schedule.games_kept = schedule.settled;
  }
}

struct run_t {
  const datagen_options_t &options;
  selfplay_settings_t settings;
  data_store_t store;
  schedule_t schedule;
};

void fail_run(run_t &run, const std::string &error) {
  const std::lock_guard<std::mutex> hold(run.schedule.lock);
  if (!run.schedule.failed) run.schedule.error = error;
  run.schedule.failed = true;
}

// Whether the worker plays game `number`.
bool game_wanted(run_t &run, uint64_t number) {
  const std::lock_guard<std::mutex> hold(run.schedule.lock);
  return !run.schedule.failed && number < run.schedule.games_kept;
}

void play_games(run_t &run, int worker, game_t *game) {
  const std::vector<stored_game_t> &stored = run.store.games[size_t(worker)];
  const uint64_t step = uint64_t(run.options.threads);
  for (uint64_t number = stored.empty() ? uint64_t(worker) : stored.back().number + step; game_wanted(run, number);
       number += step) {
    const selfplay_game_t played = play_training_game(game, run.settings, run.options.seed, number);
    std::string error;
    if (!store_game(run.store, worker, number, played.records, error)) return fail_run(run, error);
    const std::lock_guard<std::mutex> hold(run.schedule.lock);
    note_finished(run.schedule, number, played.records.size());
    run.schedule.changed.notify_all();
  }
}

void run_worker(run_t &run, int worker) {
  game_t *game = create_selfplay_game(run.options.game, run.options.hash_mb);
  if (game)
    play_games(run, worker, game);
  else
    fail_run(run, "no memory for a table of " + std::to_string(run.options.hash_mb) + " MB");
  end_game(game);
  const std::lock_guard<std::mutex> hold(run.schedule.lock);
  run.schedule.running--;
  run.schedule.changed.notify_all();
}

std::string duration_text(double seconds) {
  if (!(seconds >= 0) || seconds > 1e9) return "?";
  const uint64_t whole = uint64_t(seconds + 0.5);
  char text[64];
  if (whole >= 3600)
    snprintf(text, sizeof text, "%uh%02um", unsigned(whole / 3600), unsigned(whole / 60 % 60));
  else
    snprintf(text, sizeof text, "%um%02us", unsigned(whole / 60), unsigned(whole % 60));
  return text;
}

// Under the lock: positions written, their rate since the run started, games, and the
// time the rest takes at that rate.
void print_progress(run_t &run, FILE *progress, uint64_t records_before, uint64_t games_before, double seconds) {
  const schedule_t &schedule = run.schedule;
  const double rate = seconds > 0 ? double(schedule.finished_records - records_before) / seconds : 0;
  const double game_rate = seconds > 0 ? double(schedule.finished_games - games_before) / seconds : 0;
  double left = 1e18;
  if (run.options.positions && rate > 0)
    left = double(run.options.positions - std::min(run.options.positions, schedule.finished_records)) / rate;
  if (run.options.games && game_rate > 0)
    left = std::min(left, double(run.options.games - std::min(run.options.games, schedule.finished_games)) / game_rate);
  fprintf(progress, "datagen: %llu positions, %.0f positions/s, %llu games, %s left\n",
          static_cast<unsigned long long>(schedule.finished_records), rate,
          static_cast<unsigned long long>(schedule.finished_games), duration_text(left).c_str());
  fflush(progress);
}

// Waits for the workers, with a progress line every PROGRESS_SECONDS.
void watch_workers(run_t &run, FILE *progress) {
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  clock::time_point next = start + std::chrono::seconds(PROGRESS_SECONDS);
  std::unique_lock<std::mutex> hold(run.schedule.lock);
  const uint64_t records_before = run.schedule.finished_records, games_before = run.schedule.finished_games;
  while (run.schedule.running > 0) {
    run.schedule.changed.wait_until(hold, next);
    if (clock::now() < next) continue;
    next += std::chrono::seconds(PROGRESS_SECONDS);
    if (progress)
      print_progress(run, progress, records_before, games_before,
                     std::chrono::duration<double>(clock::now() - start).count());
  }
}

// Sets up what evaluates the run's game: false with the error for a file that is no network
// of the game (the game's network is then as it was). `evaluator` gets the digest of the
// network that plays, or stays empty when the hand-written evaluation does.
bool choose_evaluation(const datagen_options_t &options, selfplay_settings_t &settings, std::string &evaluator,
                       std::string &error) {
  settings.use_network = options.eval != "hce";
  if (settings.use_network && options.eval != "builtin") {
    const std::string problem = load_game_network(options.game, options.eval);
    if (!problem.empty()) {
      error = "--eval " + options.eval + ": " + problem;
      return false;
    }
  }
  const network_t *network = settings.use_network ? game_network(options.game) : nullptr;
  if (network) {
    const std::string bytes = encode_network(*network);
    char digest[32];
    snprintf(digest, sizeof digest, "network-%08x", unsigned(fnv1a32(bytes.data(), bytes.size())));
    evaluator = digest;
  }
  return true;
}

}  // namespace

bool run_datagen(const datagen_options_t &options, FILE *progress, run_summary_t &summary, std::string &error) {
  run_t run{options, {}, {}, {}};
  run.settings = selfplay_settings_t{options.random_plies, options.max_opening_score, options.nodes, options.depth,
                                     options.draw_keep};
  std::string evaluator;
  if (!choose_evaluation(options, run.settings, evaluator, error)) return false;
  if (!open_data_store(run.store, options.out, run_fingerprint(options, evaluator), options.threads, error)) {
    close_data_store(run.store);
    return false;
  }
  run.schedule.games_kept = options.games ? options.games : NO_LIMIT;
  run.schedule.positions_wanted = options.positions;
  for (const std::vector<stored_game_t> &games : run.store.games)
    for (const stored_game_t &game : games) note_finished(run.schedule, game.number, game.records);

  run.schedule.running = options.threads;
  std::vector<std::thread> workers;
  for (int w = 0; w < options.threads; w++) workers.emplace_back(run_worker, std::ref(run), w);
  watch_workers(run, progress);
  for (std::thread &worker : workers) worker.join();

  bool ok = !run.schedule.failed;
  if (!ok) error = run.schedule.error;
  if (ok) ok = keep_games_below(run.store, run.schedule.games_kept, error);
  summary = run_summary_t{};
  for (const std::vector<stored_game_t> &games : run.store.games)
    for (const stored_game_t &game : games) {
      summary.games++;
      summary.positions += game.records;
    }
  close_data_store(run.store);
  return ok;
}

}  // namespace datagen
