// Chess960: the start positions by number, the castling fields of its FENs, castling
// made and taken back with the king or rook already on its destination, and castling
// over both protocols through the real process. The move counts against the reference
// library are in perft_test (tests/data/perft/chess960.epd).

#include "rules/chess960.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/board.h"
#include "interface/interface.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "rules/rules.h"
#include "support.h"
#include "xboard/xboard.h"

namespace {

// The coordinate texts of the castlings among the position's legal moves, in list order.
std::string castlings(const char *fen) {
  game_t *game = make_game(variant::chess960, fen);
  std::string text;
  for (move_t move : legal_moves(game))
    if (is_castle_move(move)) {
      if (!text.empty()) text += ' ';
      text += move_coordinates(*game->board.rules, move);
    }
  end_game(game);
  return text;
}

TEST(Chess960, StartPositionsByNumber) {
  ensure_engine_initialised();
  struct {
    int number;
    const char *rank;
  } cases[] = {{0, "BBQNNRKR"}, {1, "BQNBNRKR"}, {518, "RNBQKBNR"}, {959, "RKRNNQBB"}, {-1, ""}, {960, ""}};
  for (const auto &c : cases) EXPECT_EQ(chess960_back_rank(c.number), c.rank) << c.number;
  EXPECT_EQ(chess960_start(CHESS960_ORTHODOX_START), std::string(rules_of(STANDARD_GAME).start_fen) + " 0 1");

  // Every number gives another rank, each with bishops on squares of both colours and
  // the king between the rooks.
  std::set<std::string> seen;
  for (int n = 0; n < CHESS960_POSITIONS; n++) {
    const std::string rank = chess960_back_rank(n);
    seen.insert(rank);
    const size_t b1 = rank.find('B'), b2 = rank.rfind('B'), r1 = rank.find('R'), r2 = rank.rfind('R');
    const size_t k = rank.find('K');
    EXPECT_NE(b1 % 2, b2 % 2) << n << " " << rank;
    EXPECT_TRUE(r1 < k && k < r2) << n << " " << rank;
  }
  EXPECT_EQ(seen.size(), size_t(CHESS960_POSITIONS));
}

// K and Q name the outermost rook on their side, a file letter the rook on that file;
// letters naming no rook, or a second rook on one side, give nothing.
TEST(Chess960, CastlingFieldsNameTheRook) {
  struct {
    const char *fen, *castlings;
  } cases[] = {
      {"rk5r/8/8/8/8/8/8/2RK3R w KQkq - 0 1", "d1c1 d1h1"},
      {"rk5r/8/8/8/8/8/8/2RK3R w CHah - 0 1", "d1c1 d1h1"},
      {"rk5r/8/8/8/8/8/8/2RK3R w Hah - 0 1", "d1h1"},
      {"rk5r/8/8/8/8/8/8/2RK3R w - - 0 1", ""},
      {"rk5r/8/8/8/8/8/8/2RK3R w 0 1", "d1c1 d1h1"},
      {"rk5r/8/8/8/8/8/8/R1K4R b KQkq - 0 1", "b8a8 b8h8"},
      {"rk5r/8/8/8/8/8/8/2RK3R b KQkq - 0 1", ""},  // c8 is attacked
      // The inner rook needs its letter; K names h1, whose way g1 blocks.
      {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "e1g1"},
      {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", ""},
      {"4k3/8/8/8/8/8/8/4K1RR w HG - 0 1", ""},
      {"4k3/8/8/8/8/8/8/4K1RR w EFa - 0 1", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(castlings(c.fen), c.castlings) << c.fen;

  // Both forms of one position are one position.
  game_t *x_fen = make_game(variant::chess960, "rk5r/8/8/8/8/8/8/2RK3R w KQkq - 0 1");
  game_t *shredder = make_game(variant::chess960, "rk5r/8/8/8/8/8/8/2RK3R w CHah - 0 1");
  EXPECT_EQ(x_fen->board.hash, shredder->board.hash);
  EXPECT_EQ(x_fen->board.init, shredder->board.init);
  end_game(x_fen);
  end_game(shredder);
}

// The king's way, its own square to its destination, must be safe, the rook lifted;
// every square either crosses or reaches must be empty but for the two of them.
TEST(Chess960, CastlingWaysAndAttacks) {
  struct {
    const char *fen, *castlings;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/qRK4R w BH - 0 1", "c1h1"},      // the b1 rook shields c1 from a1
      {"4r1k1/8/8/8/8/8/8/R5KR w AH - 0 1", "g1h1"},     // long passes e1
      {"6k1/8/8/8/8/8/8/R5KR w AH - 0 1", "g1a1 g1h1"},  // the king already on g1
      {"4k3/8/8/8/8/b7/8/RK6 w A - 0 1", ""},            // into check on c1
      {"4k3/8/8/8/8/8/8/RK1n4 w A - 0 1", ""},           // the rook's d1 taken
      {"4k3/8/8/8/8/8/8/RKn5 w A - 0 1", ""},            // the king's c1 taken
      {"4r1k1/8/8/8/8/8/8/1K5R w H - 0 1", ""},          // through check on e1
      {"1k6/8/8/8/8/8/1r6/1K5R w H - 0 1", ""},          // in check
  };
  for (const auto &c : cases) EXPECT_EQ(castlings(c.fen), c.castlings) << c.fen;
}

// King and rook swap squares, or one stays: the board, key and rights afterwards are
// those of the position set up directly, and taking back restores the first.
TEST(Chess960, CastlingMadeAndTakenBack) {
  struct {
    const char *fen, *move, *after;
  } cases[] = {
      {"rk5r/8/8/8/8/8/8/2RK3R w KQkq - 0 1", "d1c1", "rk5r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
      {"rk5r/8/8/8/8/8/8/2RK3R w KQkq - 0 1", "O-O", "rk5r/8/8/8/8/8/8/2R2RK1 b kq - 1 1"},
      {"6k1/8/8/8/8/8/8/R5KR w AH - 0 1", "g1h1", "6k1/8/8/8/8/8/8/R4RK1 b - - 1 1"},
      {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "e1g1", "4k3/8/8/8/8/8/8/5RKR b - - 1 1"},
      {"rk5r/8/8/8/8/8/8/R1K4R b KQkq - 0 1", "O-O-O", "2kr3r/8/8/8/8/8/8/R1K4R w KQ - 1 2"},
  };
  for (const auto &c : cases) {
    game_t *game = make_game(variant::chess960, c.fen);
    const board_t before = game->board;
    ASSERT_TRUE(input_move(game, c.move)) << c.fen << " " << c.move;
    game_t *direct = make_game(variant::chess960, c.after);
    EXPECT_EQ(game->board.hash, direct->board.hash) << c.fen << " " << c.move;
    EXPECT_EQ(game->board.hash, compute_hash(game->board));
    EXPECT_EQ(game->board.occ, direct->board.occ);
    EXPECT_EQ(game->board.bbp[KING], direct->board.bbp[KING]);
    EXPECT_EQ(game->board.bbp[ROOK], direct->board.bbp[ROOK]);
    EXPECT_TRUE(board_is_ok(game->board));
    takeback(game);
    EXPECT_EQ(game->board.hash, before.hash);
    EXPECT_EQ(game->board.init, before.init);
    EXPECT_EQ(game->board.occ, before.occ);
    end_game(direct);
    end_game(game);
  }
}

// The orthodox game keeps writing castling as the king's two-square step.
TEST(Chess960, OnlyChess960WritesTheKingTakingItsRook) {
  const char *fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  game_t *orthodox = make_game(variant::standard, fen);
  EXPECT_FALSE(input_move(orthodox, "e1h1"));
  EXPECT_TRUE(input_move(orthodox, "e1g1"));
  EXPECT_EQ(move_coordinates(*orthodox->board.rules, orthodox->ply[0].move), "e1g1");
  end_game(orthodox);
  game_t *shuffled = make_game(variant::chess960, fen);
  EXPECT_TRUE(input_move(shuffled, "e1h1"));
  EXPECT_EQ(move_coordinates(*shuffled->board.rules, shuffled->ply[0].move), "e1h1");
  EXPECT_EQ(move_announcement(*shuffled->board.rules, shuffled->ply[0].move), "O-O");
  end_game(shuffled);
}

// Which side a castling is on follows the king's destination, not the way it steps: a king
// on b1 steps toward the h-file to castle long, one on g1 does not step to castle short.
TEST(Chess960, CastlingIsNamedByTheKingsDestination) {
  struct {
    const char *fen, *king_takes_rook, *name;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/RK2R3 w A - 0 1", "b1a1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", "O-O"},
      {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1a1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1h1", "O-O"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.king_takes_rook);
    game_t *game = make_game(variant::chess960, c.fen);
    ASSERT_TRUE(input_move(game, c.king_takes_rook));
    const move_t move = game->ply[0].move;
    EXPECT_EQ(move_announcement(*game->board.rules, move), c.name);
    EXPECT_EQ(short_move_string(*game->board.rules, move), c.name);
    EXPECT_EQ(move_string(*game->board.rules, move), c.name);
    // Read back by its name, it is the same move.
    takeback(game);
    ASSERT_TRUE(input_move(game, c.name));
    EXPECT_EQ(game->ply[0].move, move);
    end_game(game);
  }
}

TEST(Chess960, UciCastlesAsTheKingTakingItsRook) {
  const std::string position = "position fen rk5r/8/8/8/8/8/8/2RK3R w KQkq - 0 1";
  const process_result_t on = run_engine_until("uci\nsetoption name UCI_Chess960 value true\n" + position +
                                                   " moves d1c1 b8b7\n" + position + "\ngo depth 1 searchmoves d1h1\n",
                                               "bestmove ");
  EXPECT_NE(on.out.find("bestmove d1h1"), std::string::npos) << on.out;
  EXPECT_EQ(on.out.find("illegal move"), std::string::npos) << on.out;
  // Without the option the king taking its rook is no move.
  const process_result_t off = run_engine("uci\n" + position + " moves d1c1\nisready\n");
  EXPECT_NE(off.out.find("info string illegal move d1c1 after 0 plies"), std::string::npos) << off.out;
  const process_result_t variant = run_engine_until(
      "uci\nsetoption name UCI_Variant value chess960\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\n"
      "go depth 1 searchmoves e1h1\n",
      "bestmove ");
  EXPECT_NE(variant.out.find("bestmove e1h1"), std::string::npos) << variant.out;
}

TEST(Chess960, XboardPlaysFischerandom) {
  // Both castlings in both forms; then White's king has moved and O-O is refused.
  const process_result_t r = run_engine(
      "xboard\nprotover 2\nvariant fischerandom\nsetboard rk5r/8/8/8/8/8/8/2RK3R w CHah - 0 1\nforce\nusermove O-O-O\n"
      "usermove b8a8\nusermove O-O\n");
  EXPECT_NE(r.out.find(",fischerandom\""), std::string::npos) << r.out;
  const size_t refusal = r.out.find("Illegal move");
  EXPECT_EQ(r.out.substr(refusal == std::string::npos ? 0 : refusal, 17), "Illegal move: O-O") << r.out;
  EXPECT_EQ(r.out.find("Illegal move", refusal + 1), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
}

}  // namespace
