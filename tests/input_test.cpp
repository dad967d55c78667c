// Move text from the interface, matched against the generated moves and played.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "rules/movegen.h"
#include "support.h"

namespace {

// The letter of the piece on a square in the variant's FEN letters, or '.' when empty.
char letter_on(const board_t &board, int square) {
  const bitboard_t bb = square_bitboards[square];
  if (!(board.occ & bb)) return '.';
  return board.rules->piece_letters[(board.bbc[WHITE] & bb) ? WHITE : BLACK][board.piece[square]];
}

struct input_case_t {
  const char *label;
  variant game_variant;
  const char *fen;  // nullptr: the start position
  const char *text;
  bool accepted;
  const char *after;  // "e4=P e2=." : the letters expected on squares after the move
  bool diagnostic;    // the list of moves on standard error
};

void PrintTo(const input_case_t &c, std::ostream *os) { *os << c.text; }

class InputMove : public ::testing::TestWithParam<input_case_t> {};

TEST_P(InputMove, PlaysTheNamedMoveOrRefuses) {
  const input_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  const board_t before = game->board;
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);

  testing::internal::CaptureStderr();
  const bool accepted = input_move(game, c.text);
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(accepted, c.accepted);
  EXPECT_TRUE(board_is_ok(game->board));
  if (accepted) {
    EXPECT_EQ(game->moves_played, 1u);
    EXPECT_NE(game->board.side_to_move, before.side_to_move);
  } else {
    EXPECT_EQ(game->moves_played, 0u);
    EXPECT_EQ(game->board.hash, before.hash);
    EXPECT_EQ(game->board.occ, before.occ);
  }
  std::istringstream expected(c.after);
  std::string token;
  while (expected >> token) EXPECT_EQ(letter_on(game->board, sq_of(token)), token[3]) << "on " << token.substr(0, 2);

  if (c.diagnostic) {
    const std::string prefix = "# Legal moves: ";
    ASSERT_EQ(err.substr(0, prefix.size()), prefix);
    EXPECT_EQ(err.back(), '\n');
    std::istringstream moves(err.substr(prefix.size()));
    int count = 0;
    while (moves >> token) count++;
    EXPECT_EQ(count, list.num_moves);
  } else {
    EXPECT_EQ(err, "");
  }
  end_game(game);
}

const char *const CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char *const PROMOTION = "7k/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char *const SEIRAWAN_SHORT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R [HEhe] w KQkq - 0 1";
const char *const SEIRAWAN_LONG = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3KBNR [HEhe] w KQkq - 0 1";
const char *const PINNED_ROOK = "4k3/8/8/8/8/8/8/r1R1K3 [HEhe] w - - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, InputMove,
    ::testing::Values(
        input_case_t{"PawnDoubleStep", variant::standard, nullptr, "e2e4", true, "e4=P e2=.", false},
        input_case_t{"KnightMove", variant::standard, nullptr, "g1f3", true, "f3=N g1=.", false},
        input_case_t{"LeadingBlanks", variant::standard, nullptr, " \te2e4", true, "e4=P", false},
        input_case_t{"NoSuchMove", variant::standard, nullptr, "e2e5", false, "e2=P", true},
        input_case_t{"UpperCaseSquares", variant::standard, nullptr, "E2E4", false, "", true},
        input_case_t{"TooShort", variant::standard, nullptr, "e2", false, "", true},
        input_case_t{"Empty", variant::standard, nullptr, "", false, "", false},
        // Only the first drop is compared, so a drop text names a knight move.
        input_case_t{"DropTextNamesAMove", variant::standard, nullptr, "N@f3", true, "f3=N g1=.", false},
        input_case_t{"DropTextNamesNoMove", variant::standard, nullptr, "N@e4", false, "", true},
        input_case_t{"ShortCastling", variant::standard, CASTLING, "O-O", true, "g1=K f1=R e1=. h1=.", false},
        input_case_t{"LongCastling", variant::standard, CASTLING, "O-O-O", true, "c1=K d1=R e1=. a1=.", false},
        // Only the exact text O-O-O is long castling.
        input_case_t{"LongCastlingWithSign", variant::standard, CASTLING, "O-O-O+", true, "g1=K f1=R a1=R", false},
        input_case_t{"BlackLongCastling", variant::standard, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", true,
                     "c8=k d8=r", false},
        input_case_t{"CastlingNotAllowed", variant::standard, "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "O-O", false, "",
                     true},
        input_case_t{"PromoteLowerCase", variant::standard, PROMOTION, "e7e8q", true, "e8=Q e7=.", false},
        input_case_t{"PromoteUpperCase", variant::standard, PROMOTION, "e7e8Q", true, "e8=Q", false},
        input_case_t{"PromoteKnight", variant::standard, PROMOTION, "e7e8n", true, "e8=N", false},
        // No letter: a queen, as interfaces assume; Spartan hoplites, which have none, make a general.
        input_case_t{"PromoteWithoutLetter", variant::standard, PROMOTION, "e7e8", true, "e8=Q e7=.", false},
        input_case_t{"CapturePromoteWithoutLetter", variant::standard, "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8", true,
                     "d8=Q e7=.", false},
        input_case_t{"BerolinaPromoteWithoutLetter", variant::berolina, "7k/3P4/8/8/8/8/8/4K3 w - - 0 1", "d7c8", true,
                     "c8=Q d7=.", false},
        input_case_t{"SpartanPromoteWithoutLetter", variant::spartan, "4k3/8/8/8/8/8/3h4/7K b - - 0 1", "d2c1", true,
                     "c1=g d2=.", false},
        input_case_t{"PromoteToKingRefused", variant::standard, PROMOTION, "e7e8k", false, "e7=P", false},
        input_case_t{"PromoteToUnknownLetter", variant::standard, PROMOTION, "e7e8x", false, "e7=P", false},
        input_case_t{"SpartanKingPromotion", variant::spartan, "4k3/8/8/8/8/8/3h4/7K b - - 0 1", "d2c1k", true,
                     "c1=k d2=.", false},
        input_case_t{"SpartanGeneralPromotion", variant::spartan, "4k3/8/8/8/8/8/3h4/7K b - - 0 1", "d2c1g", true,
                     "c1=g", false},
        input_case_t{"SpartanThirdKingRefused", variant::spartan, "2k2k2/8/8/8/8/8/3h4/7K b - - 0 1", "d2c1k", false,
                     "d2=h", false},
        input_case_t{"SeirawanGateHawk", variant::seirawan, nullptr, "g1f3h", true, "f3=N g1=H", false},
        input_case_t{"SeirawanGateElephant", variant::seirawan, nullptr, "g1f3e", true, "f3=N g1=E", false},
        input_case_t{"SeirawanNoGate", variant::seirawan, nullptr, "g1f3", true, "f3=N g1=.", false},
        input_case_t{"SeirawanGateQueenRefused", variant::seirawan, nullptr, "g1f3q", false, "g1=N", false},
        input_case_t{"SeirawanCastleGateOnKing", variant::seirawan, SEIRAWAN_SHORT, "e1g1h", true,
                     "g1=K f1=R e1=H h1=.", false},
        input_case_t{"SeirawanCastleGateOnRook", variant::seirawan, SEIRAWAN_SHORT, "h1e1h", true,
                     "g1=K f1=R h1=H e1=.", false},
        input_case_t{"SeirawanCastleNoGate", variant::seirawan, SEIRAWAN_SHORT, "O-O", true, "g1=K f1=R e1=. h1=.",
                     false},
        input_case_t{"SeirawanRookToKingNeedsALetter", variant::seirawan, SEIRAWAN_SHORT, "h1e1", false, "", true},
        input_case_t{"SeirawanLongCastleGateOnRook", variant::seirawan, SEIRAWAN_LONG, "a1e1h", true,
                     "c1=K d1=R a1=H e1=.", false},
        input_case_t{"SeirawanLongCastleGateOnKing", variant::seirawan, SEIRAWAN_LONG, "e1c1e", true,
                     "c1=K d1=R e1=E a1=.", false},
        input_case_t{"SeirawanBlackCastleGateOnRook", variant::seirawan,
                     "rnbqk2r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] b KQkq - 0 1", "h8e8h", true,
                     "g8=k f8=r h8=h e8=.", false},
        input_case_t{"SeirawanBlackLongCastleGateOnRook", variant::seirawan,
                     "r3kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] b KQkq - 0 1", "a8e8e", true,
                     "c8=k d8=r a8=e e8=.", false},
        // Moves that leave the own king attacked are refused, and no list is printed.
        input_case_t{"PinnedBishopRefused", variant::standard, "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", false,
                     "e2=B", false},
        input_case_t{"KingIntoAttackRefused", variant::standard, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", false,
                     "e1=K", false},
        input_case_t{"KingTakesTheRook", variant::standard, "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true, "d2=K",
                     false},
        input_case_t{"InCheckOnlyEvasions", variant::standard, "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1d1", false, "",
                     true},
        input_case_t{"InCheckTakeTheQueen", variant::standard, "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", true, "e2=K",
                     false},
        // A gated piece does not shield its king: the pinned rook stays on its rank.
        input_case_t{"PinnedRookGatingOffTheRank", variant::seirawan, PINNED_ROOK, "c1c4h", false, "c1=R", false},
        input_case_t{"PinnedRookOffTheRank", variant::seirawan, PINNED_ROOK, "c1c4", false, "c1=R", false},
        input_case_t{"PinnedRookAlongTheRankGating", variant::seirawan, PINNED_ROOK, "c1b1h", true, "b1=R c1=H", false},
        input_case_t{"PinnedRookTakesThePinnerGating", variant::seirawan, PINNED_ROOK, "c1a1e", true, "a1=R c1=E",
                     false},
        input_case_t{"PinnedRookAlongTheRank", variant::seirawan, PINNED_ROOK, "c1d1", true, "d1=R c1=.", false}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(InputMove, GatingTakesThePieceFromTheHand) {
  game_t *game = make_game(variant::seirawan);
  ASSERT_TRUE(input_move(game, "g1f3h"));
  EXPECT_EQ(game->board.holdings[WHITE], 1 << MARSHAL);
  EXPECT_EQ(game->board.holdings[BLACK], (1 << WARLORD) | (1 << MARSHAL));
  ASSERT_TRUE(input_move(game, "g8f6e"));
  EXPECT_EQ(game->board.holdings[BLACK], 1 << WARLORD);
  // The hawk is gone from White's hand: it cannot be gated again.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(input_move(game, "b1c3h"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(input_move(game, "b1c3e"));
  EXPECT_EQ(game->board.holdings[WHITE], 0);
  end_game(game);
}

// Square names off the board name no square: "i1" is not a2 by another route.
TEST(InputMove, OffBoardSquareNamesMatchNothing) {
  game_t *game = make_game(variant::standard);
  const uint64_t key = game->board.hash;
  for (const char *text : {"i1i3", "a0a2", "a9a7", "i2i4", "h9h7", "`2`4", "N@i3", "e2e9", "e7e8z"}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(input_move(game, text)) << text;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->board.hash, key) << text;
    EXPECT_EQ(game->moves_played, 0u) << text;
  }
  end_game(game);
}

}  // namespace
