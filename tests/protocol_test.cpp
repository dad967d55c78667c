// The xboard front end: dialogues of input lines and expected output, the command
// table's edge cases, input while thinking, analysis and pondering.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "search/search.h"
#include "support.h"

namespace {

const std::string BANNER = banner();

// What the engine wrote after the banner and the first prompt, for input that starts
// with "xboard" (which turns the prompt off and answers an empty line).
std::string reply_to(const std::string &input) {
  const process_result_t r = run_engine("xboard\n" + input);
  EXPECT_EQ(r.status, 0) << input;
  const std::string head = BANNER + "#[-]>\n";
  EXPECT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
  return r.out.size() >= head.size() ? r.out.substr(head.size()) : r.out;
}

TEST(Protocol, Dialogues) {
  struct {
    const char *name, *input;
    std::string expected;
  } cases[] = {
      {"handshake", "protover 2\n",
       "feature setboard=1 time=1 sigint=0 colors=0 highlight=1 analyze=1 ping=1 memory=1 pause=1 nps=1 exclude=1 "
       "smp=1 "
       "myname=\"Tolvaren " +
           std::string(ENGINE_VERSION) + "\" myversion=\"" + ENGINE_VERSION + " " + BUILD_DATE + " " + BUILD_ARCH +
           "\"\n"
           "feature variants=\"normal,spartan,seirawan,berolina,fischerandom\"\n"
           "feature option=\"Hash -spin 24 1 65536\"\n"
           "feature option=\"MultiPV -spin 1 1 256\"\n"
           "feature option=\"Skill Level -spin 20 0 20\"\n"
           "feature option=\"UCI_LimitStrength -check 0\"\n"
           "feature option=\"UCI_Elo -spin 1500 720 2600\"\n"
           "feature option=\"Use NNUE -check 1\"\n"
           "feature option=\"EvalFile -file \"\n"
           "feature option=\"Debug Log File -file \"\n"
           "feature done=1\n"},
      {"accepted and rejected are silent", "accepted setboard\nrejected variants\naccepted ping\n", ""},
      {"an option never announced", "option x=1\n", "Error (unknown option): x\n"},
      {"variants", "variants\n", "normal\nspartan\nseirawan\nberolina\n"},
      {"ping", "ping 7\nping\n", "pong 7\npong \n"},
      {"a result's comment is no command",
       "new\nforce\ne2e4\nresult 1-0 {Black ran out of time and forgot to go; no ping, variant or st here}\n", ""},
      {"moves without a game", "moves\n", "\n"},
      {"idle commands without a game", "undo\nremove\ngo\nst 5\ntime 100\nnps 5\nmaxnodes 5\nlevel 40 5 0\nboard\n",
       ""},
      {"lift", "new\nlift e2\n", "highlight 8/8/8/8/4Y3/4Y3/8/8\n"},
      {"lift marks captures", "new\nsetboard 4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1\nlift e4\n",
       "highlight 8/8/8/3RY3/8/8/8/8\n"},
      {"lift of an empty square", "new\nlift e4\n", "highlight 8/8/8/8/8/8/8/8\n"},
      {"hint without a ponder move", "new\nhint\n", ""},
      {"question mark while idle", "new\n?\n", ""},
      {"undo and remove at the start", "new\nforce\nundo\nremove\nundo\nmoves\n", "20 moves\n" /* the list follows */},
      {"illegal move", "new\nforce\ne2e5\n", "Illegal move: e2e5\n"},
      {"readfen of a missing file", "new\nreadfen /nonexistent/file.fen\nmoves\n",
       "Error (cannot read a position from the file): readfen /nonexistent/file.fen\n20 moves\n"},
      // Interfaces know the Berolina pawn only from its definition, sent when the game is chosen.
      {"berolina defines its pawn", "new\nvariant berolina\n", "piece P& fmFfceWifmnA\n"},
      {"the other games define no pieces", "new\nvariant normal\nvariant spartan\nvariant seirawan\nnew\n", ""},
      // Rights and holdings a position cannot have are dropped; the rest of it loads.
      {"no castling with a knight in the corner", "new\nsetboard 4k3/8/8/8/8/8/8/4K2N w K - 0 1\nforce\nO-O\nmoves\n",
       "Illegal move: O-O\n7 moves\n"},
      {"no hand in orthodox chess",
       "new\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [Q] w KQkq - 0 1\nforce\ng1f3q\nmoves\n",
       "tellusererror Illegal position\nIllegal move: g1f3q\n20 moves\n"},
  };
  for (const auto &c : cases) {
    const std::string out = reply_to(c.input);
    EXPECT_EQ(out.substr(0, c.expected.size()), c.expected) << c.name << "\n" << out;
    if (c.expected.empty()) {
      EXPECT_EQ(out, "") << c.name;
    }
  }
}

TEST(Protocol, BoardOfTheSeirawanStartEndsWithTheHands) {
  const std::string out = reply_to("variant seirawan\nboard\n");
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(out.substr(out.size() - 7), "[HEhe]\n") << out;
}

TEST(Protocol, ReadfenTakesTheFirstLineOfTheFile) {
  char path[] = "/tmp/tolvaren-fen-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  EXPECT_EQ(reply_to(std::string("readfen ") + path + "\nmoves\n").substr(0, 8), "6 moves\n");
  EXPECT_EQ(reply_to(std::string("new\nreadepd ") + path + "\nmoves\n").substr(0, 8), "6 moves\n");
  remove(path);
  // A file that opens but holds nothing changes nothing, and says so.
  char empty[] = "/tmp/tolvaren-fen-XXXXXX";
  const int empty_fd = mkstemp(empty);
  close(empty_fd);
  const std::string out = reply_to(std::string("new\nreadfen ") + empty + "\nmoves\n");
  EXPECT_EQ(out.substr(0, out.find('\n') + 10),
            std::string("Error (cannot read a position from the file): readfen ") + empty + "\n20 moves\n");
  remove(empty);
}

// The command table through the dispatcher, looking at the state it changes.
class CommandState : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_engine_initialised();
    init_loop_state(state);
  }
  void TearDown() override { end_game(state.game); }
  void run(const char *text) {
    char line[256];
    snprintf(line, sizeof line, "%s", text);
    dispatch_line(state, line);
  }
  loop_state_t state;
};

TEST_F(CommandState, MemorySizesTheTable) {
  run("new");
  run("memory 64");  // three entries in each 64-byte bucket, no rounding
  EXPECT_EQ(state.game->default_hash_size, 3145728u);
  run("memory 1");
  EXPECT_EQ(state.game->default_hash_size, 49152u);
  run("memory x");  // does not parse: nothing changes
  EXPECT_EQ(state.game->default_hash_size, 49152u);
  run("new");  // later games keep the size
  EXPECT_EQ(state.game->default_hash_size, 49152u);
  // Beyond 4096 megabytes the byte count needs 64 bits.
  run("memory 8192");
  EXPECT_EQ(state.hash_size, 8192ull * 1048576 / 64 * 3);
  ASSERT_NE(state.game->transposition_table, nullptr);
  EXPECT_EQ(state.game->transposition_table->number_of_elements, 8192ull * 1048576 / 64 * 3);
  // More than the machine has: the table and the setting stay as they were.
  run("memory 100000000");
  EXPECT_EQ(state.hash_size, 8192ull * 1048576 / 64 * 3);
  EXPECT_EQ(state.game->default_hash_size, 8192ull * 1048576 / 64 * 3);
  EXPECT_NE(state.game->transposition_table, nullptr);
}

TEST_F(CommandState, NodeRateAndFixedTime) {
  run("new");
  run("st 5");
  run("nps 10000");
  EXPECT_EQ(state.game->limits.max_nodes, 50000u);
  run("maxnodes 1234");
  EXPECT_EQ(state.game->limits.max_nodes, 1234u);
}

TEST_F(CommandState, DepthLastsUntilTheNextNew) {
  run("new");
  run("sd 8");
  EXPECT_EQ(state.depth, 8);
  run("variant spartan");
  EXPECT_EQ(state.depth, 8);
  run("new");
  EXPECT_EQ(state.depth, DEFAULT_SEARCH_DEPTH);
}

TEST_F(CommandState, VariantMidGameKeepsModeAndColour) {
  run("new");
  run("force");
  run("e2e4");
  run("variant seirawan");
  EXPECT_FALSE(state.in_play);
  EXPECT_EQ(state.my_colour, BLACK);
  EXPECT_EQ(state.game->moves_played, 0u);
  EXPECT_STREQ(state.game->board.rules->name, "Seirawan chess");
  EXPECT_EQ(state.game->board.holdings[WHITE], (1 << WARLORD) | (1 << MARSHAL));
}

TEST_F(CommandState, RowsThatNeedAGameDoNothingWithout) {
  const char *lines[] = {"undo",         "remove", "go",   "st 5", "st inf",  "time 100", "nps 5", "maxnodes 5",
                         "level 40 5 0", "board",  "eval", "hint", "analyze", "lift e2",  "sd 5"};
  for (const char *line : lines) run(line);
  EXPECT_EQ(state.game, nullptr);
}

TEST_F(CommandState, PostAndNopostSwitchTheRunningGameAndTheNext) {
  run("new");
  EXPECT_TRUE(state.post);
  run("nopost");
  EXPECT_FALSE(state.post);
  run("new");
  EXPECT_FALSE(state.post);
  run("post");
  EXPECT_TRUE(state.post);
  run("nopost");
  run("analyze");  // analysis always shows its thinking
  EXPECT_TRUE(state.post);
}

TEST_F(CommandState, EasyHardAndPonderSwitches) {
  run("hard");
  EXPECT_TRUE(state.may_ponder);
  run("easy");
  EXPECT_FALSE(state.may_ponder);
  run("ponder on");
  EXPECT_TRUE(state.may_ponder);
  run("ponder off");
  EXPECT_FALSE(state.may_ponder);
}

// "go" while analysing leaves the analysis: the engine plays the side to move.
TEST_F(CommandState, GoWhileAnalysingPlays) {
  run("new");
  run("force");
  state.game->limits.max_nodes = 100;
  state.game->limits.analysing = true;  // as "analyze" leaves it
  testing::internal::CaptureStdout();
  run("go");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("move "), std::string::npos) << out;
  EXPECT_EQ(state.game->moves_played, 1u);
  EXPECT_FALSE(state.game->limits.analysing);
}

TEST_F(CommandState, GoCountsTheMovesToGo) {
  run("new");
  run("force");
  run("level 40 5 0");
  for (const char *move : {"e2e4", "e7e5", "g1f3"}) run(move);
  // Black to move after three plies: Black has made one move.
  state.game->limits.clock = clock_kind_t::NONE;
  state.game->limits.max_nodes = 1;  // keep the engine's own move short
  run("go");
  EXPECT_EQ(state.my_colour, BLACK);
  EXPECT_EQ(state.game->limits.movestogo, 38);
}

// "ping" while the engine thinks on its own move is answered after the move.
TEST(EngineLive, QuestionMarkMovesNowAndPingIsAnsweredAfterTheMove) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("st 1000");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;  // thinking
  size_t from = engine.output.size();
  engine.send("ping 9");
  EXPECT_FALSE(engine.wait_for("pong 9\n", 1000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("move ", from), std::string::npos);  // still thinking
  engine.send("?");
  ASSERT_TRUE(engine.wait_for("pong 9\n", 5000, from)) << engine.output;
  const size_t move = engine.output.find("\nmove ", from > 0 ? from - 1 : 0);
  ASSERT_NE(move, std::string::npos) << engine.output;
  EXPECT_LT(move, engine.output.find("pong 9\n", from)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(EngineLive, PauseHoldsTheSearchUntilResume) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("st 1000");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;
  engine.send("pause");
  engine.send("ping 1");  // kept until the engine has moved
  // Let the pause take hold, then check that nothing more is written.
  engine.wait_for("never", 300);
  const size_t held = engine.output.size();
  engine.wait_for("never", 700);
  EXPECT_EQ(engine.output.size(), held) << engine.output.substr(held);
  engine.send("resume");
  engine.send("?");
  ASSERT_TRUE(engine.wait_for("\nmove ", 10000, held > 0 ? held - 1 : 0)) << engine.output;
  ASSERT_TRUE(engine.wait_for("pong 1\n", 5000, held)) << engine.output;
  EXPECT_LT(engine.output.find("\nmove ", held > 0 ? held - 1 : 0), engine.output.find("pong 1\n", held));
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(EngineLive, QuitWhileThinkingOrAnalysingEndsTheProcess) {
  for (const char *mode : {"think", "analyse"}) {
    engine_process_t engine;
    engine.send("xboard");
    engine.send("new");
    if (std::string(mode) == "think") {
      engine.send("st 1000");
      engine.send("e2e4");
    } else {
      engine.send("analyze");
    }
    ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << mode << engine.output;
    engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0) << mode;
  }
}

TEST(EngineLive, EndOfInputEndsPausesAnalysisAndPondering) {
  for (const char *last : {"pause", "analyze", "hard"}) {
    engine_process_t engine;
    engine.send("xboard");
    engine.send("new");
    engine.send("st 0.2");
    if (std::string(last) == "pause") {
      engine.send("st 1000");
      engine.send("e2e4");
      ASSERT_TRUE(engine.wait_for("\n  3 ", 20000));
      engine.send("pause");
    } else if (std::string(last) == "analyze") {
      engine.send("analyze");
      ASSERT_TRUE(engine.wait_for("\n  3 ", 20000));
    } else {
      engine.send("hard");
      engine.send("e2e4");
      ASSERT_TRUE(engine.wait_for("\nmove ", 20000));
    }
    EXPECT_EQ(engine.finish(10000), 0) << last;
  }
}

TEST(EngineLive, AnalysisFollowsTheInterface) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("analyze");
  ASSERT_TRUE(engine.wait_for("    1. ", 20000)) << engine.output;  // White to move
  size_t from = engine.output.size();
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("1... ", 20000, from)) << engine.output.substr(from);  // now Black
  from = engine.output.size();
  engine.send("e2e5");
  ASSERT_TRUE(engine.wait_for("Illegal move: e2e5\n", 5000, from));
  from = engine.output.size();
  engine.send("new");
  ASSERT_TRUE(engine.wait_for("    1. ", 20000, from)) << engine.output.substr(from);  // the start again
  engine.send(".");
  engine.send("undo");  // nothing to take back: harmless
  engine.send("exit");
  from = engine.output.size();
  engine.send("moves");
  ASSERT_TRUE(engine.wait_for("20 moves\n", 5000, from)) << engine.output.substr(from);
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(EngineLive, AnalysisOfAFinishedPositionWaitsForInput) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  engine.send("analyze");
  engine.wait_for("never", 300);
  engine.send("exit");
  const size_t from = engine.output.size();
  engine.send("moves");
  ASSERT_TRUE(engine.wait_for("0 moves\n", 5000, from)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// After its move with pondering on, the engine thinks on the expected reply; the
// reply that comes is played, and the engine answers from the right position.
TEST(EngineLive, PonderingKeepsThePositionAndTheHint) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("hard");
  engine.send("st 0.3");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000)) << engine.output;
  const size_t at = engine.output.find("\nmove ");
  const std::string first = engine.output.substr(at + 6, engine.output.find('\n', at + 1) - at - 6);
  engine.wait_for("never", 300);  // pondering now
  size_t from = engine.output.size();
  engine.send("hint");
  ASSERT_TRUE(engine.wait_for("Hint: ", 5000, from)) << engine.output.substr(from);
  from = engine.output.size();
  engine.send("d2d4");
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000, from > 0 ? from - 1 : 0)) << engine.output.substr(from);
  const size_t at2 = engine.output.find("\nmove ", from > 0 ? from - 1 : 0);
  const std::string second = engine.output.substr(at2 + 6, engine.output.find('\n', at2 + 1) - at2 - 6);
  EXPECT_EQ(engine.finish(5000), 0);
  EXPECT_EQ(engine.output.find("Illegal move"), std::string::npos) << engine.output;

  // The two replies are legal in the game they belong to.
  const process_result_t check = run_engine("xboard\nnew\nforce\ne2e4\n" + first + "\nd2d4\n" + second + "\n");
  EXPECT_EQ(check.out.find("Illegal move"), std::string::npos) << first << " " << second;
}

// With a ponder move known but nothing to ponder (force mode), the engine waits for input
// instead of going round its loop.
TEST(EngineLive, IdleInForceModeWithAPonderMove) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("hard");
  engine.send("sd 4");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000)) << engine.output;
  engine.send("force");
  engine.wait_for("never", 200);
  const double before = engine.cpu_seconds();
  engine.wait_for("never", 1000);
  EXPECT_LT(engine.cpu_seconds() - before, 0.3);
  const size_t from = engine.output.size();
  engine.send("moves");
  EXPECT_TRUE(engine.wait_for(" moves\n", 5000, from));
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(EngineLive, UndoInPlayModeLetsTheEngineThinkAgain) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("st 0.05");
  engine.send("e2e4");
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000)) << engine.output;
  const size_t from = engine.output.size();
  engine.send("undo");
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000, from > 0 ? from - 1 : 0)) << engine.output.substr(from);
  EXPECT_EQ(engine.finish(5000), 0);
}

TEST(EngineLive, NodeRateWithoutFixedTimeWarnsBeforeEveryMove) {
  const process_result_t r = run_engine("xboard\nnew\nnps 2000\ne2e4\n");
  const std::string warning = "telluser Warning: specifying NPS without fixed time per move is not implemented\n";
  const size_t at = r.out.find(warning);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nmove ", at), std::string::npos) << r.out;
}

}  // namespace
