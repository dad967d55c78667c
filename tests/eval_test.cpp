// The static evaluation, king safety and the exchange evaluation.

#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "rules/movegen.h"
#include "rules/rules.h"
#include "support.h"

namespace {

int eval_of(game_t *game) {
  const board_t &board = game->board;
  return static_evaluation(board, board.side_to_move, -16000, 16000);
}

int eval_fen(variant v, const char *fen) {
  game_t *game = make_game(v, fen);
  const int score = eval_of(game);
  end_game(game);
  return score;
}

// The move of the list from `from` to `to` (the first one listed).
move_t find_move(game_t *game, const char *from, const char *to) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  const int n = validate_move(&list, sq(from), sq(to));
  return n >= 0 ? list.move[n] : 0;
}

// The games whose armies are alike start level, whoever is to move.
TEST(Evaluation, SymmetricStartsAreLevel) {
  for (const variant v : {variant::standard, variant::berolina}) {
    EXPECT_EQ(eval_fen(v, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
    EXPECT_EQ(eval_fen(v, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
  }
  EXPECT_EQ(eval_fen(variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[HEhe] w KQBCDFGkqbcdfg - 0 1"), 0);
}

TEST(Evaluation, IsNegatedForBlackAndIgnoresTheWindow) {
  const char *fens[] = {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                        "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "8/8/8/3k4/8/8/1R6/K7 w - - 0 1"};
  for (const char *fen : fens) {
    game_t *game = make_game(variant::standard, fen);
    const board_t &board = game->board;
    const int white = static_evaluation(board, WHITE, -16000, 16000);
    EXPECT_EQ(static_evaluation(board, BLACK, -16000, 16000), -white) << fen;
    EXPECT_EQ(static_evaluation(board, WHITE, -5, 5), white) << fen;
    end_game(game);
  }
}

// The position seen from the other side: ranks in reverse order, colours swapped.
std::string mirrored(const std::string &fen) {
  const std::string board = fen.substr(0, fen.find(' '));
  std::string out;
  size_t end = board.size();
  while (end != std::string::npos) {
    const size_t start = board.rfind('/', end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    if (!out.empty()) out += '/';
    for (size_t i = from; i < end; i++) {
      const char c = board[i];
      out += char(isupper(static_cast<unsigned char>(c)) ? tolower(c) : toupper(c));
    }
    end = start;
  }
  return out + " w - - 0 1";
}

// Turned round with the colours swapped, a position of a game whose armies are alike scores
// the same for the other side.
TEST(Evaluation, MirroredPositionsScoreAlike) {
  struct {
    variant game;
    const char *fen;
  } cases[] = {
      {variant::standard, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w - - 0 1"},
      {variant::standard, "8/5pk1/6p1/3P4/1p6/1P3KP1/8/8 w - - 0 1"},
      {variant::berolina, "rnbqkbnr/1ppppppp/8/2p5/8/1P4P1/P1PPPP1P/RNBQKBNR w - - 0 1"},
      {variant::berolina, "1nbqkbnr/1ppp1ppp/4p3/2p5/r7/1P3PP1/P1PP3P/RNBQKBNR w - - 0 1"},
      {variant::berolina, "4k3/1p3p2/8/3P4/6p1/P7/5P2/4K3 w - - 0 1"},
      // Pawns on one side only of a file, with rooks on it and few pieces left.
      {variant::standard, "r3k3/1ppppppp/8/8/8/8/P1PPPPPP/R3K3 w - - 0 1"},
      {variant::standard, "rnbqkbnr/pppppppp/8/8/8/8/8/RNBQKBNR w - - 0 1"},
      {variant::berolina, "4k3/1ppppppp/8/8/8/8/P1PPPPPP/4K3 w - - 0 1"},
      // Threats: pieces attacked by pawns, minor pieces, rooks and the king, pieces hanging.
      {variant::standard, "r2qk2r/ppp2ppp/2n1bn2/1B1pp3/1b1PP1Q1/2N1BN2/PPP2PPP/R3K2R w - - 0 1"},
      {variant::standard, "4k3/3n4/2P1b3/1r2Q3/3K4/5N2/8/8 w - - 0 1"},
  };
  for (const auto &c : cases) EXPECT_EQ(eval_fen(c.game, c.fen), -eval_fen(c.game, mirrored(c.fen).c_str())) << c.fen;
}

// The pawn structure term: passed pawns by advancement, protection and pieces in front,
// and neighbours; the same for either side. The points come from the game's weights.
TEST(Evaluation, PawnStructureOfEitherSide) {
  ensure_engine_initialised();
  const eval_weights_t &w = rules_of(STANDARD_GAME).weights;
  const auto passed = [&w](int ranks) { return w.passed_per_advance * ranks - w.passed_offset; };
  ASSERT_GT(passed(4), 0);  // the cases below need a pawn four ranks up to count as passed
  struct {
    const char *fen;  // Black's pawns
    int expected;
  } cases[] = {
      {"k7/8/8/8/8/8/4p3/K7 w - - 0 1", passed(6)},         // passed on e2, nothing in front
      {"k7/8/8/8/8/8/4p3/K2N4 w - - 0 1", passed(6) >> 2},  // a White piece in front: a quarter
      {"k7/8/8/8/8/8/4p3/K3n3 w - - 0 1", passed(6) / 2},   // a Black piece in front: a half
      // e2 protected; d3 passed with e2 in front, and e2 its neighbour.
      {"k7/8/8/8/8/3p4/4p3/K7 w - - 0 1", passed(6) + w.protected_passer_bonus + passed(5) / 2 + w.pawn_neighbour},
      {"k7/8/8/8/8/8/4p3/K3P3 w - - 0 1", 0},                                    // a White pawn in front: not passed
      {"k7/8/8/8/3pp3/8/8/K7 w - - 0 1", 2 * passed(4) + 2 * w.pawn_neighbour},  // advanced four ranks, neighbours
      {"k7/8/8/3pp3/8/8/8/K7 w - - 0 1", 2 * w.pawn_neighbour},                  // three ranks: only the neighbours
      {"k7/8/8/8/8/8/3Pp3/K7 w - - 0 1", passed(6)},  // a White pawn beside the path does not stop it
  };
  for (const auto &c : cases) {
    game_t *game = make_game(variant::standard, c.fen);
    EXPECT_EQ(evaluate_pawns(game->board, BLACK), c.expected) << c.fen;
    end_game(game);
    const std::string white = mirrored(c.fen);
    game = make_game(variant::standard, white.c_str());
    EXPECT_EQ(evaluate_pawns(game->board, WHITE), c.expected) << white;
    EXPECT_EQ(evaluate_pawns(game->board, BLACK), 0) << white;
    end_game(game);
  }
}

// A White pawn on d6 against a pawn beside or in front of it: an orthodox pawn on c7
// attacks d6, a hoplite there only steps away from the pawn's path; one on d7 attacks d6.
TEST(Evaluation, WhitePassedPawnAgainstHoplites) {
  struct {
    variant game;
    const char *fen;
    int expected;
  } cases[] = {
      {variant::spartan, "k7/8/3P4/8/8/8/8/K7 w - - 0 1", 100},
      {variant::spartan, "k7/2h5/3P4/8/8/8/8/K7 w - - 0 1", 100},
      {variant::spartan, "k7/3h4/3P4/8/8/8/8/K7 w - - 0 1", 0},
      {variant::standard, "k7/2p5/3P4/8/8/8/8/K7 w - - 0 1", 0},
  };
  for (const auto &c : cases) {
    game_t *game = make_game(c.game, c.fen);
    EXPECT_EQ(evaluate_pawns(game->board, WHITE), c.expected) << c.fen;
    end_game(game);
  }
}

TEST(Evaluation, KnightAgainstBareKingFallsBackToThePositionalPart) {
  // The bare-king term alone: 84 for a cornered king, less 8 per step of the attacking king.
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/8/1N2K3 w - - 0 1"), 84 - 8 * 7);
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/8/1N2K3 b - - 0 1"), -(84 - 8 * 7));
}

TEST(Evaluation, RookAgainstBareKingDrivesTheKingToTheCorner) {
  const int cornered = eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 0 1");
  const int central = eval_fen(variant::standard, "8/8/8/3k4/8/8/1R6/K7 w - - 0 1");
  EXPECT_GT(cornered, 400);
  // The bare-king terms, and mobility in eighths, summed before it is divided (chess counts
  // only safe squares, each twice): the rook's 14 squares at 21, White's king's 2 and the
  // defending king's 3 or 8 at -10.
  const int rook_and_king = 14 * 21 * 2 + 2 * -10 * 2;
  EXPECT_EQ(cornered - central,
            (84 - 8 * 7) - (12 - 8 * 4) + (rook_and_king - 3 * -10 * 2) / 8 - (rook_and_king - 8 * -10 * 2) / 8);
}

TEST(Evaluation, FiftyMoveCounterFadesTheScore) {
  const int base = eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 0 1");
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 80 1"), base);
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 90 1"), base * 11 / 20);
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 101 1"), 0);
  // Beyond the draw the score stays at nothing rather than changing sign.
  EXPECT_EQ(eval_fen(variant::standard, "7k/8/8/8/8/8/1R6/K7 w - - 120 1"), 0);
}

// Pieces in hand count by how many back-rank pieces can still open a gate.
TEST(Evaluation, HeldPiecesCountByUnmovedBackRankPieces) {
  struct {
    const char *castling;
    int expected;
  } cases[] = {
      {"KQBCDFG", 825 + 900},              // eight unmoved: full value
      {"BCDFG", 825 + 900},                // five: full value
      {"BCD", 825 * 3 / 8 + 900 * 3 / 8},  // three: three eighths
      {"BC", 825 / 8 + 900 / 8},           // two: one eighth
  };
  for (const auto &c : cases) {
    const std::string board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const std::string tail = std::string(" w ") + c.castling + " - 0 1";
    const int with = eval_fen(variant::seirawan, (board + "[HE]" + tail).c_str());
    const int without = eval_fen(variant::seirawan, (board + "[-]" + tail).c_str());
    EXPECT_EQ(with - without, c.expected) << c.castling;
  }
  // Black's hand counts against White the same way.
  const int black_hand = eval_fen(variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[he] w KQkq - 0 1");
  const int no_hand = eval_fen(variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[-] w KQkq - 0 1");
  EXPECT_EQ(no_hand - black_hand, 825 + 900);
  EXPECT_EQ(eval_fen(variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[HEhe] w KQkq - 0 1"), 0);
}

TEST(Evaluation, SpartanKingsSideBySideHoldAgainstALoneQueen) {
  const int adjacent = eval_fen(variant::spartan, "3kk3/8/8/8/8/8/8/Q3K3 w - - 0 1");
  const int apart = eval_fen(variant::spartan, "k6k/8/8/8/8/8/8/Q3K3 w - - 0 1");
  EXPECT_LT(adjacent, 100);
  EXPECT_GT(apart, 300);
}

TEST(Evaluation, StaysInsideTheMateBound) {
  EXPECT_EQ(
      eval_fen(variant::standard, "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK/QQQQQQ1k w - - 0 1"),
      EVAL_LIMIT);
  EXPECT_EQ(
      eval_fen(variant::standard, "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqk/qqqqqq1K w - - 0 1"),
      -EVAL_LIMIT);
}

// Each game's rules carry its own table; making one game changes no other.
TEST(EvaluationTables, AsTheArmiesMakeThem) {
  ensure_engine_initialised();
  const auto &orthodox = rules_of(STANDARD_GAME).piece_table;
  end_game(make_game(variant::spartan));
  const int weights[NUM_PIECE_TYPES] = {1, 8, 8, 12, 24, 8, 1, 12, 16, 20, 20, 8, 20};
  for (int t = 0; t < NUM_PIECE_TYPES; t++) EXPECT_EQ(king_safety_weight[t], weights[t]) << "type " << t;
  // Chess has tables of its own, one for each end of the game: the king hides in the
  // middlegame and comes to the centre in the endgame; both armies' pawns share one table.
  EXPECT_EQ(orthodox[MIDGAME][KNIGHT][sq("e4")], 28);
  EXPECT_EQ(orthodox[ENDGAME][KNIGHT][sq("e4")], 16 - 56);
  EXPECT_GT(orthodox[MIDGAME][KING][sq("g1")], orthodox[MIDGAME][KING][sq("e4")]);
  EXPECT_LT(orthodox[ENDGAME][KING][sq("g1")], orthodox[ENDGAME][KING][sq("e4")]);
  for (int phase = MIDGAME; phase < NUM_PHASES; phase++)
    for (int s = 0; s < 64; s++) EXPECT_EQ(orthodox[phase][HOPLITE][s], orthodox[phase][PAWN][s]) << s;
  EXPECT_EQ(psq_map[BLACK][sq("e5")], sq("e4"));
  EXPECT_EQ(lone_king_table[sq("a1")], 84);
  EXPECT_EQ(lone_king_table[sq("h8")], 84);
  EXPECT_EQ(lone_king_table[sq("e5")], 12);

  // Hoplites are rewarded for advancing, with no rook-file penalty.
  const auto &spartan = rules_of(SPARTAN_GAME).piece_table[MIDGAME];
  EXPECT_EQ(spartan[HOPLITE][psq_map[BLACK][sq("e5")]], 18);
  EXPECT_EQ(spartan[HOPLITE][psq_map[BLACK][sq("a5")]], 18);

  // Berolina's own weights: pawns take 96% of the centre and lose 31 on a rook file. Black's
  // pawns move as White's do, so they share White's table (seen from Black's side).
  const auto &berolina = rules_of(BEROLINA_GAME).piece_table[MIDGAME];
  EXPECT_EQ(berolina[PAWN][sq("a4")], 5 - 31);
  for (int s = 0; s < 64; s++) EXPECT_EQ(berolina[HOPLITE][s], berolina[PAWN][s]) << s;
  // Games without tables of their own have one table for the whole game.
  for (game_kinds kind : {SPARTAN_GAME, BEROLINA_GAME})
    for (int t = 0; t < NUM_PIECE_TYPES; t++)
      for (int s = 0; s < 64; s++)
        EXPECT_EQ(rules_of(kind).piece_table[MIDGAME][t][s], rules_of(kind).piece_table[ENDGAME][t][s]);
}

TEST(KingSafety, UnattackedKingBehindThreePawnsHasIndexZero) {
  game_t *game = make_game(variant::standard, "4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1");
  attack_t a;
  collect_attacks(game->board, a);
  EXPECT_EQ(evaluate_king_safety(game->board, sq("e1"), WHITE, a), -2);
  // The same king two ranks up, with nothing in front, is worse off.
  EXPECT_LT(evaluate_king_safety(game->board, sq("e3"), WHITE, a), -2);
  end_game(game);
}

TEST(KingSafety, NeverBeyondTheWorstPenalty) {
  game_t *game = make_game(variant::standard, "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/8/8/8/4K2k w - - 0 1");
  attack_t a;
  collect_attacks(game->board, a);
  for (int s = 0; s < 64; s++) EXPECT_GE(evaluate_king_safety(game->board, s, WHITE, a), -237);
  end_game(game);
}

TEST(KingSafety, ScaledByTheEnemyArmy) {
  const int c = -100;
  EXPECT_EQ(scale_by_army(c, 96), c);
  EXPECT_EQ(scale_by_army(c, 72), c * 5184 / 9216);
  EXPECT_EQ(scale_by_army(c, 8), c * 64 / 9216);
  EXPECT_EQ(combine_spartan_kings(-20, -30), -12);
}

TEST(ExchangeEvaluation, Cases) {
  struct {
    variant v;
    const char *fen, *from, *to;
    int expected;
  } cases[] = {
      {variant::standard, "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 300},     // undefended knight
      {variant::standard, "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -850},   // queen for a pawn
      {variant::standard, "3b3k/4r3/8/8/8/8/4R3/4R1K1 w - - 0 1", "e2", "e7", 350},  // the e1 rook joins
      {variant::standard, "4k3/8/8/3p4/8/8/3N4/4K3 w - - 0 1", "d2", "c4", -300},    // quiet, onto a pawn
      {variant::standard, "4k3/8/4p3/3q4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 950},   // returns at once
      {variant::spartan, "4k3/8/4h3/g3l3/8/3N4/1B6/4K3 w - - 0 1", "d3", "e5", 0},   // the hoplite first
      // Sliders behind a capturer join once it has left: the rook on d8 behind the one on
      // d7, the queen behind the rook, the queen on d1 behind the rook that took.
      {variant::standard, "3r2k1/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2", "d5", -400},
      {variant::standard, "3q2k1/3r4/8/3p4/8/3R4/3R4/4K3 w - - 0 1", "d3", "d5", -400},
      {variant::standard, "6k1/3r4/3r4/3p4/8/3R4/3R4/3QK3 w - - 0 1", "d3", "d5", 100},
  };
  for (const auto &c : cases) {
    game_t *game = make_game(c.v, c.fen);
    const move_t move = find_move(game, c.from, c.to);
    ASSERT_NE(move, 0u) << c.fen << " " << c.from << c.to;
    EXPECT_EQ(static_exchange_evaluation(game->board, move), c.expected) << c.fen << " " << c.from << c.to;
    end_game(game);
  }
}

TEST(ExchangeEvaluation, MoveValueOfEveryKind) {
  game_t *game = make_game(variant::seirawan);
  const move_t gated_knight = add_gate_drop(encode_normal_move(KNIGHT, WHITE, 6, 21), MARSHAL, WHITE, 6);
  EXPECT_EQ(move_value(piece_value, gated_knight, WHITE), 900);
  EXPECT_EQ(move_value(piece_value, encode_capture_promotion_move(PAWN, WHITE, 54, ROOK, 63, QUEEN), WHITE),
            500 + 950 - 100);
  EXPECT_EQ(move_value(piece_value, encode_capture_move(HOPLITE, BLACK, 52, KNIGHT, 44), BLACK), 300);
  EXPECT_EQ(move_value(piece_value, encode_castle_move(WHITE, 4, ROOK, 7, 6, 5), WHITE), 0);
  EXPECT_EQ(move_value(piece_value, encode_drop_move(WARLORD, BLACK, 28), BLACK), 825);
  end_game(game);
}

TEST(ExchangeEvaluation, CrowdedSquareStaysInsideTheSwapList) {
  // Every kind of attacker around d4, for both sides.
  game_t *game = make_game(variant::spartan, "8/1QcQcQ2/1lNQNl2/1QQhQQ2/1lNQNl2/1QcQcQ2/8/K6k w - - 0 1");
  movelist_t list;
  generate_moves(list, game->board, WHITE);
  for (int n = 0; n < list.num_moves; n++) static_exchange_evaluation(game->board, list.move[n]);
  end_game(game);
}

TEST(EvalCommand, PrintsTheScoreOfTheSideToMove) {
  // The hand-written evaluation, which scores the start as even.
  const process_result_t r = run_engine("xboard\noption Use NNUE=0\nnew\neval\nforce\ne2e4\neval\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n0\n"), std::string::npos) << r.out;
}

}  // namespace

// A king that may still castle is judged by the safer of its squares and the castled one,
// wherever the start put king and rook.
TEST(KingSafety, CastlingCountsWhereverTheRooksStarted) {
  struct {
    variant game;
    const char *with_right, *without;
  } cases[] = {
      {variant::standard, "r3k2r/pppq1ppp/8/8/8/8/5PPP/R3K2R w KQkq - 0 1",
       "r3k2r/pppq1ppp/8/8/8/8/5PPP/R3K2R w Qkq - 0 1"},
      {variant::chess960, "r3k2r/pppq1ppp/8/8/8/8/5PPP/RK5R w HAha - 0 1",
       "r3k2r/pppq1ppp/8/8/8/8/5PPP/RK5R w Aha - 0 1"},
  };
  for (const auto &c : cases) EXPECT_GT(eval_fen(c.game, c.with_right), eval_fen(c.game, c.without)) << c.with_right;
}
