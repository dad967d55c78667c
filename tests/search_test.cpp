// The search, the clock, the time commands and the engine's moves.

#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "misc/genrand.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "support.h"

namespace {

std::string captured;

// The ply numbers of the xboard thinking lines captured so far.
std::vector<int> thinking_plies() {
  std::vector<int> plies;
  size_t at = 0;
  while (at < captured.size()) {
    const size_t end = captured.find('\n', at);
    plies.push_back(atoi(captured.c_str() + at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return plies;
}

// A game ready for a deterministic search: no clock, no input, output captured.
game_t *search_game(variant v, const char *fen) {
  game_t *game = make_game(v, fen);
  set_infinite_time(game);
  game->check_keyboard = nullptr;
  game->report_iteration = [](const game_t *searched, const iteration_t &iteration) {
    captured += thinking_line(searched, iteration);
  };
  captured.clear();
  sgenrand(1);
  return game;
}

// The target and the limit of one move. The limit is a few targets and never more than
// half the clock, whatever the interface announces.
TEST(TimeAllocation, Table) {
  struct {
    const char *name;
    int time_left, increment, movestogo, per_move, target, limit;
  } cases[] = {
      {"40 moves in 60000", 60000, 0, 40, 0, 1428, 5712},
      {"last move before the control", 9000, 0, 1, 0, 3000, 4500},
      {"3 moves to go", 9000, 0, 3, 0, 1800, 4500},
      {"sudden death", 60000, 0, 0, 0, 2400, 9600},
      {"increment, plenty of time", 60000, 2000, 0, 0, 3900, 17600},
      {"increment, little time left", 8000, 2000, 0, 0, 1320, 4000},
      {"1 s + 0.01 s", 800, 10, 0, 0, 39, 168},
      {"a clock of a few increments", 150, 20, 0, 0, 16, 75},
      {"almost no time", 50, 0, 0, 0, 2, 8},
      {"no time", 0, 0, 0, 0, 0, 0},
      {"a clock below zero", -500, 100, 0, 0, 0, 0},
      {"fixed time per move", 60000, 0, 0, 5000, 2500, 4900},
      {"a short fixed time per move", 60000, 0, 0, 200, 100, 160},
      {"absurd increment", 2000000000, 2000000000, 0, 0, 1000000000, 1000000000},
  };
  for (const auto &c : cases) {
    game_t *game = make_game(variant::standard);
    game->limits.time_left[WHITE] = c.time_left;
    game->limits.time_inc[WHITE] = c.increment;
    game->limits.movestogo = c.movestogo;
    game->limits.running_clock = WHITE;
    if (c.per_move) {
      set_time_per_move(game, c.per_move);
    } else {
      set_time_for_game(game);
    }
    const move_time_t time = get_move_time(game);
    EXPECT_EQ(time.target, c.target) << c.name;
    EXPECT_EQ(time.limit, c.limit) << c.name;
    EXPECT_LE(time.target, time.limit) << c.name;
    end_game(game);
  }
  game_t *fresh = create_standard_game();
  EXPECT_EQ(get_move_time(fresh).limit, 80);
  end_game(fresh);
}

// The time commands through the command table, decimals included.
TEST(TimeCommands, Arithmetic) {
  struct {
    const char *line;
    int time_left, increment, movestotc, per_move;
  } cases[] = {
      {"time 6000", 59800, 0, 0, 0},
      {"time 150", 1300, 0, 0, 0},
      {"time 15", 50, 0, 0, 0},
      {"time 8", 80, 0, 0, 0},
      {"level 40 5 0", 299800, 0, 40, 0},
      {"level 0 2 12", 120000, 12000, 0, 0},
      {"level 40 0:30 0", 29800, 0, 40, 0},
      {"level 40 5 0.5", 300000, 500, 40, 0},
      {"level 0 0:30 0", 29800, 0, 0, 0},
      {"level 0 1.5 0", 89800, 0, 0, 0},
      {"st 5", 0, 0, 0, 5000},
      {"st 0.5", 0, 0, 0, 500},
      {"st 0", 0, 0, 0, 1},
      // The clocks an interface sends with a fixed time per move leave that time in force.
      {"st 1\ntime 6000\notim 6000", 59800, 0, 0, 1000},
      {"st 1\nlevel 0 2 12\ntime 6000", 59800, 12000, 0, 0},
  };
  ensure_engine_initialised();
  for (const auto &c : cases) {
    static loop_state_t state;
    init_loop_state(state);
    char line[64];
    strcpy(line, "new");
    dispatch_line(state, line);
    strcpy(line, "force");
    dispatch_line(state, line);
    for (const char *at = c.line; *at;) {
      const size_t length = strcspn(at, "\n");
      snprintf(line, sizeof line, "%.*s", int(length), at);
      dispatch_line(state, line);
      at += length + (at[length] ? 1 : 0);
    }
    game_t *game = state.game;
    EXPECT_EQ(game->limits.time_per_move, c.per_move) << c.line;
    EXPECT_EQ(game->limits.clock == clock_kind_t::GAME, c.per_move == 0) << c.line;
    if (!c.per_move) {
      EXPECT_EQ(game->limits.time_left[WHITE], c.time_left) << c.line;
      EXPECT_EQ(game->limits.time_left[BLACK], c.time_left) << c.line;
      EXPECT_EQ(game->limits.time_inc[WHITE], c.increment) << c.line;
      EXPECT_EQ(game->limits.movestotc, c.movestotc) << c.line;
    }
    end_game(game);
  }
}

TEST(TimeCommands, NumbersThatDoNotParseKeepThePreviousValue) {
  ensure_engine_initialised();
  static loop_state_t state;
  init_loop_state(state);
  const char *lines[] = {"new", "force", "st 3", "time 5000", "level 40 5 0", "sd 6", "nps 1000"};
  for (const char *text : lines) {
    char line[64];
    strcpy(line, text);
    dispatch_line(state, line);
  }
  const search_limits_t snapshot = state.game->limits;
  const char *bad[] = {"st -1", "st abc", "time x", "level x y z", "level 40", "sd -5", "sd x", "nps abc"};
  for (const char *text : bad) {
    char line[64];
    strcpy(line, text);
    dispatch_line(state, line);
  }
  EXPECT_EQ(state.game->limits.time_left[WHITE], snapshot.time_left[WHITE]);
  EXPECT_EQ(state.game->limits.movestotc, snapshot.movestotc);
  EXPECT_EQ(state.game->limits.time_per_move, snapshot.time_per_move);
  EXPECT_EQ(state.depth, 6);
  EXPECT_EQ(state.nps, 1000);
  end_game(state.game);
}

// Playing on a clock, a decided root is searched no further: the mate stop, and a single
// reply played without iterating.
TEST(Search, OnAClockFindsAMateInTwoAndStops) {
  game_t *game = search_game(variant::standard, "7k/8/5K2/8/8/8/8/1R6 w - - 0 1");
  set_time_per_move(game, 60000);
  const search_result_t result = computer_play(game, 20);
  ASSERT_TRUE(result.searched);
  // Kf7 or Kg6 leave Black a single king move, and the rook mates.
  const std::string played = move_coordinates(*game->board.rules, result.best);
  EXPECT_TRUE(played == "f6f7" || played == "f6g6") << played;
  EXPECT_NE(captured.find(" 100002 "), std::string::npos) << captured;  // mate in 2 moves
  // The mate stop: the iterations end soon after the mate's distance is searched (the
  // reductions may hide the mate from the first iteration that could see it).
  for (int ply : thinking_plies()) EXPECT_LE(ply, 5) << captured;
  end_game(game);
}

TEST(Search, OnAClockASingleLegalMoveIsPlayedWithoutIterating) {
  game_t *game = search_game(variant::standard, "7k/8/8/8/8/7N/PP6/K6r w - - 0 1");
  set_time_per_move(game, 60000);
  const search_result_t result = computer_play(game, 20);
  ASSERT_TRUE(result.searched);
  EXPECT_EQ(captured.rfind("  1 ", 0), 0u) << captured;
  EXPECT_EQ(thinking_plies().size(), 1u) << captured;
  EXPECT_EQ(std::string(move_coordinates(*game->board.rules, result.best)), "h3g1");
  EXPECT_EQ(result.ponder, 0u);
  end_game(game);
}

// Analysis and a search to a depth answer a decided root as any other: every iteration up
// to the depth asked is reported, and each names the best move (a child settled at once by
// a mate or a draw leaves no line below it).
TEST(Search, WithoutAClockADecidedRootIsSearchedToTheDepthAsked) {
  const struct {
    const char *fen, *move, *score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "Ra8", " 100001 "},  // mate in 1
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "Kxd2", " 0 "},           // the capture leaves bare kings
      {"7k/8/8/8/8/7N/PP6/K6r w - - 0 1", "Ng1", nullptr},          // a single reply
      {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", nullptr, " 100002 "},      // mate in 2
  };
  for (const auto &c : cases) {
    for (const bool analysing : {false, true}) {
      game_t *game = search_game(variant::standard, c.fen);
      game->limits.analysing = analysing;
      ASSERT_TRUE(computer_play(game, 12).searched) << c.fen;
      const std::vector<int> plies = thinking_plies();
      ASSERT_FALSE(plies.empty()) << c.fen;
      EXPECT_EQ(plies.back(), 12) << c.fen << "\n" << captured;
      size_t at = 0;
      for (size_t line = 0; line < plies.size(); line++, at = captured.find('\n', at) + 1) {
        const std::string text = captured.substr(at, captured.find('\n', at) - at);
        EXPECT_NE(text.find("1. "), std::string::npos) << c.fen << ": " << text;
        if (c.move) {
          EXPECT_NE(text.find(std::string("1. ") + c.move), std::string::npos) << c.fen << ": " << text;
        }
      }
      if (c.score) {
        EXPECT_NE(captured.rfind(c.score), std::string::npos) << c.fen << "\n" << captured;
      }
      end_game(game);
    }
  }
}

// Several lines: every completed iteration reports them in order, best first, each
// starting with another move; the first is the move the search returns.
TEST(MultiPV, LinesAreDistinctAndBestFirst) {
  const struct {
    variant v;
    const char *fen;
    int asked, lines;
  } cases[] = {
      {variant::standard, nullptr, 3, 3},
      {variant::spartan, nullptr, 4, 4},
      {variant::seirawan, nullptr, 3, 3},
      {variant::berolina, nullptr, 2, 2},
      {variant::standard, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, 3},  // a mate in 1 among the moves
      {variant::standard, "7k/8/8/8/8/7N/PP6/K6r w - - 0 1", 4, 1},       // a single reply
      {variant::standard, "k7/8/1K6/8/8/8/8/8 b - - 0 1", 5, 1},          // a bare king with one move
  };
  for (const auto &c : cases) {
    game_t *game = search_game(c.v, c.fen);
    game->limits.multipv = c.asked;
    std::vector<iteration_t> reports;
    game->report_iteration = [&](const game_t *, const iteration_t &iteration) { reports.push_back(iteration); };
    const search_result_t result = computer_play(game, 6);
    ASSERT_TRUE(result.searched);
    ASSERT_FALSE(reports.empty());
    for (size_t at = 0; at < reports.size();) {
      const int depth = reports[at].depth;
      std::vector<move_t> firsts;
      for (int k = 1; at < reports.size() && reports[at].depth == depth; k++, at++) {
        const iteration_t &line = reports[at];
        SCOPED_TRACE(std::string(c.fen ? c.fen : "start") + " depth " + std::to_string(depth));
        EXPECT_EQ(line.multipv, k);
        ASSERT_FALSE(line.pv.empty());
        EXPECT_EQ(std::count(firsts.begin(), firsts.end(), line.pv[0]), 0);
        if (k > 1) {
          EXPECT_LE(line.score, reports[at - 1].score);
        }
        firsts.push_back(line.pv[0]);
      }
      EXPECT_EQ(int(firsts.size()), c.lines) << "depth " << depth;
    }
    EXPECT_EQ(reports.back().depth, 6);
    const iteration_t &best = reports[reports.size() - size_t(c.lines)];
    EXPECT_EQ(best.pv[0], result.best);
    EXPECT_EQ(best.score, result.score);
    if (c.fen && c.lines == 3) {
      EXPECT_GT(best.score, MATE_THRESHOLD);
      EXPECT_LT(reports.back().score, MATE_THRESHOLD);
    }
    end_game(game);
  }
}

// Progress within an iteration: each root move as the search takes it up, numbered from
// 1 in every iteration, and the counts now and then; nothing before the search has run
// an interval.
TEST(Progress, RootMovesInOrderAndCountsThatOnlyGrow) {
  game_t *game = search_game(variant::standard, nullptr);
  game->search.progress_interval = 0;
  std::vector<progress_t> reports;
  game->report_progress = [&](const game_t *, const progress_t &progress) { reports.push_back(progress); };
  ASSERT_TRUE(computer_play(game, 5).searched);
  int depth = 1, expected = 21, counts_only = 0;  // root moves are taken up from depth 2
  uint64_t nodes = 0;
  for (const progress_t &progress : reports) {
    EXPECT_GE(progress.nodes, nodes);
    nodes = progress.nodes;
    if (!progress.currmove) {
      counts_only++;
      continue;
    }
    if (progress.depth != depth) {
      EXPECT_EQ(progress.depth, depth + 1);
      EXPECT_EQ(expected, 21) << "the previous iteration took up every move";
      depth = progress.depth;
      expected = 1;
    }
    EXPECT_EQ(progress.currmovenumber, expected++);
  }
  EXPECT_EQ(depth, 5);
  EXPECT_EQ(expected, 21);
  EXPECT_GT(counts_only, 0);

  // At the usual interval a search this short reports nothing.
  game->search.progress_interval = PROGRESS_INTERVAL_US;
  reports.clear();
  ASSERT_TRUE(computer_play(game, 5).searched);
  EXPECT_TRUE(reports.empty());
  end_game(game);
}

// Weaker levels: the top level plays what the full search plays; the lowest varies its
// moves by chance, but never passes up a mate in one or a piece for nothing.
TEST(SkillLevel, VariesTheMoveButKeepsWhatMatters) {
  const auto play = [](const char *fen, int level, uint32_t seed) {
    game_t *game = search_game(variant::standard, fen);
    game->limits.skill_level = level;
    game->limits.vary_opening = false;  // the level's own chance only, not the opening's variety
    sgenrand(seed);
    const search_result_t result = computer_play(game, 8);
    EXPECT_TRUE(result.searched);
    EXPECT_TRUE(move_is_legal_here(game, result.best));
    EXPECT_FALSE(result.pv.empty());
    if (!result.pv.empty()) {
      EXPECT_EQ(result.pv[0], result.best);
    }
    end_game(game);
    return result.best;
  };
  EXPECT_EQ(play(nullptr, MAX_SKILL_LEVEL, 1), play(nullptr, MAX_SKILL_LEVEL, 2));
  std::vector<move_t> chosen;
  for (uint32_t seed = 1; seed <= 20; seed++) chosen.push_back(play(nullptr, 0, seed));
  std::sort(chosen.begin(), chosen.end());
  EXPECT_GT(std::unique(chosen.begin(), chosen.end()) - chosen.begin(), 1) << "level 0 always plays the same move";

  const struct {
    const char *fen, *move;
  } musts[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},  // mate in 1
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5"},     // a queen for nothing
      {"4k3/8/8/3r4/4P3/8/8/4K3 w - - 0 1", "e4d5"},     // a rook for nothing
  };
  for (const auto &c : musts) {
    for (const int level : {0, 5, 10}) {
      for (uint32_t seed = 1; seed <= 10; seed++) {
        game_t *game = search_game(variant::standard, c.fen);
        const std::string move = move_coordinates(*game->board.rules, play(c.fen, level, seed));
        EXPECT_EQ(move, c.move) << c.fen << " level " << level << " seed " << seed;
        end_game(game);
      }
    }
  }
}

// Depth 1 is the quick scores, reported as an iteration of its own; its best move is the
// best quick score, whatever the order the search would take the moves in (castling
// first, in the second). The hand-written evaluation, whose quick scores these cases
// were chosen by.
TEST(Search, DepthOneOnlyTakesTheQuickScores) {
  const struct {
    const char *fen, *best, *text;
  } cases[] = {
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
      {"4k3/8/8/3p4/4P3/8/8/4K2R w K - 0 1", "h1h8", "Rh8"},
  };
  for (const auto &c : cases) {
    game_t *game = search_game(variant::standard, c.fen);
    game->limits.use_network = false;
    captured.clear();
    const search_result_t result = computer_play(game, 1);
    ASSERT_TRUE(result.searched);
    EXPECT_EQ(captured.rfind("  1 ", 0), 0u) << captured;
    EXPECT_EQ(std::count(captured.begin(), captured.end(), '\n'), 1) << captured;
    EXPECT_NE(captured.find(c.text), std::string::npos) << captured;
    EXPECT_EQ(std::string(move_coordinates(*game->board.rules, result.best)), c.best) << c.fen;
    end_game(game);
  }
}

// Killers and mate killers are of one search: the next search, of another position,
// starts without them (its first iteration sets none).
TEST(Search, KillersDoNotOutliveTheirSearch) {
  game_t *game = search_game(variant::standard, "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1");
  ASSERT_TRUE(computer_play(game, 6).searched);
  const auto any = [](const move_t *moves, size_t n) {
    return std::any_of(moves, moves + n, [](move_t m) { return m != 0; });
  };
  ASSERT_TRUE(any(game->search.mate_killer, MAX_SEARCH_DEPTH));  // a mate in three: mates were found
  ASSERT_TRUE(any(&game->search.killer[0][0], KILLERS_PER_PLY * MAX_SEARCH_DEPTH));
  setup_fen_position(game, "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  ASSERT_TRUE(computer_play(game, 1).searched);
  EXPECT_FALSE(any(game->search.mate_killer, MAX_SEARCH_DEPTH));
  EXPECT_FALSE(any(&game->search.killer[0][0], KILLERS_PER_PLY * MAX_SEARCH_DEPTH));
  end_game(game);
}

TEST(Search, NodeLimitStopsAtExactlyMaxNodes) {
  game_t *game = search_game(variant::standard, "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  game->limits.max_nodes = 1000;
  ASSERT_TRUE(computer_play(game, 60).searched);
  EXPECT_EQ(game->search.moves_searched, 1000u);
  end_game(game);
}

// A long analysis passes four billion nodes on one thread; the count goes on past them.
TEST(Search, NodeCountGoesPastFourBillion) {
  game_t *game = search_game(variant::standard, "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const uint64_t past = (uint64_t(1) << 32) + 5;
  game->search.moves_searched = past;
  EXPECT_EQ(searched_nodes(game), past);
  end_game(game);
}

TEST(Search, NoMoveWhenTheGameIsOver) {
  struct {
    const char *fen;
    bool mated;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true},    // checkmate
      {"7k/8/6QK/8/8/8/8/8 b - - 0 1", false},     // stalemate
      {"7k/8/8/8/8/8/8/R6K w - - 100 80", false},  // fifty moves
  };
  for (const auto &c : cases) {
    game_t *game = search_game(variant::standard, c.fen);
    EXPECT_FALSE(computer_play(game, 10).searched) << c.fen;
    EXPECT_EQ(game->search.win_or_loss, c.mated) << c.fen;
    end_game(game);
  }
}

// A stored score or bound ends a node of a null window when it was stored as deep; a node
// of the principal variation (a wider window) is searched whatever the table holds.
TEST(Search, TableEntriesEndANodeOnlyWhenAsDeep) {
  game_t *game = search_game(variant::standard, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  game->limits.clock = clock_kind_t::NONE;
  const uint64_t key = game->board.hash;
  const int draft = 2, stored = 1234;
  const int plain = search(game, -MATE_SCORE, MATE_SCORE, draft, 0);
  ASSERT_LT(plain, 1000);
  hash_table_t *table = game->transposition_table.get();

  store_table_entry(table, key, draft - 1, stored, HASH_EXACT, 0);
  EXPECT_LT(search(game, stored - 1, stored, draft, 0), stored);  // shallower: searched
  store_table_entry(table, key, draft, stored, HASH_EXACT, 0);
  EXPECT_EQ(search(game, stored - 1, stored, draft, 0), stored);      // as deep: taken
  EXPECT_EQ(search(game, -MATE_SCORE, MATE_SCORE, draft, 0), plain);  // the principal variation: searched
  store_table_entry(table, key, draft, stored, HASH_UPPER, 0);
  EXPECT_LT(search(game, 999, 1000, draft, 0), 1000);  // an upper bound above alpha: searched
  store_table_entry(table, key, draft, stored, HASH_UPPER, 0);
  EXPECT_EQ(search(game, 2000, 2001, draft, 0), stored);  // at or below alpha: the bound ends the node

  setup_fen_position(game, "4k3/8/8/8/8/8/4P3/4K3 w - - 80 1");
  store_table_entry(table, key, draft + 1, stored, HASH_EXACT, 0);
  EXPECT_LT(search(game, stored - 1, stored, draft, 0), stored);  // near the fifty-move draw: never
  end_game(game);
}

// The quiescence search's score inside its window is the score the whole window gives
// (where no capture is left out for falling short of alpha), and a mate in it is a mate. A later move searched with a
// null window around the best score so far passed its bound up as an exact score.
TEST(Search, QuiescenceScoresInsideTheWindowAreExact) {
  const char *fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8",
      "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 14",
      "3r2k1/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  for (const char *fen : fens) {
    game_t *game = search_game(variant::standard, fen);
    game->limits.clock = clock_kind_t::NONE;
    const int exact = qsearch(game, -MATE_SCORE, MATE_SCORE, 0, 0);
    for (const int below : {1, 20, 150})
      for (const int above : {1, 20, 150}) {
        const int alpha = exact - below, beta = exact + above;
        EXPECT_EQ(qsearch(game, alpha, beta, 0, 0), exact) << fen << " in (" << alpha << ", " << beta << ")";
      }
    // Null windows on either side of it: at least the score, and at most.
    EXPECT_GE(qsearch(game, exact - 1, exact, 0, 0), exact) << fen;
    EXPECT_LE(qsearch(game, exact, exact + 1, 0, 0), exact) << fen;
    end_game(game);
  }
  game_t *mated = search_game(variant::standard, "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  mated->limits.clock = clock_kind_t::NONE;
  EXPECT_EQ(qsearch(mated, -100, 100, 0, 0), -MATE_SCORE);
  end_game(mated);
}

// The search's draw by repetition: the position stood before at or after the root, or
// twice before in the game; once before the root is no draw yet.
TEST(Repetition, DrawnOnceSinceTheRootOrTwiceInTheGame) {
  const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const struct {
    int plies;  // of the knights' cycle, from the start
    uint32_t root_ply;
    bool drawn;
  } cases[] = {
      {4, 4, false},  // the start stood once before, before the root
      {4, 0, true},   // once before, at the root
      {5, 1, true},   // after g1f3 again: it stood at the root
      {5, 2, false},  // the same, the root a ply later
      {8, 8, true},   // the start twice before the root
  };
  for (const auto &c : cases) {
    game_t *game = make_game(variant::standard);
    for (int n = 0; n < c.plies; n++) ASSERT_TRUE(input_move(game, cycle[n % 4])) << cycle[n % 4];
    game->search.root_ply = c.root_ply;
    EXPECT_EQ(repetition_draws(game), c.drawn) << c.plies << " plies, root at ply " << c.root_ply;
    end_game(game);
  }
}

TEST(Repetition, CountsEarlierOccurrencesBackToTheLastIrreversibleMove) {
  game_t *game = make_game(variant::standard);
  const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  EXPECT_EQ(count_repetition(game), 0);
  for (int round = 1; round <= 3; round++) {
    for (const char *move : cycle) ASSERT_TRUE(input_move(game, move)) << move;
    EXPECT_EQ(count_repetition(game), round);
  }
  EXPECT_FALSE(computer_play(game, 5).searched);  // a third repetition: no search
  ASSERT_TRUE(input_move(game, "e2e4"));
  ASSERT_TRUE(input_move(game, "e7e5"));
  for (const char *move : cycle) ASSERT_TRUE(input_move(game, move));
  EXPECT_EQ(count_repetition(game), 1);  // only since the pawn move
  end_game(game);
}

// A position that lost a right since is another position: kings out and back leave the
// start behind, and only the rightless position repeats. A mark that is no right (Black's
// kings in Spartan chess, an unmoved piece with no hand to gate from) leaves it the same.
TEST(Repetition, APositionWithALostRightIsNoRepetition) {
  const char *const orthodox = "rn2k1nr/pppppppp/8/8/8/8/PPPPPPPP/RN2K1NR w KQkq - 0 1";
  const char *const rooks = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const char *const spartan = "lgk2kwl/hhh2hhh/8/8/8/8/PPPPPPPP/RN2K2R w KQ - 0 1";
  const char *const with_hands = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq - 0 1";
  const char *const without = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [] w KQkq - 0 1";
  const struct {
    variant game_variant;
    const char *fen;
    const char *cycle;
    int counts[3];  // after one, two and three rounds
  } cases[] = {
      {variant::standard, orthodox, "e1d1 e8d8 d1e1 d8e8", {0, 1, 2}},
      {variant::standard, orthodox, "g1f3 g8f6 f3g1 f6g8", {1, 2, 3}},
      {variant::berolina, rooks, "h1g1 a8b8 g1h1 b8a8", {0, 1, 2}},
      {variant::spartan, spartan, "h1g1 c8d8 g1h1 d8c8", {0, 1, 2}},
      {variant::spartan, spartan, "b1c3 c8d8 c3b1 d8c8", {1, 2, 3}},
      {variant::seirawan, with_hands, "g1f3 g8f6 f3g1 f6g8", {0, 1, 2}},
      {variant::seirawan, without, "g1f3 g8f6 f3g1 f6g8", {1, 2, 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.fen) + ", " + c.cycle);
    game_t *game = make_game(c.game_variant, c.fen);
    for (int round = 0; round < 3; round++) {
      std::istringstream in(c.cycle);
      for (std::string move; in >> move;) ASSERT_TRUE(input_move(game, move.c_str())) << move;
      EXPECT_EQ(count_repetition(game), c.counts[round]) << "round " << round + 1;
    }
    // The rules draw the game only where the position stood there three times before.
    EXPECT_EQ(computer_play(game, 1).searched, c.counts[2] < 3);
    end_game(game);
  }
}

TEST(Ordering, PickerTakesTheHighestAndKeepsTheEarliestOfEquals) {
  movelist_t list{};
  list.num_moves = 4;
  list.cur_move = 0;
  const move_t a = 1 << 5, b = 2 << 5, c = 3 << 5, d = 4 << 5;
  list.move[0] = a, list.move[1] = b, list.move[2] = c, list.move[3] = d;
  list.score[0] = 1, list.score[1] = 5, list.score[2] = 1, list.score[3] = 5;
  const move_t expected[] = {b, d, c, a};
  for (move_t move : expected) EXPECT_EQ(pick_next_move(list, nullptr), move);
}

TEST(Ordering, QuietMovesWithoutHistoryGoFromTheEdgeToTheCentre) {
  game_t *game = make_game(variant::standard, "4k3/8/8/8/3N4/8/8/N3K3 w - - 0 1");
  movelist_t list;
  generate_moves(list, game->board, WHITE);
  score_moves(game, list, 0, 0);
  for (int n = 0; n < list.num_moves; n++) {
    const int from = get_move_from(list.move[n]);
    if (get_move_piece(list.move[n]) != KNIGHT) continue;
    EXPECT_EQ(list.score[n], -centre_table[from]);
  }
  end_game(game);
}

TEST(Ordering, HistoryStaysWithinItsLimitAndOrdersByItsSign) {
  game_t *game = make_game(variant::standard, "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1");
  const move_t good = encode_normal_move(KNIGHT, WHITE, 1, 18), bad = encode_normal_move(KNIGHT, WHITE, 1, 16);
  game->search.history[WHITE][13][0] = 777;  // a type no piece has is left alone
  for (int n = 0; n < 200; n++) adjust_history_score(game, good, 2000);
  const int32_t saturated = get_move_history(game, good);
  EXPECT_LE(saturated, 16384);
  EXPECT_GT(saturated, 15000);
  adjust_history_score(game, good, -2000);  // a loss counts more the higher the entry stands
  EXPECT_LT(get_move_history(game, good), saturated - 2000);
  adjust_history_score(game, bad, -100000);  // a step past the limit is cut to it
  EXPECT_EQ(get_move_history(game, bad), -16384);
  EXPECT_EQ(game->search.history[WHITE][13][0], 777);

  movelist_t list;
  generate_moves(list, game->board, WHITE);
  score_moves(game, list, 0, 0);
  int good_score = 0, bad_score = 0, plain_score = 0;
  for (int n = 0; n < list.num_moves; n++) {
    if (list.move[n] == good) good_score = list.score[n];
    if (list.move[n] == bad) bad_score = list.score[n];
    if (list.move[n] == encode_normal_move(KNIGHT, WHITE, 1, 11)) plain_score = list.score[n];
  }
  EXPECT_GT(good_score, plain_score);
  EXPECT_LT(bad_score, plain_score);
  end_game(game);
}

TEST(ThinkingOutput, MoveNumbersFollowTheSideToMove) {
  game_t *game = search_game(variant::standard, nullptr);
  const search_result_t first = computer_play(game, 3);
  ASSERT_TRUE(first.searched);
  playmove(game, first.best);
  // White at ply 0: "  2 <score> <time> <nodes>    1. Nf3   ..."
  EXPECT_NE(captured.find("    1. "), std::string::npos) << captured;
  EXPECT_EQ(captured.find("1... "), std::string::npos) << captured;
  captured.clear();
  game->limits.analysing = true;
  ASSERT_TRUE(computer_play(game, 3).searched);  // Black to move after one ply
  EXPECT_NE(captured.find("   1... "), std::string::npos) << captured;
  EXPECT_NE(captured.find(" 2. "), std::string::npos) << captured;
  end_game(game);
}

TEST(ShortMoveText, Forms) {
  game_t *game = make_game(variant::seirawan);
  EXPECT_EQ(short_move_string(*game->board.rules, 0), "(null)");
  EXPECT_EQ(short_move_string(*game->board.rules, encode_normal_move(KNIGHT, WHITE, 6, 21)), "Nf3");
  EXPECT_EQ(short_move_string(*game->board.rules, encode_normal_move(PAWN, WHITE, 12, 28)), " e4");
  EXPECT_EQ(short_move_string(*game->board.rules, encode_capture_promotion_move(PAWN, WHITE, 52, ROOK, 59, QUEEN)),
            "exd8Q");
  EXPECT_EQ(short_move_string(*game->board.rules, encode_castle_move(WHITE, 4, ROOK, 7, 6, 5)), "O-O");
  EXPECT_EQ(
      short_move_string(*game->board.rules, add_gate_drop(encode_normal_move(KNIGHT, WHITE, 6, 21), WARLORD, WHITE, 6)),
      "Nf3/Hg1");
  EXPECT_EQ(short_move_string(*game->board.rules,
                              add_gate_drop(encode_castle_move(WHITE, 4, ROOK, 7, 6, 5), MARSHAL, WHITE, 7)),
            "O-O/Eh1");
  end_game(game);
}

TEST(Announcement, Forms) {
  game_t *game = make_game(variant::seirawan);
  struct {
    move_t move;
    const char *expected;
  } cases[] = {
      {encode_normal_move(PAWN, WHITE, 12, 28), "e2e4 "},
      {encode_promotion_move(PAWN, WHITE, 52, 60, QUEEN), "e7e8q"},
      {encode_castle_move(WHITE, 4, ROOK, 7, 6, 5), "O-O"},
      {encode_castle_move(BLACK, 60, ROOK, 56, 58, 59), "O-O-O"},
      {add_gate_drop(encode_normal_move(KNIGHT, WHITE, 6, 21), WARLORD, WHITE, 6), "g1f3h"},
      {add_gate_drop(encode_castle_move(WHITE, 4, ROOK, 7, 6, 5), WARLORD, WHITE, 4), "e1g1h"},
      {add_gate_drop(encode_castle_move(WHITE, 4, ROOK, 7, 6, 5), WARLORD, WHITE, 7), "h1e1h"},
      {add_gate_drop(encode_castle_move(WHITE, 4, ROOK, 0, 2, 3), MARSHAL, WHITE, 0), "a1e1e"},
  };
  for (const auto &c : cases) EXPECT_EQ(move_announcement(*game->board.rules, c.move), c.expected);
  end_game(game);
  game = make_game(variant::spartan);
  EXPECT_EQ(move_announcement(*game->board.rules, encode_promotion_move(HOPLITE, BLACK, 11, 2, SKING)), "d2c1k");
  end_game(game);
}

TEST(Bench, SameNodeCountEveryRun) {
  ensure_engine_initialised();
  const bench_result_t first = run_bench(4, true);
  const bench_result_t second = run_bench(4, true);
  EXPECT_EQ(first.nodes, second.nodes);
  // The fingerprint of the search at depth 4: every build must reproduce it.
  EXPECT_EQ(first.nodes, BENCH_DEPTH_4_NODES);
}

// The engine's moves are moves of its position, in every game, at a fast control: each
// "go" makes it move for the side to move until the game ends by the rules.
TEST(EngineProcess, PlaysLegalGamesAgainstItself) {
  for (const char *name : {"normal", "spartan", "seirawan", "berolina"}) {
    engine_process_t engine;
    ASSERT_TRUE(engine.running());
    engine.send("xboard");
    engine.send(std::string("variant ") + name);
    engine.send("st 0.02");
    bool over = false;
    int moves = 0;
    for (int ply = 0; ply < 600 && !over; ply++) {
      const size_t from = engine.output.size();
      engine.send("go");
      for (;;) {
        if (engine.output.find("{", from) != std::string::npos) {
          over = true;
          break;
        }
        const size_t at = engine.output.find("\nmove ", from > 0 ? from - 1 : 0);
        if (at != std::string::npos && engine.output.find('\n', at + 1) != std::string::npos) {
          moves++;
          break;
        }
        ASSERT_TRUE(engine.wait_for("\n", 10000, engine.output.size())) << name << " stopped answering";
      }
    }
    EXPECT_TRUE(over) << name << ": no result after " << moves << " moves";
    EXPECT_GT(moves, 0) << name;
    EXPECT_EQ(engine.output.find("Illegal move"), std::string::npos) << name;
    EXPECT_EQ(engine.finish(10000), 0) << name;
  }
}

TEST(EngineProcess, AnswersAMoveAndGoAndAnnouncesResults) {
  struct {
    const char *input, *expected;
  } cases[] = {
      {"xboard\nnew\nst 0.05\ne2e4\n", "\nmove "},
      {"xboard\nnew\nst 0.05\ngo\n", "\nmove "},
      {"xboard\nnew\nsetboard 7k/4P3/8/8/8/8/8/K7 w - - 0 1\nst 0.05\ngo\n", "\nmove e7e8"},
      {"xboard\nnew\nsetboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo\nquit\n", "\n1-0 {White mates}\n"},
      {"xboard\nnew\nsetboard 7K/6q1/6k1/8/8/8/8/8 w - - 0 1\ngo\nquit\n", "\n0-1 {Black mates}\n"},
      {"xboard\nnew\nsetboard 7k/8/6QK/8/8/8/8/8 b - - 0 1\ngo\nquit\n", "\n1/2-1/2 {Stalemate}\n"},
      {"xboard\nnew\nsetboard 7k/8/8/8/8/8/8/R6K w - - 100 80\ngo\nquit\n", "\n1/2-1/2 {Draw by 50 move rule}\n"},
      {"xboard\nnew\nforce\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ngo\nquit\n",
       "\n1/2-1/2 {Draw by repetition rule}\n"},
  };
  for (const auto &c : cases) {
    const process_result_t r = run_engine_until(c.input, c.expected);
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.input << "\n---\n" << r.out;
    EXPECT_EQ(r.out.find("Illegal move"), std::string::npos) << r.out;
  }
}

TEST(EngineProcess, EngineMoveIsAcceptedByASecondEngine) {
  const process_result_t first = run_engine("xboard\nnew\nst 0.05\ne2e4\n");
  const size_t at = first.out.find("\nmove ");
  ASSERT_NE(at, std::string::npos);
  const std::string reply = first.out.substr(at + 6, first.out.find('\n', at + 1) - at - 6);
  const process_result_t second = run_engine("xboard\nnew\nforce\ne2e4\n" + reply + "\nquit\n");
  EXPECT_EQ(second.out.find("Illegal move"), std::string::npos) << reply;
}

}  // namespace
