// Lines from the interface through the real process: none is lost or misread, whether
// it comes while the engine is idle, thinks on its own move, ponders or analyses, and
// whether the lines come at once or one by one.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support.h"

namespace {

const std::string START_PERFT_3 = "perft 3 8902 ";

size_t count_of(const std::string &text, const std::string &what, size_t from = 0) {
  size_t n = 0;
  for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Thinking lines begin with a blank-padded ply number.
size_t thinking_lines(const std::string &text, size_t from = 0) {
  size_t n = 0;
  for (size_t at = from; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.size() > 4 && line[0] == ' ' && isdigit(static_cast<unsigned char>(line[2]))) n++;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

// Everything written at once while the engine thinks on its own move.
TEST(LinesWhileThinking, WrittenAtOnce) {
  struct {
    const char *name, *input, *expected;
  } cases[] = {
      {"a new game after go", "new\nforce\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nst 2\ngo\nnew\nforce\nperft 3\n",
       START_PERFT_3.c_str()},
      {"result then new",
       "new\nforce\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nst 2\ngo\nresult 1-0 {White wins on time}\nnew\n"
       "force\nperft 3\n",
       START_PERFT_3.c_str()},
      {"kept lines come after the stop in order", "new\nst 2\ngo\nping 1\nforce\nsd 3\nundo\nping 2\nperft 3\n",
       "pong 1\npong 2\nperft 3 8902 "},
  };
  for (const auto &c : cases) {
    const process_result_t r = run_engine(std::string("xboard\n") + c.input);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("move "), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("Illegal move"), std::string::npos) << c.name << "\n" << r.out;
  }
}

// The interface leaves the game a second into the engine's thought.
TEST(LinesWhileThinking, ForceNewAndPingOneSecondIn) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("st 3");  // a new game keeps it: the reply to e2e4 below takes as long at most
  engine.send("go");
  ASSERT_TRUE(engine.wait_for("\n  4 ", 20000)) << engine.output;
  const size_t from = engine.output.size();
  engine.send("force");
  engine.send("new");
  engine.send("ping 1");
  ASSERT_TRUE(engine.wait_for("pong 1\n", 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("move ", from), std::string::npos) << engine.output;
  // The new game: White to move at the start, the engine playing Black.
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("move ", 10000, from)) << engine.output;
  engine.send("force");
  engine.send("undo");
  engine.send("undo");
  engine.send("perft 3");
  ASSERT_TRUE(engine.wait_for(START_PERFT_3, 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("Illegal move", from), std::string::npos) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// Lines that act at once keep the search going; "?" then moves.
TEST(LinesWhileThinking, AtOnceLinesLeaveTheSearchRunning) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("st 30");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;
  size_t from = engine.output.size();
  for (const char *line : {"time 300000", "otim 300000", "easy", "random", "computer", "name someone", "draw"})
    engine.send(line);
  engine.send("nopost");
  EXPECT_FALSE(engine.wait_for("move ", 1500, from)) << engine.output;
  from = engine.output.size();
  EXPECT_FALSE(engine.wait_for("\n ", 1000, from)) << "thinking after nopost: " << engine.output.substr(from);
  engine.send("?");
  ASSERT_TRUE(engine.wait_for("move ", 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("Error", 0), std::string::npos) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(Analysis, LinesThatAreNoMoves) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("force");
  engine.send("post");
  engine.send("analyze");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;
  size_t from = engine.output.size();
  engine.send("ping 7");
  ASSERT_TRUE(engine.wait_for("pong 7\n", 5000, from)) << engine.output;
  engine.send(".");
  engine.send("bk");
  engine.send("easy");
  engine.send("time 6000");
  engine.send("nopost");
  engine.send("ping 8");
  ASSERT_TRUE(engine.wait_for("pong 8\n", 5000, from)) << engine.output;
  from = engine.output.size();
  EXPECT_FALSE(engine.wait_for("\n ", 1000, from)) << "thinking after nopost: " << engine.output.substr(from);
  engine.send("post");
  engine.send("e2e4");  // a move starts a new search, shown again
  ASSERT_TRUE(engine.wait_for("\n  4 ", 10000, from)) << engine.output;
  engine.send("variant spartan");  // a new game, still analysed
  from = engine.output.size();
  ASSERT_TRUE(engine.wait_for("\n  4 ", 10000, from)) << engine.output;
  engine.send("exit");
  engine.send("ping 9");
  ASSERT_TRUE(engine.wait_for("pong 9\n", 5000, from)) << engine.output;
  engine.send("perft 1");
  ASSERT_TRUE(engine.wait_for("perft 1 20 ", 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("Illegal move"), std::string::npos) << engine.output;
  EXPECT_EQ(engine.output.find("Error"), std::string::npos) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// The commands that change the analysed position act at once, and the analysis goes on
// from where they leave it; "pause" holds it until "resume".
TEST(Analysis, CommandsThatChangeThePosition) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("force");
  engine.send("analyze");
  ASSERT_TRUE(engine.wait_for("    1. ", 20000)) << engine.output;  // White to move
  const struct {
    const char *line, *then;
  } steps[] = {
      {"usermove e2e4", "    1... "},  // Black to move
      {"usermove e2e5", "Illegal move: e2e5\n"},
      {"usermove e7e5", "    2. "},
      {"undo", "    1... "},
      {"force", nullptr},  // what analysis already is
      {"analyze", nullptr},
      {"ping 3", "pong 3\n"},
      {"setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "    1... "},
  };
  for (const auto &step : steps) {
    const size_t from = engine.output.size();
    engine.send(step.line);
    if (step.then) {
      ASSERT_TRUE(engine.wait_for(step.then, 10000, from)) << step.line << engine.output.substr(from);
    }
  }
  engine.send("pause");
  engine.wait_for("never", 300);
  size_t from = engine.output.size();
  EXPECT_FALSE(engine.wait_for("\n  ", 500, from)) << "thinking while paused: " << engine.output.substr(from);
  engine.send("resume");
  ASSERT_TRUE(engine.wait_for("    1... ", 10000, from)) << engine.output.substr(from);
  engine.send("exit");
  from = engine.output.size();
  engine.send("perft 1");
  ASSERT_TRUE(engine.wait_for("perft 1 5 ", 5000, from)) << engine.output.substr(from);
  EXPECT_EQ(engine.output.find("Error"), std::string::npos) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// Analysis never plays a move; a search that ends by itself is shown once; after "exit"
// the engine is silent.
TEST(Analysis, ExitLeavesThePositionAndTheOutputAlone) {
  struct {
    const char *name, *fen;
    int moves;
  } cases[] = {
      {"bare kings", "4k3/8/8/8/8/8/8/K7 w - - 0 1", 3},
      {"mated", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0},
      {"one legal move", "k7/8/1K6/8/8/8/8/7R b - - 0 1", 1},
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
  };
  for (const auto &c : cases) {
    engine_process_t engine;
    engine.send("xboard");
    engine.send("new");
    engine.send("force");
    engine.send(std::string("setboard ") + c.fen);
    engine.send("analyze");
    engine.wait_for("never", 700);
    const size_t before = engine.output.size();
    EXPECT_LT(thinking_lines(engine.output), 200u) << c.name << ": the same search shown again and again";
    engine.send("exit");
    engine.send("ping 1");
    ASSERT_TRUE(engine.wait_for("pong 1\n", 5000, before)) << c.name;
    engine.send("perft 1");
    ASSERT_TRUE(engine.wait_for("perft 1 " + std::to_string(c.moves) + " ", 5000, before))
        << c.name << "\n"
        << engine.output.substr(before);
    const size_t pong = engine.output.find("pong 1\n", before);
    EXPECT_EQ(thinking_lines(engine.output, pong), 0u) << c.name << "\n" << engine.output.substr(pong);
    EXPECT_EQ(engine.finish(5000), 0);
  }
}

TEST(Commands, ReadByTheirFirstWord) {
  struct {
    const char *name, *input, *expected;
  } cases[] = {
      {"no word of a command inside another", "new\nforce\nname go go\nrating 2000 go\nping 1\n", "pong 1\n"},
      {"harmless protocol lines are quiet",
       "new\ndraw\nbk\ncores 2\negtpath syzygy /tmp\nname x\nrating 1 2\ncomputer\nics -\naccepted usermove\n"
       "rejected sigint\nexit\npause\nresume\n.\nping 2\n",
       "pong 2\n"},
      {"unknown words", "new\nplayother\nping 3\n", "Error (unknown command): playother\npong 3\n"},
      {"moves and move-like text", "new\nforce\ne2e5\nusermove e2e4\nNf3\nboard2\nping 4\n",
       "Illegal move: e2e5\nIllegal move: Nf3\nError (unknown command): board2\npong 4\n"},
      {"unsupported variant keeps the game", "variant spartan\nforce\ne2e4\nvariant shatranj\nperft 1\n",
       "Error (unsupported variant): shatranj\nperft 1 32 "},
      {"nopost reaches the running game", "new\nforce\nnopost\nsd 3\ngo\n", "move "},
      {"perft before any game", "perft 3\ndivide 1\n", "perft 3 8902 "},
      {"perft before any game of the chosen variant", "perft 1\n", "perft 1 20 "},
      {"edit mode keeps the hands", "variant seirawan\nforce\nedit\n#\nKe1\nc\nKe8\n.\nperft 1\n",
       "perft 1 15 "},  // five king moves, each also with a hawk or an elephant gated,
      {"edit mode", "new\nforce\nedit\n#\nKa1\nRh1\nc\nKe8\nPe7\nZd4\n.\nperft 1\n",
       "Error (no such piece): Zd4\nperft 1 16 "},
  };
  for (const auto &c : cases) {
    const process_result_t r = run_engine(std::string("xboard\n") + c.input);
    EXPECT_EQ(r.status, 0) << c.name;
    const std::string head = banner() + "#[-]>\n";
    ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    const std::string reply = r.out.substr(head.size());
    EXPECT_EQ(reply.compare(0, strlen(c.expected), c.expected), 0) << c.name << "\n" << reply;
  }
}

// A line longer than the buffer is one line, refused once; every answer ends its line.
TEST(Commands, OverLongLines) {
  const std::string too_long = std::string(65535, 'x') + "quit";
  const std::string long_word = std::string(65530, 'a');
  const process_result_t r = run_engine("xboard\n" + too_long + "\nping 4\n" + long_word + "\nping 5\nnew\nforce\ne2" +
                                        long_word + "\nping 6\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_of(r.out, "Error (line too long): "), 1u) << r.out.substr(0, 200);
  EXPECT_NE(r.out.find("\npong 4\n"), std::string::npos);
  EXPECT_NE(r.out.find("Error (unknown command): " + long_word + "\npong 5\n"), std::string::npos);
  EXPECT_NE(r.out.find("Illegal move: e2" + long_word + "\npong 6\n"), std::string::npos);
}

TEST(ThinkingOutput, MateScoresAsTheProtocolHasThem) {
  struct {
    const char *fen, *score;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", " 100001 "},  // mate in 1
      {"7k/1p6/6K1/8/8/8/8/R7 b - - 0 1", " -100001 "},   // mated in 1 whatever Black plays
  };
  for (const auto &c : cases) {
    const process_result_t r =
        run_engine_until(std::string("xboard\nnew\nforce\nsetboard ") + c.fen + "\nst 0.5\ngo\n", "\nmove ");
    EXPECT_NE(r.out.find(c.score), std::string::npos) << c.fen << "\n" << r.out;
    EXPECT_EQ(r.out.find(" 1599"), std::string::npos) << c.fen << "\n" << r.out;
  }
}

// After the engine's move its expected reply is the hint, written as the engine writes
// its own moves; after undo or a new position the old one is not offered.
TEST(Hint, OnlyALegalMoveInTheEnginesForm) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("variant seirawan");
  engine.send("force");
  engine.send("sd 5");
  engine.send("go");
  ASSERT_TRUE(engine.wait_for("move ", 20000)) << engine.output;
  size_t from = engine.output.size();
  engine.send("hint");
  engine.send("ping 1");
  ASSERT_TRUE(engine.wait_for("pong 1\n", 5000, from)) << engine.output;
  const size_t hint = engine.output.find("Hint: ", from);
  ASSERT_NE(hint, std::string::npos) << engine.output;
  const std::string text = engine.output.substr(hint + 6, engine.output.find('\n', hint) - hint - 6);
  EXPECT_TRUE(text.size() == 4 || (text.size() == 5 && (text[4] == 'h' || text[4] == 'e'))) << text;
  EXPECT_EQ(text.find_first_of(" -/"), std::string::npos) << text;
  from = engine.output.size();
  for (const char *line :
       {"force", "undo", "hint", "go", "?", "undo", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "hint", "ping 2"})
    engine.send(line);
  ASSERT_TRUE(engine.wait_for("pong 2\n", 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("Hint: ", from), std::string::npos) << engine.output.substr(from);
  EXPECT_EQ(engine.finish(5000), 0);
}

// A shallow search's principal variation often stops at the engine's own move (a table
// cut on its path). The expected reply then comes from the table: the hint, and UCI's
// "ponder", are still there, and legal after the engine's move.
TEST(Hint, GivenWhenTheVariationStopsShort) {
  const struct {
    const char *variant, *uci_variant, *first;
  } cases[] = {
      {"normal", "chess", "e2e4"},    {"normal", "chess", "d2d4"},      {"seirawan", "seirawan", "e2e4"},
      {"spartan", "spartan", "e2e4"}, {"berolina", "berolina", "e2d3"},
  };
  for (const auto &c : cases) {
    const std::string variant = std::string(c.variant) == "normal" ? "" : std::string("variant ") + c.variant + "\n";
    const process_result_t xb = run_engine_until("xboard\nnew\n" + variant + "sd 2\n" + c.first + "\nhint\n", "Hint: ");
    const size_t move = xb.out.find("\nmove "), hint = xb.out.find("Hint: ");
    ASSERT_NE(move, std::string::npos) << c.variant << "\n" << xb.out;
    ASSERT_NE(hint, std::string::npos) << c.variant << "\n" << xb.out;
    std::string reply = xb.out.substr(move + 6, xb.out.find('\n', move + 1) - move - 6);
    while (!reply.empty() && reply.back() == ' ') reply.pop_back();
    const std::string expected = xb.out.substr(hint + 6, xb.out.find('\n', hint) - hint - 6);
    const process_result_t legal =
        run_engine("xboard\nnew\n" + variant + "force\n" + c.first + "\n" + reply + "\n" + expected + "\n");
    EXPECT_EQ(legal.out.find("Illegal move"), std::string::npos) << c.variant << " " << reply << " " << expected;

    const process_result_t uci =
        run_engine_until(std::string("uci\nsetoption name UCI_Variant value ") + c.uci_variant +
                             "\nposition startpos moves " + c.first + "\ngo depth 2\n",
                         "bestmove ");
    EXPECT_NE(uci.out.find("bestmove " + reply + " ponder " + expected + "\n"), std::string::npos) << c.variant << "\n"
                                                                                                   << uci.out;
  }
}

}  // namespace
