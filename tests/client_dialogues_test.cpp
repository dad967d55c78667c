// Dialogues as real clients hold them, through the real process: XBoard, cutechess and
// python-chess over xboard, and UCI interfaces and testers. Each case is a fault a client
// met once: a variant that outlived "new", a decided position that named no move,
// "isready" kept waiting, a movetime half spent, a process left running after its input
// ended, an illegal set-up taken, a table size refused that the memory allowed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace {

struct dialogue_t {
  const char *name;
  std::string input;                  // written at once, as an interface writes it
  const char *until;                  // the input stays open until the output holds this
  std::vector<std::string> expected;  // what the output holds, in this order
  std::vector<std::string> absent;    // what it never holds
};

void check(const dialogue_t &d) {
  const process_result_t r = run_engine_until(d.input, d.until);
  EXPECT_EQ(r.status, 0) << d.name;
  size_t at = 0;
  for (const std::string &text : d.expected) {
    const size_t found = r.out.find(text, at);
    EXPECT_NE(found, std::string::npos) << d.name << ": no '" << text << "' in order\n" << r.out;
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string &text : d.absent)
    EXPECT_EQ(r.out.find(text), std::string::npos) << d.name << ": '" << text << "'\n" << r.out;
}

const std::string SPARTAN_START = "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1";
const std::string CHESS_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
const std::string BARE_KINGS_AFTER = "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1";  // Kxd2 leaves bare kings

// "new" is orthodox chess, whatever was played before; a "variant" after it still picks
// the game. In Spartan, e7e5 is no move (hoplites step diagonally).
TEST(ClientDialogues, NewStartsOrthodoxChess) {
  const dialogue_t cases[] = {
      {"a game after a Spartan game",
       "xboard\nprotover 2\nvariant spartan\nnew\nforce\ne2e4\ne7e5\nst 0.2\ngo\n",
       "\nmove ",
       {"\nmove "},
       {"Illegal move", "Error"}},
      {"variant after new",
       "xboard\nvariant spartan\nnew\nvariant spartan\nforce\ne2e4\ne7e5\nping 1\n",
       "pong 1",
       {"Illegal move: e7e5\n", "pong 1\n"},
       {}},
      {"new during analysis keeps analysing, in orthodox chess",
       "xboard\nvariant spartan\npost\nanalyze\nnew\ne2e4\ne7e5\nexit\nping 2\n",
       "pong 2",
       {"pong 2\n"},
       {"Illegal move", "Error"}},
  };
  for (const dialogue_t &d : cases) check(d);
}

// A decided root names its move in every line, and a search to a depth reaches it.
TEST(ClientDialogues, ADecidedPositionNamesItsMove) {
  const dialogue_t cases[] = {
      {"UCI, mate in one",
       "uci\nposition fen " + MATE_IN_ONE + "\ngo depth 8\n",
       "bestmove",
       {"info depth 2 ", " pv a1a8\n", "info depth 8 ", "score mate 1 ", " pv a1a8\n", "bestmove a1a8\n"},
       {" pv\n"}},
      {"UCI, bare kings after the capture",
       "uci\nposition fen " + BARE_KINGS_AFTER + "\ngo depth 8\n",
       "bestmove",
       {"info depth 8 ", "score cp 0 ", " pv e1d2\n", "bestmove e1d2\n"},
       {" pv\n"}},
      {"UCI, a single reply",
       "uci\nposition fen 7k/8/8/8/8/7N/PP6/K6r w - - 0 1\ngo depth 6\n",
       "bestmove",
       {"info depth 6 ", " pv h3g1", "bestmove h3g1"},
       {" pv\n"}},
      {"xboard, mate in one on the clock",
       "xboard\nnew\nforce\nsetboard " + MATE_IN_ONE + "\npost\ngo\n",
       "\nmove ",
       {" 100001 ", "1. Ra8", "move a1a8"},
       {}},
  };
  for (const dialogue_t &d : cases) check(d);
}

// python-chess's analysis with a depth limit: over xboard "analyze" until a line of that
// depth, then "exit" and "ping"; over UCI "go depth N" until the bestmove.
TEST(ClientDialogues, AnalysisToADepthEndsInEveryPosition) {
  const struct {
    std::string fen;
    const char *move_xboard, *move_uci;
  } cases[] = {
      {MATE_IN_ONE, "Ra8", "a1a8"},
      {BARE_KINGS_AFTER, "Kxd2", "e1d2"},
      {"7k/8/8/8/8/7N/PP6/K6r w - - 0 1", "Ng1", "h3g1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", ""},
  };
  const std::regex depth_four("\n  4 +-?\\d+ +\\d+ +\\d+ +1\\. +([^ \n]+)");  // moves are right-aligned
  for (const auto &c : cases) {
    engine_process_t xboard;
    for (const char *line : {"xboard", "protover 2", "new", "force"}) xboard.send(line);
    xboard.send("setboard " + c.fen);
    xboard.send("post");
    xboard.send("analyze");
    ASSERT_TRUE(xboard.wait_for("\n  4 ", 20000)) << c.fen << "\n" << xboard.output;
    xboard.send("exit");
    xboard.send("ping 9");
    EXPECT_TRUE(xboard.wait_for("pong 9\n", 5000)) << c.fen << "\n" << xboard.output;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(xboard.output, line, depth_four)) << c.fen << "\n" << xboard.output;
    if (*c.move_xboard) {
      EXPECT_EQ(line[1], c.move_xboard) << xboard.output;
    }
    EXPECT_EQ(xboard.finish(5000), 0);

    engine_process_t uci;
    uci.send("uci");
    uci.send("position fen " + c.fen);
    uci.send("go depth 4");
    ASSERT_TRUE(uci.wait_for("bestmove ", 20000)) << c.fen << "\n" << uci.output;
    const std::regex info(std::string("info depth 4 [^\n]* pv ") + (*c.move_uci ? c.move_uci : "[a-h][1-8]"));
    EXPECT_TRUE(std::regex_search(uci.output, info)) << c.fen << "\n" << uci.output;
    EXPECT_EQ(uci.finish(5000), 0);
  }
}

// "isready" is answered while the engine searches, at once; the lines before it wait for
// the search and keep their order.
TEST(ClientDialogues, IsreadyIsAnsweredAtOnce) {
  engine_process_t engine;
  engine.send("uci");
  engine.send("go movetime 1000");
  ASSERT_TRUE(engine.wait_for("info depth 2 ", 10000)) << engine.output;
  engine.send("position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1");
  engine.send("isready");
  ASSERT_TRUE(engine.wait_for("readyok\n", 5000)) << engine.output;
  EXPECT_EQ(engine.output.find("bestmove"), std::string::npos) << engine.output;
  engine.send("go depth 3");
  ASSERT_TRUE(engine.wait_for("bestmove h1g2", 10000)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// "go movetime N" spends N, less the Move Overhead, and no more.
TEST(ClientDialogues, MovetimeIsSpent) {
  const struct { int overhead, movetime; } cases[] = {{50, 1000}, {0, 400}};
  for (const auto &c : cases) {
    engine_process_t engine;
    engine.send("uci");
    engine.send("setoption name Move Overhead value " + std::to_string(c.overhead));
    engine.send("isready");
    ASSERT_TRUE(engine.wait_for("readyok\n", 5000));
    const auto start = std::chrono::steady_clock::now();
    engine.send("go movetime " + std::to_string(c.movetime));
    ASSERT_TRUE(engine.wait_for("bestmove ", 10000)) << engine.output;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int budget = c.movetime - c.overhead;
    EXPECT_GE(spent, budget * 9 / 10) << c.movetime;
    EXPECT_LE(spent, c.movetime + 200) << c.movetime;
    EXPECT_EQ(engine.finish(5000), 0);
  }
}

// The end of input is "quit": a search that would go on stops, with the move it has.
TEST(ClientDialogues, EndOfInputEndsTheProcessAtOnce) {
  const struct {
    std::vector<std::string> lines;
    const char *wait, *answer;
  } cases[] = {
      {{"uci", "position startpos", "go depth 60"}, "info depth 3 ", "bestmove "},
      {{"uci", "position startpos", "go mate 2"}, "info depth 3 ", "bestmove "},
      {{"uci", "position startpos", "go nodes 4000000000"}, "info depth 3 ", "bestmove "},
      {{"uci", "position startpos", "go wtime 3600000 btime 3600000"}, "info depth 3 ", "bestmove "},
      {{"xboard", "new", "post", "st 1000", "go"}, "\n  4 ", "\nmove "},
      {{"xboard", "new", "post", "level 0 60 0", "go"}, "\n  4 ", "\nmove "},
      {{"xboard", "new", "post", "force", "analyze"}, "\n  4 ", nullptr},
  };
  for (const auto &c : cases) {
    engine_process_t engine;
    for (const std::string &line : c.lines) engine.send(line);
    ASSERT_TRUE(engine.wait_for(c.wait, 20000)) << c.lines.back() << "\n" << engine.output;
    const size_t before = engine.output.size();
    EXPECT_EQ(engine.finish(3000), 0) << c.lines.back();
    if (c.answer) {
      EXPECT_NE(engine.output.find(c.answer, before > 0 ? before - 1 : 0), std::string::npos) << engine.output;
    }
  }
}

// "quit" while the engine thinks ends the session after the lines that came before it:
// none of them is lost, and no move is made.
TEST(ClientDialogues, QuitWhileThinkingAnswersTheLinesBeforeIt) {
  engine_process_t engine;
  for (const char *line : {"xboard", "new", "post", "level 0 60 0", "go"}) engine.send(line);
  ASSERT_TRUE(engine.wait_for("\n  4 ", 20000)) << engine.output;
  engine.send("ping 7");
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
  EXPECT_NE(engine.output.find("pong 7\n"), std::string::npos) << engine.output;
  EXPECT_EQ(engine.output.find("\nmove "), std::string::npos) << engine.output;
}

// A set-up the game cannot have is refused in the protocol's words, and the game stays
// as it was: the same checks over xboard as over UCI.
TEST(ClientDialogues, IllegalSetUpsAreRefused) {
  char path[] = "/tmp/tolvaren-fen-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path) << CHESS_START << "\n";
  const std::string spartan = "xboard\nprotover 2\nvariant spartan\n";
  const std::string refusal = "tellusererror Illegal position\n";
  const dialogue_t cases[] = {
      {"setboard of the orthodox start in Spartan",
       spartan + "setboard " + CHESS_START + "\nperft 2\n",
       "perft 2 ",
       {refusal, "perft 2 640 "},
       {}},
      {"setboard of an empty board in Spartan",
       spartan + "setboard 8/8/8/8/8/8/8/8 w - - 0 1\nperft 2\n",
       "perft 2 ",
       {refusal, "perft 2 640 "},
       {}},
      {"edit to an empty board in Spartan",
       spartan + "edit\n#\n.\nperft 2\n",
       "perft 2 ",
       {refusal, "perft 2 640 "},
       {}},
      {"readfen of the orthodox start in Spartan",
       spartan + "readfen " + path + "\nperft 2\n",
       "perft 2 ",
       {refusal, "perft 2 640 "},
       {}},
      {"the side not to move in check",
       "xboard\nnew\nsetboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\nperft 1\n",
       "perft 1 ",
       {refusal, "perft 1 20 "},
       {}},
      {"a pawn on the first rank",
       "xboard\nnew\nsetboard 4k3/8/8/8/8/8/8/P3K3 w - - 0 1\nperft 1\n",
       "perft 1 ",
       {refusal, "perft 1 20 "},
       {}},
      {"a legal set-up is taken",
       spartan + "setboard " + SPARTAN_START +
           "\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n"
           "variant normal\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nperft 1\n",
       "perft 1 ",
       {"perft 1 6 "},
       {"tellusererror"}},
      {"UCI, the orthodox start in Spartan",
       "uci\nsetoption name UCI_Variant value spartan\nposition fen " + CHESS_START + "\ngo depth 1\n",
       "bestmove",
       {"info string bad FEN", "the position stays as it was", "bestmove "},
       {}},
  };
  for (const dialogue_t &d : cases) check(d);
  remove(path);
}

// The table takes the size asked for when the memory is there; otherwise the engine says
// so and keeps the table it had.
TEST(ClientDialogues, TableSizesTheMemoryAllows) {
  const dialogue_t cases[] = {
      {"UCI, 2048 MB",
       "uci\nsetoption name Hash value 2048\nisready\ngo depth 5\n",
       "bestmove",
       {"readyok\n", "bestmove "},
       {"info string"}},
      {"xboard, 2048 MB", "xboard\nmemory 2048\nnew\nmemory 2048\nping 1\n", "pong 1", {"pong 1\n"}, {"telluser"}},
  };
  for (const dialogue_t &d : cases) check(d);

  // More than this machine has free (skipped on a machine that has it).
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  unsigned long long available_kb = 0;
  while (std::getline(meminfo, line))
    if (sscanf(line.c_str(), "MemAvailable: %llu kB", &available_kb) == 1) break;
  if (available_kb == 0 || available_kb / 1024 >= 65536) GTEST_SKIP() << "the machine has 64 GB free";
  const dialogue_t too_big[] = {
      {"UCI, 65536 MB",
       "uci\nsetoption name Hash value 65536\nisready\ngo depth 5\n",
       "bestmove",
       {"info string Hash 65536 MB: only ", " of memory is free; the table stays at 24 MB\n", "readyok\n", "bestmove "},
       {}},
      {"xboard, 65536 MB",
       "xboard\nnew\nmemory 65536\nping 1\n",
       "pong 1",
       {"telluser Memory 65536 MB: only ", "the transposition table stays as it was\n", "pong 1\n"},
       {}},
  };
  for (const dialogue_t &d : too_big) check(d);
}

}  // namespace
