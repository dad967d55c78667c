// The search on several threads: the shared table under concurrent use, searches with
// helpers in every game, and the Threads and cores settings through both protocols.

#include "search/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "hash/hashtable.h"
#include "interface/interface.h"
#include "rules/move.h"
#include "search/search.h"
#include "support.h"

namespace {

// The table ------------------------------------------------------------------------------

// What a key's entry holds in the test below: every field follows from the key, so a
// slot read half before and half after another thread's write shows up as a mismatch.
struct expected_entry_t {
  move_t move;
  int score, depth;
  uint8_t flags;
};
expected_entry_t expected_for(uint64_t key) {
  return {key * 0x9e3779b97f4a7c15ull | 1, int(key % 20000) - 10000, int(key % 60), uint8_t(1 << (key % 3))};
}

TEST(ThreadedTable, ConcurrentWritersAndReadersNeverSeeAMixedEntry) {
  // Few buckets and many keys: the threads overwrite each other's slots all the time.
  constexpr uint32_t SLOTS = 64;
  constexpr int THREADS = 4, OPERATIONS = 100000, KEYS = 2048;
  std::unique_ptr<hash_table_t> table = create_hash_table(SLOTS);
  ASSERT_NE(table, nullptr);
  prepare_hashtable_search(table.get());
  std::vector<uint64_t> keys;
  uint64_t seed = 0x2545f4914f6cdd1dull;
  for (int n = 0; n < KEYS; n++) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    keys.push_back(seed);
  }
  std::atomic<int> hits{0}, mixed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) {
    threads.emplace_back([&, t] {
      uint64_t state = uint64_t(t + 1) * 0x9e3779b97f4a7c15ull;
      for (int n = 0; n < OPERATIONS; n++) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const uint64_t key = keys[state % KEYS];
        const expected_entry_t want = expected_for(key);
        if (state >> 63) {
          store_table_entry(table.get(), key, want.depth, want.score, want.flags, want.move);
        } else if (const std::optional<hash_table_entry_t> entry = query_table_entry(table.get(), key)) {
          hits++;
          if (entry->best_move != want.move || entry->score != want.score || entry->depth != want.depth ||
              entry->flags != want.flags)
            mixed++;
        }
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_GT(hits.load(), 0);
  EXPECT_EQ(mixed.load(), 0) << "of " << hits.load() << " hits";
}

// Searches in the engine's own process ----------------------------------------------------

struct searched_t {
  uint64_t last_nodes = 0;  // the last iteration's count as reported
  int iterations = 0;
};

game_t *threaded_game(variant v, const char *fen, int threads, searched_t &seen) {
  game_t *game = make_game(v, fen);
  set_infinite_time(game);
  game->check_keyboard = nullptr;
  game->limits.threads = threads;
  game->report_iteration = [&seen](const game_t *, const iteration_t &iteration) {
    seen.last_nodes = iteration.nodes;
    seen.iterations++;
  };
  return game;
}

bool is_legal(game_t *game, move_t move) {
  const std::vector<move_t> moves = legal_moves(game);
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

// In every game the helpers search beside the main search and stop with it; the counts
// reported are the sum over the threads; back at one thread no helper runs.
TEST(ThreadedSearch, HelpersSearchBesideTheMainSearchInEveryGame) {
  const struct {
    variant game;
    const char *fen;
  } cases[] = {
      {variant::standard, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9"},
      {variant::spartan, nullptr},
      {variant::seirawan, nullptr},
      {variant::berolina, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fen ? c.fen : "start position");
    searched_t seen;
    game_t *game = threaded_game(c.game, c.fen, 3, seen);
    // Deep enough that the helpers, slow to start under a sanitizer, search beside it.
    const search_result_t result = computer_play(game, 10);
    ASSERT_TRUE(result.searched);
    EXPECT_TRUE(is_legal(game, result.best));
    EXPECT_EQ(helpers_running(game), 0) << "every helper has stopped";
    EXPECT_GT(helper_nodes(game), 0u);
    EXPECT_GT(seen.last_nodes, uint64_t(game->search.moves_searched)) << "the helpers' nodes are counted";
    EXPECT_EQ(seen.iterations, 10);  // depths 1 to 10

    game->limits.threads = 1;
    const search_result_t alone = computer_play(game, 6);
    ASSERT_TRUE(alone.searched);
    EXPECT_TRUE(is_legal(game, alone.best));
    EXPECT_EQ(helper_nodes(game), 0u);
    EXPECT_EQ(seen.last_nodes, uint64_t(game->search.moves_searched));
    end_game(game);
  }
}

// Decided positions with helpers: the mate is found and the search stops on it; a single
// reply is played at once; a node limit counts every thread's nodes.
TEST(ThreadedSearch, DecidedPositionsAndLimitsWithHelpers) {
  searched_t seen;
  game_t *game = threaded_game(variant::standard, "7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 4, seen);
  set_time_per_move(game, 60000);
  search_result_t result = computer_play(game, 20);
  ASSERT_TRUE(result.searched);
  EXPECT_GT(result.score, MATE_THRESHOLD);
  EXPECT_EQ(helpers_running(game), 0);
  end_game(game);

  game = threaded_game(variant::standard, "7k/8/8/8/8/7N/PP6/K6r w - - 0 1", 4, seen);
  set_time_per_move(game, 60000);
  result = computer_play(game, 20);
  ASSERT_TRUE(result.searched);
  EXPECT_EQ(move_coordinates(*game->board.rules, result.best), "h3g1");
  end_game(game);

  constexpr uint32_t LIMIT = 150000;
  game = threaded_game(variant::standard, nullptr, 2, seen);
  game->limits.max_nodes = LIMIT;
  result = computer_play(game, MAX_ITERATIONS);
  ASSERT_TRUE(result.searched);
  EXPECT_GE(searched_nodes(game), LIMIT);
  EXPECT_LE(game->search.moves_searched, LIMIT + 1) << "the main search stops at the sum";
  end_game(game);
}

// Through the protocols ---------------------------------------------------------------------

int count_of(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

// Every game on three threads over UCI: one bestmove per go, node and rate counts on the
// info lines, and the move played back accepted.
TEST(ThreadsUci, EveryGameSearchesOnSeveralThreads) {
  static const std::regex bestmove(R"(bestmove (\S+))");
  for (const char *name : {"chess", "spartan", "seirawan", "berolina"}) {
    SCOPED_TRACE(name);
    const std::string setup = std::string("uci\nsetoption name UCI_Variant value ") + name +
                              "\nsetoption name Threads value 3\nisready\nucinewgame\nposition startpos\n";
    process_result_t r = run_engine_until(setup + "go depth 7\n", "bestmove");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("info string"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "bestmove "), 1) << r.out;
    EXPECT_NE(r.out.find("info depth 7 "), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(nodes \d+ nps \d+ hashfull \d+)"))) << r.out;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(r.out, found, bestmove)) << r.out;
    r = run_engine_until(setup.substr(0, setup.size() - 1) + " moves " + found[1].str() + "\ngo nodes 30000\n",
                         "bestmove");
    EXPECT_EQ(r.out.find("info string"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "bestmove "), 1) << r.out;
  }
}

void start_uci_threads(engine_process_t &engine, int threads) {
  engine.send("uci");
  ASSERT_TRUE(engine.wait_for("uciok\n", 10000)) << engine.output;
  engine.send("setoption name Threads value " + std::to_string(threads));
}

// The main thread reads the input for all: isready is answered during the search, stop,
// ponderhit and the end of input end every thread at once, and one bestmove follows.
TEST(ThreadsUci, StopPonderhitAndEndOfInputReachEveryThread) {
  engine_process_t engine;
  start_uci_threads(engine, 4);
  engine.send("position startpos moves d2d4");
  engine.send("go infinite");
  ASSERT_TRUE(engine.wait_for("info depth 4 ", 30000)) << engine.output;
  size_t from = engine.output.size();
  engine.send("isready");
  ASSERT_TRUE(engine.wait_for("readyok\n", 5000, from)) << engine.output;
  engine.send("stop");
  ASSERT_TRUE(engine.wait_for("bestmove ", 5000, from)) << engine.output;

  from = engine.output.size();
  engine.send("setoption name Threads value 2");
  engine.send("go ponder wtime 2000 btime 2000");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 30000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("bestmove", from), std::string::npos);
  engine.send("ponderhit");
  ASSERT_TRUE(engine.wait_for("bestmove ", 5000, from)) << engine.output;
  EXPECT_EQ(count_of(engine.output.substr(from), "bestmove "), 1);

  engine.send("go infinite");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 30000, from)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0) << "the end of input ends the search on every thread";
}

// The bench is the search's fingerprint: one thread, whatever Threads says.
TEST(ThreadsUci, BenchIsTheSameOnAnyThreadCount) {
  static const std::regex bench(R"(bench (\d+) nodes)");
  std::smatch alone, several;
  const process_result_t one = run_engine("uci\nbench 4\n");
  const process_result_t four = run_engine("uci\nsetoption name Threads value 4\nbench 4\n");
  ASSERT_TRUE(std::regex_search(one.out, alone, bench)) << one.out;
  ASSERT_TRUE(std::regex_search(four.out, several, bench)) << four.out;
  EXPECT_EQ(alone[1].str(), several[1].str());
}

// "cores N" over xboard, announced with smp=1: every game plays its moves on several
// threads, an analysis runs on them, and a bad count is refused.
TEST(ThreadsXboard, CoresInEveryGame) {
  for (const char *name : {"normal", "spartan", "seirawan", "berolina"}) {
    SCOPED_TRACE(name);
    const process_result_t r =
        run_engine_until(std::string("xboard\nprotover 2\ncores 3\nnew\nvariant ") + name + "\nsd 7\ngo\n", "move ");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" smp=1 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "\nmove "), 1) << r.out;
  }
  engine_process_t engine;
  engine.send("xboard");
  engine.send("cores 2");
  engine.send("new");
  engine.send("post");
  engine.send("analyze");
  ASSERT_TRUE(engine.wait_for("\n  5 ", 30000)) << engine.output;
  engine.send("exit");
  engine.send("cores 0");
  engine.send("cores many");
  engine.send("ping 7");
  ASSERT_TRUE(engine.wait_for("pong 7\n", 10000)) << engine.output;
  EXPECT_NE(engine.output.find("Error (cores takes a number from 1): 0\n"), std::string::npos) << engine.output;
  EXPECT_NE(engine.output.find("Error (cores takes a number from 1): many\n"), std::string::npos) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// "pause" holds the helpers as well: the paused engine uses no processor time.
TEST(ThreadsXboard, PauseHoldsEveryThread) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("cores 3");
  engine.send("new");
  engine.send("st 1000");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;
  engine.send("pause");
  engine.wait_for("never", 300);
  const double before = engine.cpu_seconds();
  engine.wait_for("never", 1000);
  EXPECT_LT(engine.cpu_seconds() - before, 0.25) << "paused for a second";
  const size_t from = engine.output.size();
  engine.send("resume");
  engine.send("?");
  ASSERT_TRUE(engine.wait_for("\nmove ", 10000, from > 0 ? from - 1 : 0)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// The count goes to the game in hand and to every later one; a refused one changes nothing.
TEST(ThreadsXboard, CoresLastsThroughNewGames) {
  ensure_engine_initialised();
  loop_state_t state;
  init_loop_state(state);
  const auto run = [&state](const char *text) {
    char line[128];
    snprintf(line, sizeof line, "%s", text);
    dispatch_line(state, line);
  };
  run("new");
  EXPECT_EQ(state.game->limits.threads, 1);
  run("cores 3");
  EXPECT_EQ(state.game->limits.threads, 3);
  run("variant seirawan");
  EXPECT_EQ(state.game->limits.threads, 3);
  run("new");
  EXPECT_EQ(state.game->limits.threads, 3);
  run("cores -2");
  EXPECT_EQ(state.game->limits.threads, 3);
  run("cores 100000");
  EXPECT_EQ(state.game->limits.threads, MAX_THREADS);
  end_game(state.game);
}

}  // namespace
