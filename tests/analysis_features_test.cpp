// What analysis interfaces expect, through the real process: several lines per depth
// (python-chess's analyse with multipv), and progress while an iteration runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interface/interface.h"
#include "search/search.h"
#include "support.h"

namespace {

struct info_line_t {
  int depth, multipv;
  std::string score, first;
};

// The "info … multipv K score … pv M …" lines of the output, in order.
std::vector<info_line_t> pv_lines(const std::string &out) {
  static const std::regex pattern(R"(^info depth (\d+) .*multipv (\d+) score (\S+ -?\d+) .* pv (\S+))");
  std::vector<info_line_t> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, pattern)) lines.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3], m[4]});
  }
  return lines;
}

// python-chess's analyse(board, Limit(depth=8), multipv=3) in each game: every depth
// gives lines 1, 2 and 3 in order, each with another first move, and bestmove is line
// 1's move at the last depth. A position with fewer moves than lines gives them all.
TEST(MultiPV, ThreeLinesPerDepthInEveryGame) {
  const struct {
    const char *variant, *position;
    int lines;
  } cases[] = {
      {"chess", "startpos moves e2e4", 3},
      {"spartan", "startpos", 3},
      {"seirawan", "startpos moves e2e4", 3},
      {"berolina", "startpos", 3},
      {"chess", "fen 7k/8/8/8/8/7N/PP6/K6r w - - 0 1", 1},  // a single reply
      {"chess", "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " " + c.position);
    const std::string input = std::string("uci\nsetoption name UCI_Variant value ") + c.variant +
                              "\nsetoption name MultiPV value 3\nisready\nucinewgame\nposition " + c.position +
                              "\ngo depth 8\n";
    const process_result_t r = run_engine_until(input, "bestmove");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("info string"), std::string::npos) << r.out;
    const std::vector<info_line_t> lines = pv_lines(r.out);
    ASSERT_FALSE(lines.empty()) << r.out;
    std::map<int, std::vector<info_line_t>> by_depth;
    for (const info_line_t &line : lines) by_depth[line.depth].push_back(line);
    EXPECT_EQ(by_depth.rbegin()->first, 8);
    for (const auto &[depth, group] : by_depth) {
      ASSERT_EQ(int(group.size()), c.lines) << "depth " << depth << "\n" << r.out;
      std::set<std::string> firsts;
      for (int k = 0; k < c.lines; k++) {
        EXPECT_EQ(group[size_t(k)].multipv, k + 1);
        firsts.insert(group[size_t(k)].first);
      }
      EXPECT_EQ(int(firsts.size()), c.lines) << "depth " << depth;
    }
    EXPECT_NE(r.out.find("bestmove " + by_depth.rbegin()->second[0].first), std::string::npos) << r.out;
  }
}

// The option's bounds, and one line again after several.
TEST(MultiPV, OptionBoundsAndBackToOne) {
  const process_result_t r = run_engine_until(
      "uci\nsetoption name MultiPV value 0\nsetoption name MultiPV value 257\nsetoption name MultiPV value 2\n"
      "position startpos\ngo depth 3\n",
      "bestmove");
  EXPECT_NE(r.out.find("option name MultiPV type spin default 1 min 1 max 256\n"), std::string::npos);
  EXPECT_NE(r.out.find("info string option MultiPV takes a number from 1 to 256, not '0'"), std::string::npos);
  EXPECT_NE(r.out.find("info string option MultiPV takes a number from 1 to 256, not '257'"), std::string::npos);
  EXPECT_NE(r.out.find(" multipv 2 "), std::string::npos) << r.out;

  const process_result_t one = run_engine_until(
      "uci\nsetoption name MultiPV value 4\nsetoption name MultiPV value 1\nposition startpos\ngo depth 4\n",
      "bestmove");
  EXPECT_EQ(one.out.find(" multipv 2 "), std::string::npos) << one.out;
  EXPECT_NE(one.out.find(" multipv 1 "), std::string::npos) << one.out;
}

// xboard: the option in the handshake, "option MultiPV=N" read back, and N thinking lines
// per depth with different first moves; bad values are refused and change nothing.
TEST(MultiPV, XboardOption) {
  const process_result_t r = run_engine_until(
      "xboard\nprotover 2\nnew\noption MultiPV=2\noption MultiPV=0\noption MultiPV=x\noption Threat=1\n"
      "post\nst 30\nsd 5\ngo\n",
      "\nmove ");
  EXPECT_NE(r.out.find("feature option=\"MultiPV -spin 1 1 256\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error (MultiPV takes 1 to 256): 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error (MultiPV takes 1 to 256): x\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error (unknown option): Threat\n"), std::string::npos) << r.out;
  static const std::regex thinking(R"(\n\s*(\d+)\s+-?\d+\s+\d+\s+\d+\s+1\.\s+(\S+))");
  std::map<int, std::vector<std::string>> firsts;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), thinking); it != std::sregex_iterator(); ++it)
    firsts[std::stoi((*it)[1])].push_back((*it)[2]);
  ASSERT_EQ(firsts.size(), 5u) << r.out;  // depths 1 to 5
  for (const auto &[depth, moves] : firsts) {
    ASSERT_EQ(moves.size(), 2u) << "depth " << depth << "\n" << r.out;
    EXPECT_NE(moves[0], moves[1]) << "depth " << depth;
  }
}

// A search that runs over a second tells which root move it takes up and, about once a
// second, its counts.
TEST(Progress, RootMovesAndCountsDuringALongIteration) {
  const process_result_t r = run_engine_until("uci\nposition startpos\ngo movetime 2600\n", "bestmove");
  static const std::regex currmove(R"(\ninfo depth \d+ currmove [a-h][1-8][a-h][1-8] currmovenumber \d+\n)");
  static const std::regex counts(R"(\ninfo depth \d+ nodes \d+ nps \d+ hashfull \d+ time (\d+)\n)");
  EXPECT_TRUE(std::regex_search(r.out, currmove)) << r.out;
  std::vector<int> times;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), counts); it != std::sregex_iterator(); ++it)
    times.push_back(std::stoi((*it)[1]));
  ASSERT_GE(times.size(), 1u) << r.out;
  EXPECT_GE(times[0], 1000) << "not in the first second";
}

// The bench as distributed testers run it: "tolvaren bench [depth]" prints the summary,
// ending with "N nodes N nps", and exits with 0; a bad depth is an error. The UCI
// command gives the same count.
TEST(Bench, FromTheCommandLineAndOverUci) {
  const auto command = [](const std::string &arguments, int &status) {
    std::string out;
    FILE *pipe = popen((std::string("'") + TOLVAREN_BINARY + "' " + arguments + " 2>&1 </dev/null").c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = pipe ? pclose(pipe) : -1;
    return out;
  };
  int status = -1;
  const std::string out = command("bench", status);
  EXPECT_EQ(status, 0);
  static const std::regex last(R"((?:^|\n)(\d+) nodes \d+ nps\n$)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, last)) << out;
  const std::string nodes = m[1];
  EXPECT_NE(out.find("bench " + nodes + " nodes "), std::string::npos) << out;

  const std::string shallow = command("bench 3", status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::regex_search(shallow, last)) << shallow;
  EXPECT_EQ(shallow.find(nodes + " nodes"), std::string::npos) << "the depth is taken";
  for (const char *bad : {"bench 0", "bench x", "bench 61"}) {
    const std::string refused = command(bad, status);
    EXPECT_NE(status, 0) << bad;
    EXPECT_NE(refused.find("Error"), std::string::npos) << bad << ": " << refused;
  }

  const process_result_t uci = run_engine_until("uci\nbench\nbench 99\nisready\n", "readyok");
  EXPECT_NE(uci.out.find("\n" + nodes + " nodes "), std::string::npos) << uci.out;
  EXPECT_NE(uci.out.find("info string bench takes a depth from 1 to 60"), std::string::npos) << uci.out;
}

// "go perft N" in UCI counts what "perft N" counts in every game, by first move.
TEST(Perft, GoPerftInEveryGame) {
  for (const char *game : {"chess", "spartan", "seirawan", "berolina"}) {
    const std::string xboard_name = std::string(game) == "chess" ? "normal" : game;
    const process_result_t reference =
        run_engine_until("xboard\nnew\nvariant " + xboard_name + "\nperft 3\nping 1\n", "pong 1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(reference.out, m, std::regex(R"(perft 3 (\d+) )"))) << reference.out;
    const process_result_t r = run_engine_until(
        std::string("uci\nsetoption name UCI_Variant value ") + game + "\nposition startpos\ngo perft 3\n",
        "Nodes searched");
    EXPECT_NE(r.out.find("\nNodes searched: " + std::string(m[1]) + "\n"), std::string::npos) << game << r.out;
    EXPECT_EQ(r.out.find("bestmove"), std::string::npos) << game;
    uint64_t sum = 0;
    static const std::regex by_move(R"(\n[a-z@0-9]+: (\d+))");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), by_move); it != std::sregex_iterator(); ++it)
      sum += std::stoull((*it)[1]);
    EXPECT_EQ(std::to_string(sum), std::string(m[1])) << game;
  }
  const process_result_t bad = run_engine_until("uci\ngo perft 0\ngo perft\nisready\n", "readyok");
  EXPECT_NE(bad.out.find("info string go perft needs a depth from 1 to 64"), std::string::npos) << bad.out;
}

// The thinking lines' first moves, by depth: "  D  SCORE TIME NODES 1. MOVE ..." (or
// "1... MOVE" with Black to move).
std::map<int, std::vector<std::string>> thinking_firsts(const std::string &out) {
  static const std::regex thinking(R"(\n\s*(\d+)\s+-?\d+\s+\d+\s+\d+\s+1\.(?:\.\.)?\s+(\S+))");
  std::map<int, std::vector<std::string>> firsts;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), thinking); it != std::sregex_iterator(); ++it)
    firsts[std::stoi((*it)[1])].push_back((*it)[2]);
  return firsts;
}

// python-chess's xboard analyse(board, limit, root_moves=[M]) in each game: after the
// position, "exclude all", "include M", "post", "analyze"; every line then starts with M.
// "." while it runs answers the status line with one root move, and "exit" ends it.
TEST(Exclusion, RootMovesOfPythonChessInEveryGame) {
  const struct {
    const char *variant, *move, *shown;
  } cases[] = {
      {"normal", "a2a3", "a3"},
      {"spartan", "a2a3", "a3"},
      {"seirawan", "a2a3", "a3"},
      {"berolina", "a2b3", "b3"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.variant);
    engine_process_t engine;
    for (const std::string line : {"xboard", "protover 2", "new", "force"}) engine.send(line);
    if (std::string(c.variant) != "normal") engine.send(std::string("variant ") + c.variant);
    engine.send("exclude all");
    engine.send(std::string("include ") + c.move);
    engine.send("post");
    engine.send("analyze");
    ASSERT_TRUE(engine.wait_for("\n  6 ", 20000)) << engine.output;
    const size_t from = engine.output.size();
    engine.send(".");
    ASSERT_TRUE(engine.wait_for("stat01:", 5000, from)) << engine.output;
    engine.send("exit");
    engine.send("ping 1");
    ASSERT_TRUE(engine.wait_for("pong 1", 5000)) << engine.output;
    EXPECT_EQ(engine.finish(5000), 0);
    EXPECT_NE(engine.output.find("exclude=1"), std::string::npos);
    EXPECT_EQ(engine.output.find("Error"), std::string::npos) << engine.output;
    const std::map<int, std::vector<std::string>> firsts = thinking_firsts(engine.output);
    ASSERT_GE(firsts.size(), 5u) << engine.output;
    for (const auto &[depth, moves] : firsts)
      for (const std::string &move : moves) EXPECT_EQ(move, c.shown) << "depth " << depth;
    static const std::regex status(R"(\nstat01: \d+ \d+ \d+ 0 1 (\S+)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(engine.output, m, status)) << engine.output;
    EXPECT_EQ(m[1], c.shown);
  }
}

// What exclusions keep and drop: several moves left out, one brought back, a bad move
// refused; a new position brings every move back; with every move left out the analysis
// has nothing to say, and "include all" starts it again.
TEST(Exclusion, KeptForThePositionOnly) {
  const process_result_t r = run_engine_until(
      "xboard\nprotover 2\nnew\nforce\noption MultiPV=30\nexclude e2e4\nexclude d2d4\nexclude g1f3\n"
      "include g1f3\nexclude e2e5\nexclude all\nping 1\nanalyze\nping 2\ninclude all\nexclude e2e4\n"
      "exclude d2d4\nsd 3\nping 3\n",
      "\n  3 ", 18);
  EXPECT_NE(r.out.find("Error (not a legal move here): e2e5\n"), std::string::npos) << r.out;
  const size_t idle = r.out.find("pong 2");
  ASSERT_NE(idle, std::string::npos) << r.out;
  EXPECT_TRUE(thinking_firsts(r.out.substr(r.out.find("pong 1"), idle - r.out.find("pong 1"))).empty())
      << "every move excluded: no analysis\n"
      << r.out;
  const std::map<int, std::vector<std::string>> firsts = thinking_firsts(r.out.substr(idle));
  ASSERT_TRUE(firsts.count(2)) << r.out;
  const std::vector<std::string> &lines = firsts.at(2);
  EXPECT_EQ(lines.size(), 18u) << r.out;  // 20 moves, two excluded
  for (const std::string &move : lines) {
    EXPECT_NE(move, "e4");
    EXPECT_NE(move, "d4");
  }

  // Another position: every move is back.
  const process_result_t moved =
      run_engine_until("xboard\nprotover 2\nnew\nforce\nexclude all\ne2e4\nundo\npost\nanalyze\n", "\n  4 ");
  EXPECT_FALSE(thinking_firsts(moved.out).empty()) << moved.out;
}

// The strength options in both handshakes, read back in both protocols; a weak level
// plays legal moves at once, within a shallow depth.
TEST(Strength, OptionsInBothProtocols) {
  const process_result_t uci = run_engine_until(
      "uci\nsetoption name Skill Level value 21\nsetoption name UCI_Elo value 719\n"
      "setoption name UCI_LimitStrength value maybe\nsetoption name Skill Level value 2\n"
      "position startpos moves e2e4\ngo wtime 60000 btime 60000\n",
      "bestmove");
  for (const char *line :
       {"option name Skill Level type spin default 20 min 0 max 20\n",
        "option name UCI_LimitStrength type check default false\n", "option name UCI_Elo type spin default ",
        "info string option Skill Level takes a number from 0 to 20, not '21'",
        "info string option UCI_Elo takes a number from ", "info string option UCI_LimitStrength takes true or false"})
    EXPECT_NE(uci.out.find(line), std::string::npos) << line << "\n" << uci.out;
  static const std::regex depth(R"(\ninfo depth (\d+) .* pv )");
  int deepest = 0;
  for (auto it = std::sregex_iterator(uci.out.begin(), uci.out.end(), depth); it != std::sregex_iterator(); ++it)
    deepest = std::max(deepest, std::stoi((*it)[1]));
  EXPECT_GE(deepest, 1) << uci.out;
  EXPECT_LE(deepest, 4) << "level 2 searches three iterations at most\n" << uci.out;

  const process_result_t xboard = run_engine_until(
      "xboard\nprotover 2\nnew\noption UCI_LimitStrength=1\noption UCI_Elo=700\noption UCI_Elo=720\n"
      "option Skill Level=x\noption Hash=8\npost\nlevel 0 1 0\ngo\n",
      "\nmove ");
  for (const char *line : {"feature option=\"Hash -spin ", "feature option=\"Skill Level -spin 20 0 20\"\n",
                           "feature option=\"UCI_LimitStrength -check 0\"\n", "feature option=\"UCI_Elo -spin ",
                           "Error (UCI_Elo takes ", "Error (Skill Level takes 0 to 20): x\n"})
    EXPECT_NE(xboard.out.find(line), std::string::npos) << line << "\n" << xboard.out;
  const std::map<int, std::vector<std::string>> firsts = thinking_firsts(xboard.out);
  ASSERT_FALSE(firsts.empty()) << xboard.out;
  EXPECT_EQ(firsts.rbegin()->first, 2) << "the lowest rating plays level 0: one iteration\n" << xboard.out;
}

// Every option together, in each game and both protocols: a limited strength with two
// lines and the chances shown plays a move and reports both lines.
TEST(Strength, EveryOptionInEveryGame) {
  for (const char *game : {"chess", "spartan", "seirawan", "berolina"}) {
    SCOPED_TRACE(game);
    const process_result_t uci = run_engine_until(
        std::string("uci\nsetoption name UCI_Variant value ") + game +
            "\nsetoption name Hash value 8\nsetoption name UCI_LimitStrength value true\n"
            "setoption name UCI_Elo value 1300\nsetoption name MultiPV value 2\nsetoption name UCI_ShowWDL value true\n"
            "position startpos\ngo wtime 30000 btime 30000\n",
        "bestmove");
    EXPECT_EQ(uci.out.find("info string"), std::string::npos) << uci.out;
    EXPECT_NE(uci.out.find(" multipv 2 score "), std::string::npos) << uci.out;
    EXPECT_TRUE(std::regex_search(uci.out, std::regex(R"(score cp -?\d+ wdl \d+ \d+ \d+ )"))) << uci.out;
    EXPECT_TRUE(std::regex_search(uci.out, std::regex(R"(\nbestmove [a-h][1-8][a-h][1-8])"))) << uci.out;

    const std::string variant = std::string(game) == "chess" ? "" : std::string("variant ") + game + "\n";
    const process_result_t xboard =
        run_engine_until("xboard\nprotover 2\nnew\n" + variant +
                             "option Hash=8\noption Skill Level=3\noption MultiPV=2\npost\nlevel 0 1 0\ngo\n",
                         "\nmove ");
    EXPECT_EQ(xboard.out.find("Error"), std::string::npos) << xboard.out;
    const std::map<int, std::vector<std::string>> firsts = thinking_firsts(xboard.out);
    ASSERT_FALSE(firsts.empty()) << xboard.out;
    EXPECT_EQ(firsts.begin()->second.size(), 2u) << xboard.out;
  }
}

// The rating scale: the lowest rating plays level 0, the highest full strength, and a
// higher rating never plays lower; a rating between two levels plays the upper one by
// the chance of its fraction. Without the limit the skill level holds.
TEST(Strength, EloScale) {
  EXPECT_EQ(skill_for_elo(MIN_PLAYING_ELO), 0);
  EXPECT_EQ(skill_for_elo(MIN_PLAYING_ELO - 500), 0);
  EXPECT_EQ(skill_for_elo(MAX_PLAYING_ELO), 100 * MAX_SKILL_LEVEL);
  for (int elo = MIN_PLAYING_ELO; elo < MAX_PLAYING_ELO; elo += 10)
    EXPECT_LE(skill_for_elo(elo), skill_for_elo(elo + 10)) << elo;

  search_limits_t limits;
  strength_t strength;
  strength.skill_level = 7;
  strength.elo = MAX_PLAYING_ELO;
  apply_strength(limits, strength);
  EXPECT_EQ(limits.skill_level, 7);
  EXPECT_EQ(limits.skill_fraction, 0);
  strength.limited = true;
  apply_strength(limits, strength);
  EXPECT_EQ(limits.skill_level, MAX_SKILL_LEVEL);
  EXPECT_EQ(limits.skill_fraction, 0);
  strength.elo = (MIN_PLAYING_ELO + MAX_PLAYING_ELO) / 2;
  apply_strength(limits, strength);
  EXPECT_EQ(100 * limits.skill_level + limits.skill_fraction, skill_for_elo(strength.elo));
  EXPECT_LT(limits.skill_level, MAX_SKILL_LEVEL);
}

// The model: chances per mille that sum to 1000, rise with the score, mirror between the
// sides, and are sure for a mate.
TEST(Wdl, Model) {
  int last_win = -1;
  for (int score = -1500; score <= 1500; score += 50) {
    const wdl_t wdl = win_draw_loss(score, 14);
    EXPECT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << score;
    EXPECT_GE(wdl.draw, 0) << score;
    EXPECT_GE(wdl.win, last_win) << score;
    last_win = wdl.win;
    const wdl_t mirrored = win_draw_loss(-score, 14);
    EXPECT_EQ(wdl.win, mirrored.loss) << score;
  }
  EXPECT_GT(win_draw_loss(1000, 14).win, 900);
  EXPECT_GT(win_draw_loss(0, 14).draw, 0);
  EXPECT_GT(win_draw_loss(400, 2).win, win_draw_loss(400, 14).win) << "a clear edge counts more in the endgame";
  EXPECT_EQ(win_draw_loss(MATE_SCORE - 5, 14).win, 1000);
  EXPECT_EQ(win_draw_loss(-MATE_SCORE + 4, 0).loss, 1000);
}

// UCI_ShowWDL: off by default; on, every scored info line has "wdl W D L" after its score.
TEST(Wdl, ShownOnlyWhenAsked) {
  const process_result_t off = run_engine_until("uci\nposition startpos\ngo depth 4\n", "bestmove");
  EXPECT_NE(off.out.find("option name UCI_ShowWDL type check default false\n"), std::string::npos);
  EXPECT_EQ(off.out.find(" wdl "), std::string::npos) << off.out;
  const process_result_t on = run_engine_until(
      "uci\nsetoption name UCI_ShowWDL value true\nsetoption name MultiPV value 2\nposition fen "
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo depth 4\n",
      "bestmove");
  static const std::regex scored(R"(\ninfo depth \d+ .*score (?:cp|mate) -?\d+ (wdl (\d+) (\d+) (\d+) )?nodes)");
  int lines = 0;
  for (auto it = std::sregex_iterator(on.out.begin(), on.out.end(), scored); it != std::sregex_iterator(); ++it) {
    ASSERT_TRUE((*it)[1].matched) << (*it)[0];
    EXPECT_EQ(std::stoi((*it)[2]) + std::stoi((*it)[3]) + std::stoi((*it)[4]), 1000) << (*it)[0];
    lines++;
  }
  EXPECT_GE(lines, 4) << on.out;
  EXPECT_NE(on.out.find("score mate 1 wdl 1000 0 0 "), std::string::npos) << on.out;
}

}  // namespace
