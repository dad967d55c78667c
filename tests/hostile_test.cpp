// Hostile input through the real process: malformed positions, absurd numbers, binary
// bytes, endless lines, commands out of place. The engine answers with protocol lines or
// nothing, never crashes or hangs, and the game afterwards is what the valid input made it.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace {

const char *const variants[] = {"normal", "spartan", "seirawan", "berolina"};

// The answer to "perft N" in the output, or "" when there is none.
std::string perft_line(const std::string &out, int depth) {
  const std::string key = "perft " + std::to_string(depth) + " ";
  const size_t at = out.rfind(key);
  if (at == std::string::npos) return "";
  const size_t end = out.find(' ', at + key.size());
  return out.substr(at, end - at);
}

void expect_clean_exit(const process_result_t &r, const std::string &what) {
  EXPECT_EQ(r.status, 0) << what;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << r.err;
}

// Lines that carry nothing a game could use: after them the game is as before.
std::vector<std::string> harmless_lines() {
  std::vector<std::string> lines = {
      "sd -5",
      "sd 99999",
      "sd x",
      "st -1",
      "st abc",
      "level x y z",
      "level 40",
      "level -3 -2 -1",
      "time -100",
      "time abc",
      "otim -5",
      "memory 999999",
      "memory -1",
      "memory abc",
      "nps abc",
      "nps -7",
      "maxnodes -1",
      "maxnodes x",
      "undo",
      "remove",
      "e2e5",
      "z9z9",
      "e7e8k",
      "O-O-O-O",
      "N@",
      "@@@@",
      "?",
      "hint",
      "lift",
      "lift z9",
      "put",
      "ping",
      "accepted x",
      "rejected y",
      "result 1-0",
      "computer",
      "easy",
      "random",
      "prompt on",
      "prompt off",
      "",
      "          ",
  };
  lines.push_back(std::string(65600, 'x'));
  lines.push_back(std::string("\x01\x02\xff\xfe\x80 binary \x7f\x1b[2J", 19));
  lines.push_back("setboard");  // no position text: nothing is set up
  return lines;
}

TEST(HostileInput, HarmlessLinesLeaveTheGameAsItWas) {
  for (const char *name : variants) {
    const std::string opening = std::string("xboard\nvariant ") + name + "\nforce\nmemory 1\n";
    const std::string check = "perft 3\nboard\n";
    const process_result_t clean = run_engine(opening + check);
    std::string hostile = opening;
    for (const std::string &line : harmless_lines()) hostile += line + "\n";
    hostile += "force\n" + check;
    const process_result_t r = run_engine(hostile);
    expect_clean_exit(r, name);
    ASSERT_FALSE(perft_line(clean.out, 3).empty()) << clean.out;
    EXPECT_EQ(perft_line(r.out, 3), perft_line(clean.out, 3)) << name;
    // The same board dump closes both runs.
    const size_t board_clean = clean.out.rfind(" to move\n"), board_hostile = r.out.rfind(" to move\n");
    ASSERT_NE(board_hostile, std::string::npos) << name;
    EXPECT_EQ(r.out.substr(board_hostile - 5), clean.out.substr(board_clean - 5)) << name;
  }
}

TEST(HostileInput, UndoAHundredTimesAtTheStartAndMovesBeforeAnyGame) {
  std::string input = "xboard\ne2e4\nmoves\nboard\nundo\nremove\n";
  input += "new\nforce\n";
  for (int n = 0; n < 100; n++) input += "undo\n";
  input += "remove\ne2e4\nperft 2\n";
  const process_result_t r = run_engine(input);
  expect_clean_exit(r, input);
  EXPECT_NE(r.out.find("Illegal move: e2e4\n"), std::string::npos);  // no game yet
  EXPECT_EQ(perft_line(r.out, 2), "perft 2 600");                    // after 1. e4: 20 x 30
}

// Malformed positions leave a consistent board, whatever it holds; the next valid
// position is then exactly itself.
std::vector<std::string> malformed_positions() {
  const char *fens[] = {
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine squares in a rank
      "rnbqkbnr/pppppppp/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",         // ranks missing
      "8/8/8/8/8/8/8/8 w - - 0 1",                                  // no king at all
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w - - 0 1",      // kings missing
      "kkk5/8/8/8/8/8/8/KKK5 w - - 0 1",                            // three kings a side
      "4k3/8/8/8/8/8/8/PPPPKPPP w - - 0 1",                         // pawns on the first rank
      "pppPkppp/8/8/8/8/8/8/4K3 b - - 0 1",                         // and on the last
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                            // the side not to move in check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1",  // en passant off the board
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq h9a1 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3e3 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[QQQQ] w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[KKkk] w KQkq - 0 1",
      "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK/QQQQQQ1k w - - 0 1",
      "11111111111111111111111111111111111111111111111111111111111111111111k w",
      "r/r/r/r/r/r/r/r/r/r/r/r/r/r/r/r/r/r/r/r K w",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqABCDEFGHabcdefgh -- -999 -1",
      "4k3/8/8/8/8/8/8/4K3 w - - 999999999999999999999 1",
      "[HEhe",
      "/ / / / / / / /",
      "w",
      "\x01\x02\x03 \xff b KQkq e3",
  };
  return std::vector<std::string>(std::begin(fens), std::end(fens));
}

TEST(HostileInput, MalformedPositionsNeverBreakTheBoard) {
  for (const char *name : variants) {
    std::string input = std::string("xboard\nvariant ") + name + "\nforce\nmemory 1\n";
    for (const std::string &fen : malformed_positions())
      input += "setboard " + fen + "\nperft 2\nboard\nmoves\nundo\ne2e4\nremove\n";
    const std::string valid = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nperft 3\n";
    const process_result_t r = run_engine(input + "force\n" + valid);
    const process_result_t clean = run_engine(std::string("xboard\nvariant ") + name + "\nforce\n" + valid);
    expect_clean_exit(r, name);
    EXPECT_EQ(perft_line(r.out, 3), perft_line(clean.out, 3)) << name;
  }
}

// The engine thinks in every malformed position and answers a move or a result.
TEST(HostileInput, EngineMovesOrAnswersInMalformedPositions) {
  for (const char *name : variants) {
    engine_process_t engine;
    engine.send("xboard");
    engine.send(std::string("variant ") + name);
    engine.send("memory 1");
    for (const std::string &fen : malformed_positions()) {
      engine.send("force");
      engine.send("setboard " + fen);
      engine.send("st 0.05");
      const size_t from = engine.output.size();
      engine.send("go");
      // A move, a result, or nothing at all (a side without moves that is not mated
      // in a position without kings still gets its result line).
      bool answered = false;
      for (int waited = 0; waited < 100 && !answered; waited++) {
        answered = engine.output.find("move ", from) != std::string::npos ||
                   engine.output.find("{", from) != std::string::npos;
        if (!answered) engine.wait_for("\n", 100, engine.output.size());
      }
      EXPECT_TRUE(answered) << name << " " << fen << "\n" << engine.output.substr(from);
    }
    EXPECT_EQ(engine.finish(10000), 0) << name;
    EXPECT_EQ(engine.output.find("Illegal move"), std::string::npos) << name;
  }
}

// The result comes once for the position, whatever follows; mate beats the fifty-move
// rule and repetition; a new position may end again.
TEST(HostileInput, GoWithoutALegalMoveAnswersTheResultOnce) {
  struct {
    const char *fen, *result;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}\n"},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 80", "1-0 {White mates}\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 100 80", "1/2-1/2 {Draw by 50 move rule}\n"},
      {"7k/8/6K1/8/8/8/8/Q7 b - - 100 80", "1/2-1/2 {Draw by 50 move rule}\n"},
  };
  for (const auto &c : cases) {
    const std::string setup = std::string("setboard ") + c.fen + "\n";
    const process_result_t r = run_engine("xboard\nnew\n" + setup + "go\ngo\nping 1\ntime 100\notim 100\npost\n" +
                                          "force\nnew\n" + setup + "go\n");
    expect_clean_exit(r, c.fen);
    const size_t first = r.out.find(c.result);
    ASSERT_NE(first, std::string::npos) << c.fen << "\n" << r.out;
    const size_t second = r.out.find(c.result, first + 1);
    ASSERT_NE(second, std::string::npos) << "after a new game: " << c.fen << "\n" << r.out;
    EXPECT_EQ(r.out.find(" {", second + strlen(c.result)), std::string::npos) << c.fen << "\n" << r.out;
  }
}

TEST(HostileInput, EndOfInputWhileAnalysingOrPaused) {
  for (const char *tail : {"analyze\n", "st 1000\ne2e4\npause\n", "hard\nst 0.1\ne2e4\n"}) {
    const process_result_t r = run_engine(std::string("xboard\nnew\n") + tail);
    expect_clean_exit(r, tail);
  }
}

// A long game in force mode: knight shuffles with a pawn move now and then.
TEST(Endurance, ThreeThousandPliesThenGo) {
  const char *white_pawns[] = {"a2a3", "a3a4", "b2b3", "b3b4", "c2c3", "c3c4", "d2d3",
                               "d3d4", "e2e3", "e3e4", "f2f3", "f3f4", "g2g3", "g3g4"};
  const char *black_pawns[] = {"a7a6", "a6a5", "b7b6", "b6b5", "c7c6", "c6c5", "d7d6",
                               "d6d5", "e7e6", "e6e5", "f7f6", "f6f5", "g7g6", "g6g5"};
  std::string moves;
  int plies = 0;
  for (int segment = 0; segment < 14; segment++) {
    for (int k = 0; k < 54; k++, plies += 4) moves += "g1h3\ng8h6\nh3g1\nh6g8\n";
    moves += std::string(white_pawns[segment]) + "\n" + black_pawns[segment] + "\n";
    plies += 2;
  }
  ASSERT_GE(plies, 3000);
  const process_result_t r = run_engine("xboard\nnew\nforce\n" + moves + "st 0.5\ngo\n");
  expect_clean_exit(r, "endurance");
  EXPECT_EQ(r.out.find("Illegal move"), std::string::npos);
  const size_t at = r.out.find("\nmove ");
  ASSERT_NE(at, std::string::npos) << r.out.substr(r.out.size() > 1000 ? r.out.size() - 1000 : 0);
  const std::string reply = r.out.substr(at + 6, r.out.find('\n', at + 1) - at - 6);
  // The reply is a move of that position.
  const process_result_t check = run_engine("xboard\nnew\nforce\n" + moves + reply + "\n");
  EXPECT_EQ(check.out.find("Illegal move"), std::string::npos) << reply;
}

TEST(Endurance, LargestTableStillSearches) {
  const process_result_t r = run_engine("xboard\nmemory 999999\nnew\nst 0.2\ne2e4\n");
  expect_clean_exit(r, "largest table");
  EXPECT_NE(r.out.find("\nmove "), std::string::npos) << r.out;
}

#if !defined(__SANITIZE_ADDRESS__)
// With too little address space for the table asked for, the engine takes a smaller one
// (or none), says so, and keeps playing.
TEST(Endurance, TableThatCannotBeAllocated) {
  const std::string binary = TOLVAREN_BINARY;
  const std::string command = "ulimit -v 300000; printf 'xboard\\nnew\\nmemory 2048\\nst 0.1\\ne2e4\\n' | '" + binary +
                              "' > /tmp/tolvaren-ulimit.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  process_result_t r;
  r.out = [] {
    std::string text;
    if (FILE *f = fopen("/tmp/tolvaren-ulimit.out", "r")) {
      char chunk[4096];
      size_t n;
      while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
      fclose(f);
    }
    return text;
  }();
  remove("/tmp/tolvaren-ulimit.out");
  EXPECT_NE(r.out.find("telluser Transposition table of"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nmove "), std::string::npos) << r.out;
}
#endif

}  // namespace
