// The training-data generator: the games it plays and the records it keeps of them, its
// adjudication, and the real program's output directory: reproducible from the seed,
// resumed after an interruption to the same data, and refusing bad arguments.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/interface.h"
#include "nnue/network.h"
#include "nnue/random_network.h"
#include "nnue/record.h"
#include "rules/attacks.h"
#include "rules/move.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "selfplay.h"
#include "store.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using namespace datagen;

constexpr uint64_t SEED = 7;

selfplay_settings_t quick_settings() {
  selfplay_settings_t settings;
  settings.nodes = 300;
  return settings;
}

// The record of a position with the score a record holds, for comparing whole records.
bool record_matches(const board_t &board, const training_record_t &record, int ply) {
  training_record_t made = make_training_record(board, 0, record_result_t(record.result), ply);
  made.score = record.score;
  return memcmp(&made, &record, sizeof made) == 0;
}

// Replays a game from its moves and checks each record against the position it came from.
void check_game(game_kinds kind, const selfplay_settings_t &settings, const selfplay_game_t &played) {
  game_t *game = create_variant_game(rules_of(kind));
  set_transposition_table_size(game, 1024);
  start_new_game(game);
  size_t ply = 0;
  for (const training_record_t &record : played.records) {
    EXPECT_TRUE(training_record_is_sound(record));
    EXPECT_EQ(record.game, kind);
    EXPECT_EQ(record.result, played.result);
    EXPECT_LT(std::abs(record.score), MATE_THRESHOLD);
    // The next position of the game the record is of.
    while (ply < played.moves.size() && !record_matches(game->board, record, int(ply)))
      playmove(game, played.moves[ply++]);
    ASSERT_TRUE(record_matches(game->board, record, int(ply))) << "a record of no position of the game";
    EXPECT_GE(ply, size_t(settings.random_plies)) << "a record of the random opening";
    EXPECT_FALSE(player_in_check(game->board, game->board.side_to_move)) << "at ply " << ply;
    if (ply < played.moves.size()) {
      const move_t move = played.moves[ply];
      EXPECT_FALSE(is_capture_move(move) || is_promotion_move(move) || is_gate_move(move))
          << move_string(rules_of(kind), move) << " at ply " << ply;
    } else {
      EXPECT_TRUE(played.ending == WIN_ADJUDICATED || played.ending == DRAW_ADJUDICATED)
          << "only adjudication ends a game on a searched position";
    }
  }
  while (ply < played.moves.size()) playmove(game, played.moves[ply++]);
  // The game's end agrees with its last position.
  const bool mated = legal_moves(game).empty() && player_in_check(game->board, game->board.side_to_move);
  switch (played.ending) {
    case ENDED_BY_RULES:
      if (played.result == GAME_DRAWN)
        EXPECT_FALSE(mated);
      else
        EXPECT_TRUE(mated && played.result == (game->board.side_to_move == WHITE ? BLACK_WON : WHITE_WON));
      break;
    case WIN_ADJUDICATED: EXPECT_NE(played.result, GAME_DRAWN); break;
    case DRAW_ADJUDICATED: EXPECT_EQ(played.result, GAME_DRAWN); break;
    case PLY_CAP:
      EXPECT_EQ(played.result, GAME_DRAWN);
      EXPECT_EQ(played.moves.size(), size_t(MAX_GAME_PLIES));
      break;
    case NO_OPENING: ADD_FAILURE() << "no opening found"; break;
  }
  end_game(game);
}

// In each game: records of the game's positions after the opening, none in check or of a
// noisy move, no mate score, the game's result on every one, an end the last position shows.
TEST(DatagenGames, RecordsAreTheGamesQuietPositions) {
  ensure_engine_initialised();
  for (const game_kinds kind : {STANDARD_GAME, SPARTAN_GAME, SEIRAWAN_GAME, BEROLINA_GAME}) {
    SCOPED_TRACE(rules_of(kind).name);
    game_t *game = create_selfplay_game(kind, 1);
    ASSERT_NE(game, nullptr);
    for (uint64_t number = 0; number < 2; number++) {
      const selfplay_game_t played = play_training_game(game, quick_settings(), SEED, number);
      EXPECT_FALSE(played.records.empty());
      check_game(kind, quick_settings(), played);
    }
    end_game(game);
  }
}

// A game depends on its seed and number alone, not on the games its record played before;
// other numbers give other games.
TEST(DatagenGames, AGameIsItsSeedAndNumber) {
  ensure_engine_initialised();
  game_t *first = create_selfplay_game(SEIRAWAN_GAME, 1), *second = create_selfplay_game(SEIRAWAN_GAME, 1);
  const selfplay_game_t alone = play_training_game(first, quick_settings(), SEED, 5);
  play_training_game(second, quick_settings(), SEED, 4);
  const selfplay_game_t after = play_training_game(second, quick_settings(), SEED, 5);
  EXPECT_EQ(alone.moves, after.moves);
  ASSERT_EQ(alone.records.size(), after.records.size());
  EXPECT_EQ(memcmp(alone.records.data(), after.records.data(), alone.records.size() * sizeof(training_record_t)), 0);
  EXPECT_NE(play_training_game(first, quick_settings(), SEED, 6).moves, alone.moves);
  EXPECT_NE(play_training_game(first, quick_settings(), SEED + 1, 5).moves, alone.moves);
  end_game(first);
  end_game(second);
}

// Thinning keeps the share asked (rounded down) of the records, in their order, the same
// ones for the same generator.
TEST(DatagenGames, ThinningKeepsAShareInOrder) {
  std::vector<training_record_t> records(41);
  for (size_t n = 0; n < records.size(); n++) records[n].score = int16_t(n);
  for (const double share : {0.0, 0.25, 0.5, 0.99, 1.0}) {
    SCOPED_TRACE(share);
    std::vector<training_record_t> kept = records, again = records;
    game_random_t random = game_random(SEED, 3), same = game_random(SEED, 3);
    thin_records(kept, share, random);
    thin_records(again, share, same);
    ASSERT_EQ(kept.size(), size_t(share * 41));
    for (size_t n = 0; n < kept.size(); n++) {
      EXPECT_EQ(kept[n].score, again[n].score);
      if (n > 0) {
        EXPECT_LT(kept[n - 1].score, kept[n].score);
      }
    }
  }
  std::vector<training_record_t> half = records, other = records;
  game_random_t random = game_random(SEED, 3), another = game_random(SEED, 4);
  thin_records(half, 0.5, random);
  thin_records(other, 0.5, another);
  bool differ = false;
  for (size_t n = 0; n < half.size(); n++) differ |= half[n].score != other[n].score;
  EXPECT_TRUE(differ) << "another game keeps other records";
}

// Of a game drawn by adjudication half the records are kept; of a won game all.
TEST(DatagenGames, OnlyAdjudicatedDrawsAreThinned) {
  ensure_engine_initialised();
  game_t *game = create_selfplay_game(STANDARD_GAME, 1);
  selfplay_settings_t whole = quick_settings(), half = quick_settings();
  whole.draw_keep = 1;
  bool draw_seen = false, win_seen = false;
  for (uint64_t number = 0; number < 100 && !(draw_seen && win_seen); number++) {
    const selfplay_game_t all = play_training_game(game, whole, SEED, number);
    const bool drawn = all.ending == DRAW_ADJUDICATED || all.ending == PLY_CAP;
    if (drawn ? draw_seen : win_seen) continue;
    const selfplay_game_t some = play_training_game(game, half, SEED, number);
    ASSERT_EQ(all.moves, some.moves);
    EXPECT_EQ(some.records.size(), drawn ? all.records.size() / 2 : all.records.size()) << "game " << number;
    (drawn ? draw_seen : win_seen) = true;
  }
  EXPECT_TRUE(draw_seen && win_seen) << "no adjudicated draw or no win among the games";
  end_game(game);
}

TEST(DatagenAdjudication, ScoresInARow) {
  struct {
    const char *name;
    int first_ply;
    std::vector<int> scores;  // White's, one a ply
    int verdict_at;           // the index of the score that decides; -1 for none
    game_ending_t ending;
    record_result_t result;
  } cases[] = {
      {"White wins on the fourth", 20, {1000, 1200, 1000, 5000}, 3, WIN_ADJUDICATED, WHITE_WON},
      {"Black wins", 20, {0, -1000, -1100, -1000, -1000}, 4, WIN_ADJUDICATED, BLACK_WON},
      {"just short", 20, {999, 1000, 1000, 1000}, -1, WIN_ADJUDICATED, GAME_DRAWN},
      {"a side that does not agree", 20, {1000, 1000, 1000, 500, 1000, 1000, 1000}, -1, WIN_ADJUDICATED, GAME_DRAWN},
      {"the other side's streak", 20, {1000, 1000, 1000, -1000, -1000, -1000, -1000}, 6, WIN_ADJUDICATED, BLACK_WON},
      {"a level game after ply 80", 80, {0, 10, -10, 0, 5, -5, 0, 0}, 7, DRAW_ADJUDICATED, GAME_DRAWN},
      {"level plies before ply 80 do not count",
       76,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       11,
       DRAW_ADJUDICATED,
       GAME_DRAWN},
      {"a ply off the margin", 100, {0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0}, -1, DRAW_ADJUDICATED, GAME_DRAWN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    adjudication_t state;
    int decided = -1;
    game_ending_t ending = NO_OPENING;
    record_result_t result = GAME_DRAWN;
    for (size_t n = 0; n < c.scores.size() && decided < 0; n++)
      if (adjudicate(state, c.scores[n], c.first_ply + int(n), ending, result)) decided = int(n);
    EXPECT_EQ(decided, c.verdict_at);
    if (decided < 0) continue;
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(result, c.result);
  }
}

TEST(DatagenAdjudication, InsufficientMaterial) {
  ensure_engine_initialised();
  struct {
    variant game;
    const char *fen;
    bool drawn;
  } cases[] = {
      {variant::standard, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {variant::standard, "4k3/8/8/8/8/8/8/2N1K3 b - - 0 1", true},
      {variant::berolina, "4k3/8/3b4/8/8/8/8/4K3 w - - 0 1", true},
      {variant::standard, "4k3/8/3b4/8/8/8/8/2N1K3 w - - 0 1", false},
      {variant::standard, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
      {variant::standard, "4k3/8/8/8/8/8/8/3RK3 w - - 0 1", false},
      // A piece in hand may still enter the game.
      {variant::seirawan, "4k3/8/8/8/8/8/8/4K3[H] w E - 0 1", false},
      // Two kings of Sparta against a lone king: no rule draws it.
      {variant::spartan, "1k2k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const auto &c : cases) {
    game_t *game = make_game(c.game, c.fen);
    EXPECT_EQ(insufficient_material(game->board), c.drawn) << c.fen;
    end_game(game);
  }
}

// The real program ----------------------------------------------------------------------

struct run_result_t {
  int status;
  std::string err;
};

std::string temporary_path(const std::string &name) {
  return (fs::path(testing::TempDir()) / ("datagen-" + std::to_string(getpid()) + "-" + name)).string();
}

std::string read_file(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

run_result_t run_datagen_program(const std::string &arguments) {
  const std::string err_path = temporary_path("stderr");
  const std::string command = std::string("'") + DATAGEN_BINARY + "' " + arguments + " 2> '" + err_path + "'";
  const int status = std::system(command.c_str());
  run_result_t result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(err_path)};
  fs::remove(err_path);
  return result;
}

// A fresh output directory, removed with the test.
struct output_dir_t {
  std::string path;
  explicit output_dir_t(const std::string &name) : path(temporary_path(name)) { fs::remove_all(path); }
  ~output_dir_t() { fs::remove_all(path); }
  std::string file(int worker) const { return worker_file_path(path, worker); }
  std::string state() const { return state_file_path(path); }
};

std::string run_arguments(const output_dir_t &dir, int threads, const std::string &limit = "--games 4") {
  return "--variant berolina --nodes 300 --seed 11 --hash 1 --threads " + std::to_string(threads) + " " + limit +
         " --out '" + dir.path + "'";
}

// Every file of the directory and its contents.
std::map<std::string, std::string> directory_contents(const output_dir_t &dir) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry &entry : fs::directory_iterator(dir.path))
    contents[entry.path().filename().string()] = read_file(entry.path().string());
  return contents;
}

struct state_line_t {
  uint64_t game, records;
  int worker;
};
std::vector<state_line_t> state_lines(const output_dir_t &dir) {
  std::istringstream text(read_file(dir.state()));
  std::vector<state_line_t> lines;
  std::string line;
  std::getline(text, line);
  while (std::getline(text, line)) {
    state_line_t entry{};
    unsigned long long game = 0, records = 0, bytes = 0;
    EXPECT_EQ(
        sscanf(line.c_str(), "game %llu worker %d records %llu bytes %llu", &game, &entry.worker, &records, &bytes), 4)
        << line;
    entry.game = game;
    entry.records = records;
    lines.push_back(entry);
  }
  return lines;
}

// Each game's records, by game number, from the worker files and the state.
std::map<uint64_t, std::string> games_of(const output_dir_t &dir, int workers) {
  std::vector<std::string> files;
  std::vector<size_t> read(size_t(workers), 0);
  for (int w = 0; w < workers; w++) files.push_back(read_file(dir.file(w)));
  std::map<uint64_t, std::string> games;
  for (const state_line_t &line : state_lines(dir)) {
    const size_t bytes = line.records * sizeof(training_record_t);
    games[line.game] = files[size_t(line.worker)].substr(read[size_t(line.worker)], bytes);
    read[size_t(line.worker)] += bytes;
  }
  for (int w = 0; w < workers; w++) EXPECT_EQ(read[size_t(w)], files[size_t(w)].size()) << "worker " << w;
  return games;
}

// The records of a game's bytes: sound, of the game asked, one result for all.
void check_records(const std::string &bytes, game_kinds kind) {
  ASSERT_EQ(bytes.size() % sizeof(training_record_t), 0u);
  std::vector<training_record_t> records(bytes.size() / sizeof(training_record_t));
  memcpy(records.data(), bytes.data(), bytes.size());
  for (const training_record_t &record : records) {
    EXPECT_TRUE(training_record_is_sound(record));
    EXPECT_EQ(record.game, kind);
    EXPECT_EQ(record.result, records.front().result);
    EXPECT_LT(std::abs(record.score), MATE_THRESHOLD);
  }
}

// The program started in the background on the directory, with the run's arguments.
pid_t start_datagen_program(const output_dir_t &dir, const std::string &limit) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  execl("/bin/sh", "sh", "-c",
        ("exec '" + std::string(DATAGEN_BINARY) + "' " + run_arguments(dir, 2, limit) + " 2>/dev/null").c_str(),
        static_cast<char *>(nullptr));
  _exit(127);
}

// The same command gives the same bytes, on one thread or two; game k is the same game
// whichever the thread count, and a run already finished is left as it is.
TEST(DatagenProgram, TheSeedGivesTheSameOutput) {
  ensure_engine_initialised();
  std::map<uint64_t, std::string> one_thread_games;
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    output_dir_t first("same-a"), second("same-b");
    ASSERT_EQ(run_datagen_program(run_arguments(first, threads)).status, 0);
    ASSERT_EQ(run_datagen_program(run_arguments(second, threads)).status, 0);
    const std::map<std::string, std::string> contents = directory_contents(first);
    EXPECT_EQ(contents.size(), size_t(threads) + 1);
    EXPECT_TRUE(contents == directory_contents(second));
    const std::map<uint64_t, std::string> games = games_of(first, threads);
    ASSERT_EQ(games.size(), 4u);
    for (const auto &[number, bytes] : games) check_records(bytes, BEROLINA_GAME);
    if (threads == 1) one_thread_games = games;
    EXPECT_TRUE(games == one_thread_games);
    const run_result_t again = run_datagen_program(run_arguments(first, threads));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(directory_contents(first) == contents);
  }
}

// A position limit keeps the fewest first games that reach it, whatever the threads did.
TEST(DatagenProgram, PositionLimitKeepsTheFirstGamesThatReachIt) {
  output_dir_t dir("positions");
  const run_result_t run = run_datagen_program(run_arguments(dir, 2, "--positions 150"));
  ASSERT_EQ(run.status, 0) << run.err;
  uint64_t total = 0, last = 0;
  std::vector<state_line_t> lines = state_lines(dir);
  std::sort(lines.begin(), lines.end(), [](const state_line_t &a, const state_line_t &b) { return a.game < b.game; });
  for (size_t n = 0; n < lines.size(); n++) {
    EXPECT_EQ(lines[n].game, n);
    total += lines[n].records;
    last = lines[n].records;
  }
  EXPECT_GE(total, 150u);
  EXPECT_LT(total - last, 150u);
  EXPECT_NE(run.err.find(std::to_string(total) + " positions in " + std::to_string(lines.size()) + " games"),
            std::string::npos)
      << run.err;
}

// A worker file cut inside a record and a state that lost its last lines (one of them cut
// inside) resume to the data an uninterrupted run writes.
TEST(DatagenProgram, AnInterruptedRunResumesToTheSameData) {
  output_dir_t whole("whole"), cut("cut");
  ASSERT_EQ(run_datagen_program(run_arguments(whole, 2)).status, 0);
  const std::map<std::string, std::string> expected = directory_contents(whole);
  fs::create_directories(cut.path);
  for (const auto &[name, bytes] : expected) std::ofstream(cut.path + "/" + name, std::ios::binary) << bytes;
  // Worker 1 lost the second half of its last game and the state its last line and a half.
  const std::vector<state_line_t> lines = state_lines(whole);
  ASSERT_EQ(lines.back().worker, 1);
  const uint64_t cut_at = expected.at("worker-1.bin").size() - lines.back().records * 32 - 5;
  fs::resize_file(cut.file(1), cut_at);
  const std::string state = expected.at("state.txt");
  const size_t last_line = state.rfind('\n', state.size() - 2), line_before = state.rfind('\n', last_line - 1);
  fs::resize_file(cut.state(), (line_before + last_line) / 2);

  const run_result_t resumed = run_datagen_program(run_arguments(cut, 2));
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_TRUE(directory_contents(cut) == expected);
}

// The program killed at some moment of its run and started again ends with the same data.
TEST(DatagenProgram, AKilledRunResumesToTheSameData) {
  output_dir_t whole("unkilled"), killed("killed");
  ASSERT_EQ(run_datagen_program(run_arguments(whole, 2, "--games 6")).status, 0);
  const std::map<std::string, std::string> expected = directory_contents(whole);
  for (const int games_before_kill : {1, 3}) {
    SCOPED_TRACE(std::to_string(games_before_kill) + " games stored before the kill");
    fs::remove_all(killed.path);
    const pid_t pid = start_datagen_program(killed, "--games 6");
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto games_stored = [&] {
      const std::string state = read_file(killed.state());
      return std::max<long>(0, std::count(state.begin(), state.end(), '\n') - 1);
    };
    while (games_stored() < games_before_kill && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const run_result_t resumed = run_datagen_program(run_arguments(killed, 2, "--games 6"));
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_TRUE(directory_contents(killed) == expected);
  }
}

// A directory of another run is refused and left as it was.
TEST(DatagenProgram, AnotherRunsDirectoryIsRefused) {
  output_dir_t dir("other");
  ASSERT_EQ(run_datagen_program(run_arguments(dir, 1, "--games 1")).status, 0);
  const std::map<std::string, std::string> before = directory_contents(dir);
  for (const char *other : {"--seed 12", "--threads 2", "--nodes 301"}) {
    const run_result_t run = run_datagen_program(run_arguments(dir, 1, "--games 1") + " " + other);
    EXPECT_EQ(run.status, 1) << other;
    EXPECT_NE(run.err.find("belongs to another run"), std::string::npos) << run.err;
    EXPECT_TRUE(directory_contents(dir) == before) << other;
  }
}

// What scores the positions is part of the run: a network file labels other data than the
// hand-written evaluation, a directory of one is refused to the other, and the hand-written
// evaluation's state line is the one directories written before the choice existed carry.
// A file that is no network of the run's game stops the run before it writes anything.
TEST(DatagenProgram, TheEvaluationIsPartOfTheRun) {
  ensure_engine_initialised();
  const std::string net_dir = temporary_path("nets");
  fs::create_directories(net_dir);
  const auto write_network = [&](const std::string &name, game_kinds game) {
    random_network_shape_t shape;
    shape.game = game;
    shape.seed = 3;
    const std::string path = net_dir + "/" + name;
    std::ofstream(path, std::ios::binary) << encode_network(*make_random_network(shape));
    return path;
  };
  const std::string berolina = write_network("berolina.tvnn", BEROLINA_GAME);
  const std::string spartan = write_network("spartan.tvnn", SPARTAN_GAME);

  output_dir_t by_hand("eval-hce"), by_network("eval-net");
  const std::string with_network = " --eval '" + berolina + "'";
  ASSERT_EQ(run_datagen_program(run_arguments(by_hand, 1, "--games 2") + " --eval hce").status, 0);
  const run_result_t net_run = run_datagen_program(run_arguments(by_network, 1, "--games 2") + with_network);
  ASSERT_EQ(net_run.status, 0) << net_run.err;
  const std::string hand_state = read_file(by_hand.state()), net_state = read_file(by_network.state());
  const std::string hand_settings = hand_state.substr(0, hand_state.find('\n'));
  EXPECT_EQ(hand_settings.find("eval"), std::string::npos) << hand_settings;
  EXPECT_NE(net_state.substr(0, net_state.find('\n')).find(" eval network-"), std::string::npos) << net_state;
  EXPECT_NE(read_file(by_hand.file(0)), read_file(by_network.file(0)));

  // The same network resumes its directory; the other evaluation is refused there.
  EXPECT_EQ(run_datagen_program(run_arguments(by_network, 1, "--games 3") + with_network).status, 0);
  for (const auto &[dir, other] :
       {std::pair{&by_hand, with_network}, std::pair{&by_network, std::string(" --eval hce")}}) {
    const std::map<std::string, std::string> before = directory_contents(*dir);
    const run_result_t run = run_datagen_program(run_arguments(*dir, 1, "--games 4") + other);
    EXPECT_EQ(run.status, 1) << other;
    EXPECT_NE(run.err.find("belongs to another run"), std::string::npos) << run.err;
    EXPECT_TRUE(directory_contents(*dir) == before) << other;
  }

  struct {
    std::string file, message;
  } refused[] = {
      {spartan, "the file is a network for Spartan"},
      {net_dir + "/none.tvnn", "no such file"},
  };
  for (const auto &c : refused) {
    output_dir_t dir("eval-refused");
    const run_result_t run = run_datagen_program(run_arguments(dir, 1, "--games 1") + " --eval '" + c.file + "'");
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find("datagen: --eval " + c.file + ": " + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path)) << c.file;
  }
  fs::remove_all(net_dir);
}

// While one run writes a directory another is refused.
TEST(DatagenProgram, OneRunAtATimeWritesADirectory) {
  output_dir_t dir("busy");
  const pid_t pid = start_datagen_program(dir, "--games 100000");
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(dir.state()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const run_result_t second = run_datagen_program(run_arguments(dir, 2, "--games 100000"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("another run is writing"), std::string::npos) << second.err;
}

TEST(DatagenProgram, BadArgumentsAreRefused) {
  struct {
    const char *arguments;
    const char *message;
  } cases[] = {
      {"--games 1", "--out DIR is missing"},
      {"--out DIR", "give --positions N or --games N"},
      {"--out DIR --games 1 --variant xiangqi", "--variant xiangqi: not a variant"},
      {"--out DIR --games 1 --threads 0", "--threads 0: wants a number of threads"},
      {"--out DIR --games 1 --nodes 5k", "--nodes 5k: wants a positive number"},
      {"--out DIR --games 1 --nodes 100 --depth 4", "--nodes and --depth: give one of them"},
      {"--out DIR --games 1 --depth 61", "--depth 61: wants a depth"},
      {"--out DIR --games 1 --draw-keep 1.5", "--draw-keep 1.5: wants a share"},
      {"--out DIR --games -1", "--games -1: wants a positive number"},
      {"--out DIR --games 1 --hash", "--hash wants a value"},
      {"--out DIR --games 1 --eval", "--eval wants a value"},
      {"--out DIR --games 1 --speed 3", "unknown option --speed"},
      {"--out DIR --games 1 stray", "unknown argument stray"},
  };
  for (const auto &c : cases) {
    const run_result_t run = run_datagen_program(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.err.find(std::string("datagen: ") + c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_NE(run.err.find("usage: datagen"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists("DIR"));
}

}  // namespace
