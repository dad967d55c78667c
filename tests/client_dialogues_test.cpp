// Dialogues as real clients hold them, through the real process: XBoard, cutechess and
// python-chess over xboard, and UCI interfaces and testers. Each case is a fault a client
// met once: a variant that outlived "new", a decided position that named no move,
// "isready" kept waiting, a movetime half spent, a process left running after its input
// ended, an illegal set-up taken, a table size refused that the memory allowed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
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

// The second round of faults clients met, a row each, through the live process: what was
// sent step by step (each step waits for a text of the output after the last step's),
// what the output then holds in order, what it never holds after the first step's answer,
// and whether the dialogue ends the process itself (its input left open) or by closing it.
struct step_t {
  std::string send;  // lines, without the last line end
  std::string wait;  // none: no wait
};
struct client_fault_t {
  const char *fault;
  std::vector<step_t> steps;
  std::vector<std::string> expected;
  std::vector<std::string> absent;
  bool ends_itself = false;
  void (*also)(const std::string &out) = nullptr;  // checks the table cannot say
};

// The thinking lines (xboard) of the output: each line's words.
std::vector<std::vector<std::string>> thinking_lines(const std::string &out) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream text(out);
  static const std::regex thinking(R"(^ *\d+ +-?\d+ +\d+ +\d+ .*)");
  for (std::string line; std::getline(text, line);) {
    if (!std::regex_match(line, thinking)) continue;
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  }
  return lines;
}

// The moves python-chess reads from a thinking line's PV: past the four numbers it skips
// the words that are digits with dots ("1.", "1...") and stops at the first word that is
// no move, such as "...".
int python_chess_pv_length(const std::vector<std::string> &words) {
  int moves = 0;
  for (size_t n = 4; n < words.size(); n++) {
    const size_t last = words[n].find_last_not_of('.');
    if (last == std::string::npos) break;  // "..." is no move
    if (words[n].substr(0, last + 1).find_first_not_of("0123456789") == std::string::npos) continue;
    moves++;
  }
  return moves;
}

// The UCI "info depth" lines of the output, from `from` on: depth, nodes and PV length.
struct uci_info_t {
  int depth;
  long long nodes;
  size_t pv;
  std::string score;  // "cp 35", "mate 3", ...
};
std::vector<uci_info_t> uci_infos(const std::string &out, size_t from = 0) {
  std::vector<uci_info_t> infos;
  static const std::regex info(
      R"(info depth (\d+) [^\n]*?score (cp -?\d+|mate -?\d+)[^\n]*? nodes (\d+) [^\n]*? pv((?: \S+)+))");
  const std::string text = out.substr(from);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), info); it != std::sregex_iterator(); ++it) {
    const std::string pv = (*it)[4];
    infos.push_back(
        {std::stoi((*it)[1]), std::stoll((*it)[3]), size_t(std::count(pv.begin(), pv.end(), ' ')), (*it)[2]});
  }
  return infos;
}

const std::string MATE_IN_THREE = "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
const std::string QUEEN_HANGS = "6k1/5ppp/8/8/8/8/q7/R5K1 w - - 0 1";
const std::string STALEMATE = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// One row of the table below, through its own process.
void hold_fault_dialogue(const client_fault_t &c) {
  engine_process_t engine;
  size_t mark = 0, first_answer = 0;
  for (size_t k = 0; k < c.steps.size(); k++) {
    if (!c.steps[k].send.empty()) engine.send(c.steps[k].send);
    if (!c.steps[k].wait.empty()) {
      ASSERT_TRUE(engine.wait_for(c.steps[k].wait, 30000, mark)) << engine.output;
      mark = engine.output.find(c.steps[k].wait, mark) + c.steps[k].wait.size();
    }
    if (k == 0) first_answer = mark;
  }
  EXPECT_EQ(engine.finish(c.ends_itself ? 3000 : 5000, !c.ends_itself), 0) << engine.output;
  const std::string &out = engine.output;
  size_t at = 0;
  for (const std::string &text : c.expected) {
    const size_t found = out.find(text, at);
    EXPECT_NE(found, std::string::npos) << "no '" << text << "' in order\n" << out;
    if (found != std::string::npos) at = found + text.size();
  }
  for (const std::string &text : c.absent)
    EXPECT_EQ(out.find(text, first_answer), std::string::npos) << "'" << text << "'\n" << out;
  if (c.also) c.also(out);
}

TEST(ClientDialogues, FaultsClientsMetInTheSecondRound) {
  const client_fault_t cases[] = {
      {"xboard sends '.' every two seconds in analysis: the analysis goes on",
       {{"xboard\nprotover 2\nnew\npost\nanalyze", "\n 10 "},
        {".", "stat01: "},
        {".", "stat01: "},
        {"exit\nping 5", "pong 5"}},
       {"stat01: ", "stat01: ", "pong 5\n"},
       {"\n  1 ", "\n  2 ", "\n  3 "}},
      {"UCI, 40 ms on the clock: a searched move, not the first generated",
       {{"uci\nposition fen " + QUEEN_HANGS + "\ngo wtime 40 btime 40", "bestmove "}},
       {"info depth 1 ", "bestmove a1a2"},
       {}},
      {"xboard, 20 ms on the clock",
       {{"xboard\nprotover 2\nnew\nforce\nsetboard " + QUEEN_HANGS + "\ntime 2\notim 2\ngo", "\nmove "}},
       {"move a1a2"},
       {}},
      {"the end of input with a second search queued: no second search",
       {{"uci\ngo movetime 300\ngo infinite", ""}},
       {"info depth 1 ", "bestmove "},
       {}},
      {"quit queued behind a second go ends the process",
       {{"uci\ngo depth 40\ngo infinite\nquit", ""}},
       {"bestmove "},
       {},
       true},
      {"python-chess's xboard analysis of a checkmate to depth 5",
       {{"xboard\nprotover 2\nnew\nforce\nsetboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\npost\nanalyze", "\n  5 "},
        {"exit\nping 4", "pong 4"}},
       {"\n  1 -100000 ", "\n  5 -100000 ", "pong 4\n"},
       {}},
      {"python-chess's xboard analysis of a stalemate to depth 5",
       {{"xboard\nprotover 2\nnew\nforce\nsetboard " + STALEMATE + "\npost\nanalyze", "\n  5 "},
        {"exit\nping 4", "pong 4"}},
       {"\n  1    0 ", "\n  5    0 ", "pong 4\n"},
       {}},
      {"python-chess analyses a mate in three twice to depth 16: full lines, searched again",
       {{"uci\nposition fen " + MATE_IN_THREE + "\ngo depth 16", "bestmove "},
        {"position fen " + MATE_IN_THREE + "\ngo depth 16", "bestmove "}},
       {"score mate 3 ", "bestmove f8c5", "score mate 3 ", "bestmove f8c5"},
       {},
       false,
       [](const std::string &out) {
         const size_t second = out.find("bestmove ") + 1;
         for (const size_t from : {size_t(0), second}) {
           const std::vector<uci_info_t> infos = uci_infos(out, from);
           ASSERT_FALSE(infos.empty()) << out;
           // From depth 7 every line that has found the mate shows all of it; the last ones
           // have found it.
           for (const uci_info_t &info : infos) {
             if (info.depth >= 7 && info.score == "mate 3") {
               EXPECT_EQ(info.pv, 5u) << "depth " << info.depth << "\n" << out;
             }
             if (info.depth >= 14) {
               EXPECT_EQ(info.score, "mate 3") << "depth " << info.depth << "\n" << out;
             }
           }
         }
         // The second analysis searches: not a few dozen nodes from the table.
         const std::vector<uci_info_t> again = uci_infos(out, second);
         bool deep = false;
         for (const uci_info_t &info : again)
           if (info.depth == 16) deep = info.nodes > 300;
         EXPECT_TRUE(deep) << out.substr(second);
       }},
      {"UCI, every iteration of the start position has a line of its own depth",
       {{"uci\ngo depth 8", "bestmove "}},
       {"info depth 8 "},
       {},
       false,
       [](const std::string &out) {
         for (const uci_info_t &info : uci_infos(out)) EXPECT_GE(info.pv, size_t(info.depth)) << out;
       }},
      {"UCI go depth 1 gets its line", {{"uci\ngo depth 1", "bestmove "}}, {"info depth 1 ", " pv ", "bestmove "}, {}},
      {"xboard thinking lines with Black to move, as python-chess reads them",
       {{"xboard\nprotover 2\nnew\nforce\ne2e4\npost\nsd 4\ngo", "\nmove "}},
       {"    1... ", "\nmove "},
       {"1. ..."},
       false,
       [](const std::string &out) {
         const auto lines = thinking_lines(out);
         ASSERT_FALSE(lines.empty()) << out;
         for (const auto &words : lines) EXPECT_GE(python_chess_pv_length(words), 1) << out;
       }},
      {"new keeps the time control: a minute for the game thinks more than a moment",
       {{"xboard\nprotover 2\nnew\nlevel 0 1 0\nnew\npost\ne2e4", "\nmove "}},
       {"\nmove "},
       {},
       false,
       [](const std::string &out) {
         const auto lines = thinking_lines(out);
         ASSERT_FALSE(lines.empty()) << out;
         EXPECT_GE(std::stoi(lines.back()[2]), 40) << "centiseconds\n" << out;
       }},
      {"malformed xboard arguments are refused and change nothing",
       {{"xboard\nprotover 2\nnew\nsd 3\nsd abc\nsd -1\nst abc\nst -3\nlevel x y z\nlevel 40\ntime abc\notim\n"
         "nps abc\nmemory abc\nmemory -1\nresult\npost\ngo",
         "\nmove "}},
       {"Error (sd takes a depth from 1): sd abc\n", "Error (sd takes a depth from 1): sd -1\n",
        "Error (st takes seconds, from 0, or inf): st abc\n", "Error (st takes seconds, from 0, or inf): st -3\n",
        "Error (level takes moves, base and increment: MPS BASE INC): level x y z\n",
        "Error (level takes moves, base and increment: MPS BASE INC): level 40\n",
        "Error (time takes centiseconds): time abc\n", "Error (otim takes centiseconds): otim\n",
        "Error (nps takes nodes a second): nps abc\n", "Error (memory takes megabytes, from 1): memory abc\n",
        "Error (memory takes megabytes, from 1): memory -1\n", "Error (result takes 1-0, 0-1, 1/2-1/2 or *", "\n  3 ",
        "\nmove "},
       {"\n  4 "}},
      {"UCI, an illegal move ends the list where it stands",
       {{"uci\nposition startpos moves e2e4\nposition fen 7k/8/8/8/8/8/6r1/7K w - - 0 1 moves h1g2 h8g8 h1h2\n"
         "go depth 3",
         "bestmove "}},
       {"info string illegal move h1h2 after 2 plies", "bestmove g2"},
       {"Legal moves"}},
      {"UCI Berolina, an illegal first move leaves the start position, not the last game's",
       {{"uci\nsetoption name UCI_Variant value berolina\nposition startpos moves d2c3\nposition startpos moves "
         "e2e4\ngo depth 3",
         "bestmove "}},
       {"info string illegal move e2e4 after 0 plies", "bestmove "},
       {"Legal moves"},
       false,
       [](const std::string &out) {
         EXPECT_TRUE(std::regex_search(out, std::regex("bestmove [a-h][12][a-h][1-4]"))) << out;
       }},
      {"UCI_ShowWDL on the lines of a checkmate and a stalemate",
       {{"uci\nsetoption name UCI_ShowWDL value true\nposition fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1\ngo depth 3",
         "bestmove "},
        {"position fen " + STALEMATE + "\ngo depth 3", "bestmove "}},
       {"info depth 0 score mate 0 wdl 0 0 1000\n", "bestmove (none)", "info depth 0 score cp 0 wdl 0 1000 0\n",
        "bestmove (none)"},
       {}},
  };
  for (const client_fault_t &c : cases) {
    SCOPED_TRACE(c.fault);
    hold_fault_dialogue(c);
  }
}

}  // namespace
