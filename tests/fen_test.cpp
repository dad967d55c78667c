// Reading positions: placement, holdings, side, castling and gating rights, en passant,
// the half-move counter, and text that is not FEN at all.

#include "rules/fen.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>

#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "support.h"

namespace {

// The placement field of the board, written back with the variant's letters.
std::string placement(const board_t &board) {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int s = pack_rank_file(rank, file);
      if (!(board.occ & square_bitboards[s])) {
        empty++;
        continue;
      }
      if (empty) text += char('0' + empty);
      empty = 0;
      const bool white = board.bbc[WHITE] & square_bitboards[s];
      text += board.rules->piece_letters[white ? WHITE : BLACK][board.piece[s]];
    }
    if (empty) text += char('0' + empty);
    if (rank) text += '/';
  }
  return text;
}

constexpr int16_t HAWK_AND_ELEPHANT = (1 << WARLORD) | (1 << MARSHAL);
const char *const ORTHODOX_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

struct fen_case_t {
  const char *label;
  variant game_variant;
  std::string fen;
  const char *placement;  // nullptr: not checked
  sides side;
  const char *ep, *ep_capture;  // "" for none
  int fifty;
  const char *init;
  int16_t white_hand, black_hand;
  bool in_check;
};

void PrintTo(const fen_case_t &c, std::ostream *os) { *os << c.fen; }

class FenReading : public ::testing::TestWithParam<fen_case_t> {};

TEST_P(FenReading, FillsTheBoard) {
  const fen_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen.c_str());
  const board_t &b = game->board;
  if (c.placement) {
    EXPECT_EQ(placement(b), c.placement);
  }
  EXPECT_EQ(b.side_to_move, c.side);
  EXPECT_EQ(b.ep, *c.ep ? sq(c.ep) : 0);
  EXPECT_EQ(b.ep_capture, *c.ep_capture ? sq(c.ep_capture) : 0);
  EXPECT_EQ(b.fifty_counter, c.fifty);
  EXPECT_EQ(game->ply[0].fifty_counter, c.fifty);
  EXPECT_EQ(names(b.init), names(squares(c.init)));
  EXPECT_EQ(b.holdings[WHITE], c.white_hand);
  EXPECT_EQ(b.holdings[BLACK], c.black_hand);
  EXPECT_EQ(b.in_check, c.in_check);
  EXPECT_EQ(bool(game->ply[0].in_check), c.in_check);
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_EQ(b.hash, compute_hash(b));
  EXPECT_TRUE(board_is_ok(b));
  end_game(game);
}

const std::string START = ORTHODOX_START;

INSTANTIATE_TEST_SUITE_P(
    Cases, FenReading,
    ::testing::Values(
        fen_case_t{"OrthodoxStart", variant::standard, START + " w KQkq -", ORTHODOX_START, WHITE, "", "", 0,
                   "a1-h1 a8-h8", 0, 0, false},
        // "-" takes the kings' marks only; the other back-rank pieces keep theirs.
        fen_case_t{"DashCastling", variant::standard, START + " w - - 0 1", nullptr, WHITE, "", "", 0,
                   "a1-d1 f1-h1 a8-d8 f8-h8", 0, 0, false},
        // Castling and en passant left out: a digit follows the side letter.
        fen_case_t{"AbsentCastling", variant::standard, START + " b 5 9", nullptr, BLACK, "", "", 5, "a1-h1 a8-h8", 0,
                   0, false},
        fen_case_t{"EndsAfterSide", variant::standard, START + " w", nullptr, WHITE, "", "", 0,
                   "a1-d1 f1-h1 a8-d8 f8-h8", 0, 0, false},
        fen_case_t{"EndsAfterSideBlank", variant::standard, START + " b ", nullptr, BLACK, "", "", 0,
                   "a1-d1 f1-h1 a8-d8 f8-h8", 0, 0, false},
        // One castling named: the other corner loses its mark.
        fen_case_t{"OnlyWhiteShort", variant::standard, "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", nullptr, WHITE, "", "",
                   0, "e1 h1 a8 e8 h8", 0, 0, false},
        fen_case_t{"OnlyBlackLong", variant::standard, "r3k2r/8/8/8/8/8/8/R3K2R w KQq - 0 1", nullptr, WHITE, "", "", 0,
                   "a1 e1 h1 a8 e8", 0, 0, false},
        fen_case_t{"EnPassantBlackToMove", variant::standard,
                   "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr, BLACK, "e3", "e4", 0,
                   "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"EnPassantWhiteToMove", variant::standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", nullptr, WHITE, "d6",
                   "d5", 0, "", 0, 0, false},
        fen_case_t{"EnPassantTwoSquares", variant::berolina, "4k3/8/8/2p5/8/8/8/4K3 w - d6c5 0 1", nullptr, WHITE, "d6",
                   "c5", 0, "", 0, 0, false},
        // Some writers give the two squares in board order, the pawn's first.
        fen_case_t{"EnPassantTwoSquaresPawnFirst", variant::berolina, "4k3/8/8/2p5/8/8/8/4K3 w - c5d6 0 1", nullptr,
                   WHITE, "d6", "c5", 0, "", 0, 0, false},
        fen_case_t{"EnPassantAtEndOfText", variant::standard, "4k3/8/8/3pP3/8/8/8/4K3 w - d6", nullptr, WHITE, "d6",
                   "d5", 0, "", 0, 0, false},
        fen_case_t{"CountersReadHalfMovesOnly", variant::standard, "4k3/8/8/8/8/8/8/4K3 w - - 37 80", nullptr, WHITE,
                   "", "", 37, "", 0, 0, false},
        fen_case_t{"FirstAndLastSquares", variant::standard, "R7/8/8/8/8/8/8/7k w - - 0 1", "R7/8/8/8/8/8/8/7k", WHITE,
                   "", "", 0, "a8", 0, 0, false},
        // "10" is one run of ten squares: every later rank starts two files further east.
        fen_case_t{"RunOfTen", variant::standard, "10/k7/8/8/8/8/8/K7 w - - 0 1", "8/2k5/8/8/8/8/8/2K5", WHITE, "", "",
                   0, "", 0, 0, false},
        // A piece counted past h8 is ignored; the short rank after it realigns the rest.
        fen_case_t{"PastTheLastSquare", variant::standard, "4k4Q/6/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3",
                   WHITE, "", "", 0, "", 0, 0, false},
        fen_case_t{"SideToMoveInCheck", variant::standard, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", nullptr, BLACK, "", "", 0,
                   "e1", 0, 0, true},
        fen_case_t{"NoRoyalPiecesNoCheck", variant::standard, "8/8/8/8/8/8/8/r6R w - - 0 1", nullptr, WHITE, "", "", 0,
                   "a1 h1", 0, 0, false},
        // Spartan: Black's kings are type 11, which the castling field never unmarks.
        fen_case_t{"SpartanStart", variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -",
                   "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, "", "", 0, "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"SpartanDash", variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w - -", nullptr, WHITE,
                   "", "", 0, "a1-d1 f1-h1 a8-h8", 0, 0, false},
        // Seirawan holdings and gating rights.
        fen_case_t{"SeirawanStart", variant::seirawan, START + " [HEhe] w KQkq -", ORTHODOX_START, WHITE, "", "", 0,
                   "a1-h1 a8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        fen_case_t{"SeirawanHoldingsWithoutBlank", variant::seirawan, START + "[He] b KQkq -", nullptr, BLACK, "", "",
                   0, "a1-h1 a8-h8", 1 << WARLORD, 1 << MARSHAL, false},
        fen_case_t{"SeirawanDashKeepsGatingRights", variant::seirawan, START + " [HEhe] w - - 0 1", nullptr, WHITE, "",
                   "", 0, "a1-d1 f1-h1 a8-d8 f8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        fen_case_t{"FileLettersXBoard", variant::seirawan, START + "[-] w KBCDFGQkbcdfgq - 0 1", nullptr, WHITE, "", "",
                   0, "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"FileLettersCutechess", variant::seirawan, START + " [HEhe] w BCDFGbcdfgKQkq - 0 1", nullptr, WHITE,
                   "", "", 0, "a1-h1 a8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        // File letters name the only unmoved back-rank pieces, with those K and Q imply.
        fen_case_t{"FileLettersPartial", variant::seirawan, START + " [HEhe] w KQBCkq - 0 1", nullptr, WHITE, "", "", 0,
                   "a1 b1 c1 e1 h1 a8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        fen_case_t{"FileLetterWithoutCastling", variant::seirawan, START + " [HEhe] w Bk - 0 1", nullptr, WHITE, "", "",
                   0, "b1 b8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        fen_case_t{"FileLetterNamesAnEmptySquare", variant::seirawan,
                   "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 "
                   "[HEhe] w QHh - 0 1",
                   nullptr, WHITE, "", "", 0, "a1 e1", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        // A castling right without a rook in its corner is dropped; the king keeps its mark.
        fen_case_t{"KnightInTheCastlingCorner", variant::standard, "4k3/8/8/8/8/8/8/4K2N w K - 0 1", nullptr, WHITE, "",
                   "", 0, "e1", 0, 0, false},
        fen_case_t{"QueenInTheCastlingCorner", variant::standard, "4k3/8/8/8/8/8/8/4K2Q w K - 0 1", nullptr, WHITE, "",
                   "", 0, "e1", 0, 0, false},
        fen_case_t{"BlackRookAndBishopInTheCorners", variant::standard, "r3k2b/8/8/8/8/8/8/4K3 b kq - 0 1", nullptr,
                   BLACK, "", "", 0, "a8 e8", 0, 0, false},
        fen_case_t{"EnemyBishopInTheCorner", variant::standard, "4k3/8/8/8/8/8/8/b3K2R w KQ - 0 1", nullptr, WHITE, "",
                   "", 0, "e1 h1", 0, 0, false},
        // Without the king on its square the corners keep their marks: nothing castles.
        fen_case_t{"KingAwayKeepsCornerMarks", variant::standard, "4k3/8/8/8/8/8/8/3K3N w K - 0 1", nullptr, WHITE, "",
                   "", 0, "h1", 0, 0, false},
        fen_case_t{"SeirawanFileLetterOnACornerKnight", variant::seirawan,
                   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK1RN [HEhe] w QGHkq - 0 1", nullptr, WHITE, "", "", 0,
                   "a1 e1 g1 a8-h8", HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT, false},
        // Hands only in Seirawan, and only hawks and elephants.
        fen_case_t{"NoHandInOrthodoxChess", variant::standard, START + " [Q] w KQkq - 0 1", ORTHODOX_START, WHITE, "",
                   "", 0, "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"NoHandInBerolina", variant::berolina, START + " [Pp] w KQkq - 0 1", ORTHODOX_START, WHITE, "", "",
                   0, "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"NoHandForTheSpartans", variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR [Qw] w KQ -",
                   nullptr, WHITE, "", "", 0, "a1-h1 a8-h8", 0, 0, false},
        fen_case_t{"SeirawanHandKeepsHawksAndElephants", variant::seirawan, START + " [PpQqNHe] w KQkq - 0 1",
                   ORTHODOX_START, WHITE, "", "", 0, "a1-h1 a8-h8", 1 << WARLORD, 1 << MARSHAL, false}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(FenSetup, StartPositionIsCountedOnceAndSideLetterOnlyFlipsTheKey) {
  game_t *white = make_game(variant::standard, (START + " w KQkq -").c_str());
  game_t *black = make_game(variant::standard, (START + " b KQkq -").c_str());
  EXPECT_EQ(white->board.hash ^ black->board.hash, side_to_move_key);
  const int64_t counted =
      std::accumulate(std::begin(white->repetition_hash_table), std::end(white->repetition_hash_table), int64_t(0));
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(white->repetition_hash_table[white->board.hash & 0xffff], 1);
  end_game(white);
  end_game(black);
}

TEST(FenSetup, ANewPositionReplacesTheOldOneAndItsHistory) {
  game_t *game = make_game(variant::standard);
  movelist_t list;
  generate_moves(list, game->board, WHITE);
  playmove(game, list.move[0]);
  setup_fen_position(game, "4k3/8/8/8/8/8/8/4K3 b - - 12 40");
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_EQ(placement(game->board), "4k3/8/8/8/8/8/8/4K3");
  EXPECT_EQ(game->ply[0].fifty_counter, 12);
  const int64_t counted =
      std::accumulate(std::begin(game->repetition_hash_table), std::end(game->repetition_hash_table), int64_t(0));
  EXPECT_EQ(counted, 1);

  // No text: nothing changes.
  const uint64_t key = game->board.hash;
  setup_fen_position(game, nullptr);
  EXPECT_EQ(game->board.hash, key);
  EXPECT_EQ(game->board.side_to_move, BLACK);
  end_game(game);
}

TEST(FenSetup, OneNamedCastlingAllowsOnlyThatCastling) {
  struct {
    const char *fen;
    const char *castlings;
  } cases[] = {{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1 e1c1"},
               {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "e1g1"},
               {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "e1c1"},
               {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", ""},
               {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", ""},
               {"r3k2r/8/8/8/8/8/8/R3K2R w 0 1", "e1g1 e1c1"}};
  for (const auto &c : cases) {
    game_t *game = make_game(variant::standard, c.fen);
    movelist_t list;
    generate_moves(list, game->board, WHITE);
    std::string found;
    for (int n = 0; n < list.num_moves; n++)
      if (is_castle_move(list.move[n]))
        found += std::string(found.empty() ? "" : " ") + move_coordinates(*game->board.rules, list.move[n]);
    EXPECT_EQ(found, c.castlings) << c.fen;
    end_game(game);
  }
}

// What the dropped rights and holdings would have allowed is not generated.
TEST(FenSetup, DroppedRightsAndHoldingsGenerateNothing) {
  struct {
    variant game_variant;
    const char *fen;
    int moves;
  } cases[] = {{variant::standard, "4k3/8/8/8/8/8/8/4K2N w K - 0 1", 7},
               {variant::standard, "4k3/8/8/8/8/8/8/4K2Q w K - 0 1", 21},
               {variant::standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [Q] w KQkq - 0 1", 20},
               {variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR [Qw] w KQ -", 20},
               {variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [Pp] w KQkq - 0 1", 20},
               {variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HPp] w KQkq - 0 1", 20 + 4}};
  for (const auto &c : cases) {
    game_t *game = make_game(c.game_variant, c.fen);
    movelist_t list;
    generate_moves(list, game->board, game->board.side_to_move);
    EXPECT_EQ(list.num_moves, c.moves) << c.fen << "\n" << move_texts(game, list);
    for (int n = 0; n < list.num_moves; n++) EXPECT_FALSE(is_castle_move(list.move[n])) << c.fen;
    end_game(game);
  }
}

// Text that is not a sensible position still gives a consistent board, on which every
// generated move can be played and taken back.
class MalformedFen : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedFen, LeavesAConsistentBoard) {
  for (variant v : {variant::standard, variant::spartan, variant::seirawan, variant::berolina}) {
    game_t *game = make_game(v, GetParam().c_str());
    board_t &b = game->board;
    ASSERT_TRUE(board_is_ok(b));
    EXPECT_EQ(b.hash, compute_hash(b));
    EXPECT_EQ(b.init & ~b.occ, 0u);
    EXPECT_EQ(b.init & ~BACK_RANKS, 0u);
    EXPECT_EQ(b.in_check, player_in_check(b, b.side_to_move));
    EXPECT_EQ(game->moves_played, 0u);
    movelist_t list;
    generate_moves(list, b, b.side_to_move);
    const uint64_t key = b.hash;
    for (int n = 0; n < list.num_moves; n++) {
      playmove(game, list.move[n]);
      ASSERT_TRUE(board_is_ok(b)) << move_coordinates(*game->board.rules, list.move[n]);
      ASSERT_EQ(b.hash, compute_hash(b)) << move_coordinates(*game->board.rules, list.move[n]);
      takeback(game);
      ASSERT_EQ(b.hash, key);
    }
    end_game(game);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedFen,
    ::testing::Values("", " ", "\t\n", "-", "b", "/", "////////////////", "8/8/8/8/8/8/8/8/8/8/8/8", "99999999999",
                      "19/19/19/19", "1111111111111111111111111111111111111111111111111111111111111111111111", "p1",
                      "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
                      "rnbqkbnrR/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                      "RNBQKBNR/8/8/8/8/8/8/8/RNBQKBNR/pppppppp w KQkq - 0 1", "/////////kK w", "[", "[HEhe", "]]]]",
                      "8/8/8/8/8/8/8/8 [PPPPPPPPPPPPPPPPPPPPPPPPPKQkq] w", "4k3/8/8/8/8/8/8/4K3 [",
                      "4k3/8/8/8/8/8/8/4K3 w KQkq e", "4k3/8/8/8/8/8/8/4K3 w KQkq e9",
                      "4k3/8/8/8/8/8/8/4K3 w KQkq z3z3", "4k3/8/8/8/8/8/8/4K3 b - e3e",
                      "4k3/8/8/8/8/8/8/4K3 b - h8h9 0 1", "4k3/8/8/8/8/8/8/4K3 w - - -999999999999 1",
                      "4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999",
                      // An en-passant square without a pawn to take, or with the mover's own pawn there.
                      "4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pp3/8/8/4K3 b - e3 0 1",
                      "4k3/8/8/3pP3/8/8/8/4K3 w - d6e5 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - d6a1 0 1",
                      "4k3/8/8/3pP3/8/8/8/4K3 w - e4d5 0 1", "RRRRRRRR/RRRRRRRR/8/8/8/8/kkkkkkkk/KKKKKKKK w KQkq - 0 1",
                      "w KQkq - 0 1", "k7/8/8/8/8/8/8/7K w KQkqABCDEFGHabcdefgh - 0 1", "\x01\x7f\xff\x80 \xfe",
                      "k/K w", "8/8/8/8/8/8/8/8 w - - 0 1"));

// The front end hands whatever follows "setboard" to the reader.
TEST(FenSetup, SetboardWithGarbageNeverBreaksTheBoard) {
  ensure_engine_initialised();
  loop_state_t state;
  init_loop_state(state);
  const char *lines[] = {"setboard",
                         "setboard ",
                         "setboard \t ",
                         "setboard ]]][[[ 1 2 3",
                         "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra words here",
                         "setboard 4k3/8/8/8/8/8/8/4K3 w - a1h8"};
  for (const char *line : lines) {
    std::string text = line;
    ASSERT_TRUE(dispatch_line(state, text.data())) << line;
    ASSERT_NE(state.game, nullptr) << line;
    EXPECT_TRUE(board_is_ok(state.game->board)) << line;
    EXPECT_EQ(state.game->board.hash, compute_hash(state.game->board)) << line;
  }
  end_game(state.game);
}

}  // namespace
