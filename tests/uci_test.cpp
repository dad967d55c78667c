// The UCI front end through the real process: the handshake and options, positions
// and moves in each game, "go" with its limits, bad input, and the lines that come
// while the engine thinks.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace {

const std::string HANDSHAKE =
    "id name " + engine_identity() +
    "\n"
    "id author the Tolvaren developers\n"
    "option name Hash type spin default 24 min 1 max 65536\n"
    "option name Clear Hash type button\n"
    "option name Ponder type check default false\n"
    "option name UCI_Variant type combo default chess var chess var spartan var seirawan var berolina var chess960\n"
    "option name UCI_AnalyseMode type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "option name Threads type spin default 1 min 1 max 1024\n"
    "option name MultiPV type spin default 1 min 1 max 256\n"
    "option name Skill Level type spin default 20 min 0 max 20\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name UCI_Elo type spin default 1500 min 720 max 2600\n"
    "option name Move Overhead type spin default 50 min 0 max 5000\n"
    "option name EvalFile type string default <empty>\n"
    "option name Debug Log File type string default <empty>\n"
    "option name Use NNUE type check default true\n"
    "uciok\n";

// The number of "go" lines in the input.
int go_lines(const std::string &input) {
  int count = input.compare(0, 3, "go ") == 0 || input.compare(0, 3, "go\n") == 0;
  for (size_t at = input.find("\ngo"); at != std::string::npos; at = input.find("\ngo", at + 1))
    count += at + 3 >= input.size() || input[at + 3] == ' ' || input[at + 3] == '\n';
  return count;
}

// What the engine wrote after its answer to "uci", for input that follows it. The input
// stays open until every "go" has its bestmove, as an interface's does.
std::string uci_reply(const std::string &input) {
  const int goes = go_lines(input);
  const process_result_t r = goes ? run_engine_until("uci\n" + input, "bestmove ", goes) : run_engine("uci\n" + input);
  EXPECT_EQ(r.status, 0) << input;
  const size_t ok = r.out.find("uciok\n");
  EXPECT_NE(ok, std::string::npos) << r.out;
  return ok == std::string::npos ? r.out : r.out.substr(ok + 6);
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &start) {
  std::vector<std::string> found;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.compare(0, start.size(), start) == 0) found.push_back(line);
    at = end + 1;
  }
  return found;
}

std::string last_bestmove(const std::string &text) {
  const auto moves = lines_starting(text, "bestmove");
  return moves.empty() ? "" : moves.back();
}

TEST(Uci, HandshakeComesAfterTheBannerAndEndsThePrompt) {
  const process_result_t r = run_engine("uci\nisready\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner() + "#[-]>\n" + HANDSHAKE + "readyok\n");
}

// Only the first line picks the protocol: later, "uci" is an unknown xboard command.
TEST(Uci, OnlyTheFirstLineSwitches) {
  const process_result_t r = run_engine("xboard\nuci\n");
  EXPECT_NE(r.out.find("Error (unknown command): uci\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("uciok"), std::string::npos) << r.out;
}

TEST(Uci, OptionsAndTheirRefusals) {
  struct {
    const char *input, *expected;
  } cases[] = {
      {"setoption name Hash value 1\nsetoption name hash value 64\nsetoption name Clear Hash\n", ""},
      {"setoption name Ponder value true\nsetoption name UCI_AnalyseMode value true\n", ""},
      {"setoption name Move Overhead value 0\nsetoption name move overhead value 5000\n", ""},
      {"setoption name UCI_Variant value spartan\nsetoption name UCI_Variant value normal\n", ""},
      {"setoption name Hash value 0\n", "info string option Hash takes a number from 1 to 65536, not '0'\n"},
      {"setoption name Hash value lots\n", "info string option Hash takes a number from 1 to 65536, not 'lots'\n"},
      {"setoption name Move Overhead value -5\n",
       "info string option Move Overhead takes a number from 0 to 5000, not '-5'\n"},
      {"setoption name Ponder value maybe\n", "info string option Ponder takes true or false, not 'maybe'\n"},
      {"setoption name UCI_Variant value crazyhouse\n",
       "info string unknown variant 'crazyhouse'; this engine plays chess, spartan, seirawan, berolina and chess960\n"},
      {"setoption name Threads value 4\nsetoption name threads value 1024\nsetoption name Threads value 1\n", ""},
      {"setoption name Threads value 0\n", "info string option Threads takes a number from 1 to 1024, not '0'\n"},
      {"setoption name Threads value 1025\n", "info string option Threads takes a number from 1 to 1024, not '1025'\n"},
      {"setoption name Contempt value 4\n", "info string no such option: Contempt\n"},
      {"setoption Hash 5\nsetoption name\n",
       "info string setoption needs: setoption name NAME [value VALUE]\n"
       "info string setoption needs: setoption name NAME [value VALUE]\n"},
      {"frobnicate now\nstop\nponderhit\ndebug on\n\n", "info string unknown command: frobnicate\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(uci_reply(c.input), c.expected) << c.input;
}

// A bad position leaves the last good one: here White's only move is Kxg2.
TEST(Uci, BadPositionsLeaveTheLastGoodOne) {
  const std::string good = "position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1\n";
  struct {
    const char *line, *fault;
  } cases[] = {
      {"position fen 7k/8/8/8/8/8/6r1/6K w - - 0 1", "bad FEN (the board does not have eight ranks of eight squares)"},
      {"position fen 7k/8/8/8/8/8/6r1/7KK w - - 0 1", "bad FEN (a rank of the board has more than eight squares)"},
      {"position fen 7k/8/8/8/8/8/6h1/7K w - - 0 1", "bad FEN (a letter in the board is no piece of this game)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K[H] w - - 0 1", "bad FEN (the hand holds a piece this game keeps in no hand)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K", "bad FEN (the side to move is missing)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K x - - 0 1", "bad FEN (the side to move is not w or b)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K w KQX - 0 1", "bad FEN (the castling field has a letter it cannot have)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K w - e9 0 1", "bad FEN (the en-passant field is no square)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K w - - x 1", "bad FEN (the half-move counter is no number)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1 9", "bad FEN (too many fields)"},
      {"position fen 7k/8/8/8/8/8/6r1/6KK w - - 0 1", "bad FEN (White has too many kings)"},
      {"position fen 8/8/8/8/8/8/6r1/7K w - - 0 1", "bad FEN (Black has no king)"},
      {"position fen 6Pk/8/8/8/8/8/6r1/7K w - - 0 1", "bad FEN (a pawn stands on the first or last rank)"},
      {"position fen 7k/8/8/8/8/8/7r/7K b - - 0 1", "bad FEN (the side not to move is in check)"},
      {"position startpos e2e4", "position: unexpected 'e2e4' after startpos"},
      {"position", "position needs: position startpos|fen FEN [moves MOVE...]"},
      {"position fen", "position needs: position startpos|fen FEN [moves MOVE...]"},
  };
  for (const auto &c : cases) {
    const std::string out = uci_reply(good + c.line + "\ngo depth 3\n");
    EXPECT_NE(out.find("info string " + std::string(c.fault)), std::string::npos) << c.line << "\n" << out;
    EXPECT_EQ(last_bestmove(out), "bestmove h1g2") << c.line << "\n" << out;
  }
}

// An illegal move ends the list: the moves before it are played, the fault names it, and
// the search is of the position they reach, not of the last good one (where h1g2 is the
// only move).
TEST(Uci, AnIllegalMoveEndsTheMoveList) {
  const std::string good = "position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1\n";
  struct {
    const char *line, *fault, *reached;
  } cases[] = {
      {"position startpos moves e2e5", "illegal move e2e5 after 0 plies",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1g1", "illegal move e1g1 after 6 plies",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 4 4"},
      {"position startpos moves e2e4 junk", "illegal move junk after 1 plies",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
  };
  for (const auto &c : cases) {
    const process_result_t r = run_engine("uci\n" + good + c.line + "\ngo depth 3\n");
    EXPECT_NE(r.out.find("info string " + std::string(c.fault)), std::string::npos) << c.line << "\n" << r.out;
    EXPECT_EQ(r.out.find("Legal moves"), std::string::npos) << "the list goes to standard error\n" << r.out;
    EXPECT_NE(r.err.find("Legal moves"), std::string::npos) << r.err;
    const std::string best = last_bestmove(r.out);
    ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << r.out;
    game_t *reached = make_game(variant::standard, c.reached);
    EXPECT_NE(legal_move_named(reached, best.substr(9, best.find(' ', 9) - 9).c_str()), 0u) << c.line << ": " << best;
    end_game(reached);
  }
}

// Moves in the forms interfaces write them, in each game, and what each game refuses.
TEST(Uci, MovesOfEachGame) {
  struct {
    const char *variant, *position;
    bool legal;
  } cases[] = {
      {"chess", "startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8", true},
      {"chess", "fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n", true},
      {"chess", "fen r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7a8q e8e7 a8a7", true},
      {"chess", "startpos moves e2e4 d7d5 e4e5 f7f5 e5f6 e7f6", true},  // en passant
      {"chess", "startpos moves g1f3h", false},
      {"seirawan", "startpos moves g1f3h", true},
      {"seirawan", "startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1h b8c6e", true},  // gated on the king's square
      {"seirawan", "startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 h1e1e", true},        // gated on the rook's square
      {"seirawan", "startpos moves g1f3h g8f6h b1c3h", false},                         // one hawk each
      {"seirawan", "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[HEhe] w KQBCDFGkqbcdfg - 0 1 moves g1f3h", true},
      {"seirawan", "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[HEhe] w BCDFGbcdfgKQkq - 0 1 moves b1c3e", true},
      {"seirawan", "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[-] w KQkq - 0 1 moves g1f3h", false},
      {"spartan", "startpos moves e2e4 b7c6 g1f3", true},
      {"spartan", "startpos moves e2e4 b7b6", false},                        // hoplites step diagonally
      {"spartan", "fen 4k3/8/8/8/8/8/1h6/4K3 b - - 0 1 moves b2a1k", true},  // a second king
      {"spartan", "fen 3kk3/8/8/8/8/8/1h6/4K3 b - - 0 1 moves b2a1k", false},
      {"spartan", "fen 3kk3/8/8/8/8/8/1h6/4K3 b - - 0 1 moves b2c1w", true},
      {"berolina", "startpos moves e2d3 d7e6 d3e4", true},
      {"berolina", "startpos moves e2e3", false},
      {"berolina", "startpos moves e2c4 d7f5", true},
  };
  for (const auto &c : cases) {
    const std::string out = uci_reply(std::string("setoption name UCI_Variant value ") + c.variant + "\nposition " +
                                      c.position + "\ngo depth 2\n");
    EXPECT_EQ(out.find("info string") == std::string::npos, c.legal) << c.variant << " " << c.position << "\n" << out;
    EXPECT_EQ(lines_starting(out, "bestmove ").size(), 1u) << out;
  }
}

// The engine's own moves come back in the same forms: a game of each variant, the engine
// playing both sides from its own bestmoves, stays legal to the end of a few moves.
TEST(Uci, OwnMovesAreTakenBack) {
  for (const char *variant : {"chess", "spartan", "seirawan", "berolina"}) {
    std::string moves;
    for (int ply = 0; ply < 16; ply++) {
      const std::string out = uci_reply(std::string("setoption name UCI_Variant value ") + variant +
                                        "\nposition startpos moves" + moves + "\ngo depth 3\n");
      ASSERT_EQ(out.find("info string"), std::string::npos) << variant << moves << "\n" << out;
      const std::string best = last_bestmove(out);
      ASSERT_EQ(best.compare(0, 9, "bestmove "), 0) << out;
      const std::string move = best.substr(9, best.find(' ', 9) - 9);
      ASSERT_NE(move, "(none)") << variant << moves;
      moves += " " + move;
    }
  }
}

TEST(Uci, InfoLinesAndScores) {
  const std::regex info(
      "info depth \\d+ seldepth \\d+ multipv 1 score (cp -?\\d+|mate -?\\d+) nodes \\d+ nps \\d+ hashfull \\d+ time "
      "\\d+ pv( [a-h][1-8][a-h][1-8][a-z]?)+");
  const std::string out = uci_reply("position startpos moves e2e4\ngo depth 6\n");
  const auto lines = lines_starting(out, "info");
  ASSERT_FALSE(lines.empty()) << out;
  for (const std::string &line : lines) EXPECT_TRUE(std::regex_match(line, info)) << line;
  EXPECT_TRUE(std::regex_search(lines.back(), std::regex("^info depth 6 "))) << out;

  struct {
    const char *fen, *score, *bestmove;
  } cases[] = {
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "score mate 1 ", "bestmove h1h8"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "score mate 2 ", nullptr},
      {"k7/6p1/1K6/8/8/8/8/7R b - - 0 1", "score mate -1 ", nullptr},
  };
  for (const auto &c : cases) {
    const std::string mate = uci_reply(std::string("position fen ") + c.fen + "\ngo depth 8\n");
    const auto infos = lines_starting(mate, "info depth");
    ASSERT_FALSE(infos.empty()) << mate;
    EXPECT_NE(infos.back().find(c.score), std::string::npos) << c.fen << "\n" << mate;
    if (c.bestmove) {
      EXPECT_EQ(last_bestmove(mate), c.bestmove) << mate;
    }
  }
}

TEST(Uci, BestmoveFollowsEveryGo) {
  struct {
    const char *input, *expected;  // the expected bestmove line, or a prefix of it
  } cases[] = {
      {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1\ngo depth 5\n", "bestmove (none)"},      // mated
      {"position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1\ngo movetime 100\n", "bestmove (none)"},  // stalemate
      // Drawn by repetition and by the fifty moves, yet the interface asks for a move.
      {"position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8\ngo depth 3\n", "bestmove "},
      {"position fen 7k/8/8/8/8/8/6r1/7K w - - 100 80\ngo depth 3\n", "bestmove h1g2"},
      {"position startpos\ngo depth 4 searchmoves a2a3\n", "bestmove a2a3"},
      {"position startpos\ngo searchmoves a2a5 h2h4 e2e5 depth 3\n", "bestmove h2h4"},
      {"position startpos\ngo searchmoves a2a5 depth 3\n", "bestmove "},  // none legal: every move
      {"position startpos\ngo nodes 1\n", "bestmove "},
      {"position startpos\ngo depth 1\n", "bestmove "},
      {"position startpos\ngo wtime 1 btime 1\n", "bestmove "},
      {"position startpos\ngo wtime -50 btime 100 winc 0 binc 0\n", "bestmove "},
      {"position startpos\ngo movetime 0\n", "bestmove "},
      {"position startpos\ngo movestogo 1 wtime 200 btime 200\n", "bestmove "},
      {"position startpos\ngo depth x nodes 500\n", "bestmove "},
      {"position startpos\ngo mate 1 depth 4\n", "bestmove "},
  };
  for (const auto &c : cases) {
    const std::string out = uci_reply(c.input);
    const auto best = lines_starting(out, "bestmove");
    ASSERT_EQ(best.size(), 1u) << c.input << out;
    EXPECT_EQ(best[0].compare(0, strlen(c.expected), c.expected), 0) << c.input << out;
    EXPECT_NE(best[0], "bestmove ") << out;
  }
  const std::string refused = uci_reply("position startpos\ngo searchmoves a2a5 h2h4 e2e5 depth 3\n");
  EXPECT_NE(refused.find("info string searchmoves: a2a5 is no legal move here\n"), std::string::npos) << refused;
  EXPECT_NE(refused.find("info string searchmoves: e2e5 is no legal move here\n"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("unknown word"), std::string::npos) << refused;
  EXPECT_NE(uci_reply("position startpos\ngo depth x nodes 500\n").find("info string go: depth needs a number\n"),
            std::string::npos);
}

// A new variant starts from its own start position, and "ucinewgame" from the start too.
TEST(Uci, VariantAndNewGameStartOver) {
  std::string out = uci_reply(
      "position startpos moves e2e4\nsetoption name UCI_Variant value spartan\n"
      "go depth 2 searchmoves e2e4\n");
  EXPECT_EQ(last_bestmove(out).compare(0, 13, "bestmove e2e4"), 0) << out;
  out = uci_reply("position startpos moves e2e4\nucinewgame\ngo depth 2 searchmoves e2e4\n");
  EXPECT_EQ(last_bestmove(out).compare(0, 13, "bestmove e2e4"), 0) << out;
}

// Live ---------------------------------------------------------------------------------------

void start_uci(engine_process_t &engine) {
  engine.send("uci");
  ASSERT_TRUE(engine.wait_for("uciok\n", 10000)) << engine.output;
}

TEST(UciLive, InfiniteSearchAnswersIsreadyAndWaitsForStop) {
  engine_process_t engine;
  start_uci(engine);
  engine.send("position startpos");
  engine.send("go infinite");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 20000)) << engine.output;
  size_t from = engine.output.size();
  engine.send("isready");
  ASSERT_TRUE(engine.wait_for("readyok\n", 5000, from)) << engine.output;
  EXPECT_EQ(engine.output.find("bestmove", from), std::string::npos);
  engine.send("stop");
  ASSERT_TRUE(engine.wait_for("bestmove ", 5000, from)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// A search that has said all it can (a mate found, a single reply, no move) still keeps its
// bestmove until "stop" in an infinite search and until "ponderhit" when pondering.
TEST(UciLive, FinishedSearchWaitsForTheInterface) {
  struct {
    const char *position, *go, *release, *bestmove;
  } cases[] = {
      {"position fen k7/8/1K6/8/8/8/8/7R w - - 0 1", "go infinite", "stop", "bestmove h1h8"},
      {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go infinite", "stop", "bestmove (none)"},
      {"position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1", "go ponder wtime 1000 btime 1000", "ponderhit", "bestmove h1g2"},
  };
  for (const auto &c : cases) {
    engine_process_t engine;
    start_uci(engine);
    engine.send(c.position);
    engine.send(c.go);
    engine.wait_for("never", 500);
    EXPECT_EQ(engine.output.find("bestmove"), std::string::npos) << c.go << engine.output;
    engine.send(c.release);
    EXPECT_TRUE(engine.wait_for(c.bestmove, 5000)) << c.go << engine.output;
    EXPECT_EQ(engine.finish(5000), 0);
  }
}

TEST(UciLive, PonderhitHandsTheSearchToTheClock) {
  engine_process_t engine;
  start_uci(engine);
  engine.send("position startpos moves e2e4 e7e5");
  engine.send("go ponder wtime 2000 btime 2000 winc 0 binc 0");
  ASSERT_TRUE(engine.wait_for("info depth 4 ", 20000)) << engine.output;
  engine.wait_for("never", 300);
  EXPECT_EQ(engine.output.find("bestmove"), std::string::npos) << engine.output;
  engine.send("ponderhit");
  // It now plays by the clock: a move long before the two seconds are gone.
  ASSERT_TRUE(engine.wait_for("bestmove ", 1500)) << engine.output;
  EXPECT_EQ(engine.finish(5000), 0);
}

// Lines that belong after the search: without "stop" an endless search gives way to them,
// a limited one finishes first; either way each is handled, in order.
TEST(UciLive, PositionAndGoDuringASearch) {
  for (const char *go : {"go infinite", "go depth 9"}) {
    engine_process_t engine;
    start_uci(engine);
    engine.send("position startpos");
    engine.send(go);
    ASSERT_TRUE(engine.wait_for("info depth 2 ", 20000)) << engine.output;
    engine.send("position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1");
    engine.send("go depth 3");
    engine.send("isready");
    // "isready" is answered at once; the lines before it keep their turn.
    ASSERT_TRUE(engine.wait_for("readyok\n", 5000)) << engine.output;
    ASSERT_TRUE(engine.wait_for("bestmove h1g2", 20000)) << go << engine.output;
    EXPECT_EQ(lines_starting(engine.output, "bestmove").size(), 2u) << engine.output;
    EXPECT_LT(engine.output.find("readyok\n"), engine.output.find("bestmove h1g2"));
    EXPECT_EQ(engine.finish(5000), 0);
  }
}

TEST(UciLive, QuitOrEndOfInputWhileSearchingEndsTheProcess) {
  for (const bool quit : {true, false}) {
    engine_process_t engine;
    start_uci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.wait_for("info depth 3 ", 20000)) << engine.output;
    if (quit) engine.send("quit");
    EXPECT_EQ(engine.finish(5000), 0) << quit;
  }
}

TEST(UciLive, ClockedMovesComeInTime) {
  struct {
    const char *go;
    int within_ms;
  } cases[] = {
      {"go wtime 1000 btime 1000 winc 10 binc 10", 1000},
      {"go movetime 300", 1000},
      {"go wtime 30000 btime 30000 movestogo 1", 30000},
  };
  for (const auto &c : cases) {
    engine_process_t engine;
    start_uci(engine);
    engine.send("position startpos moves d2d4");
    engine.send(c.go);
    EXPECT_TRUE(engine.wait_for("bestmove ", c.within_ms)) << c.go << engine.output;
    EXPECT_EQ(engine.finish(5000), 0);
  }
}

}  // namespace
