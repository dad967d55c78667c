// Squares, bitboards and the board record: constant masks, square names, making and
// unmaking every kind of move, the key update, and the debug dump.

#include "board/board.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/bitboard.h"
#include "board/square.h"
#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "support.h"

namespace {

// Squares and bitboards ---------------------------------------------------------------

struct mask_case_t {
  const char *what;
  bitboard_t actual, expected;
};

TEST(Bitboards, ConstantMasksAndShifts) {
  const int e4 = 28;
  const mask_case_t cases[] = {
      {"a1h8 diagonal through e4", board_a1h8_diagonal[get_a1h8_diagonal(e4)], 0x0080402010080402ULL},
      {"a8h1 diagonal through e4", board_a8h1_diagonal[get_a8h1_diagonal(e4)], 0x0102040810204080ULL},
      {"a1h8 diagonal of h1", board_a1h8_diagonal[get_a1h8_diagonal(7)], 0x80ULL},
      {"a1h8 diagonal of a8", board_a1h8_diagonal[get_a1h8_diagonal(56)], 0x0100000000000000ULL},
      {"a8h1 diagonal of a1", board_a8h1_diagonal[get_a8h1_diagonal(0)], 0x1ULL},
      {"a8h1 diagonal of h8", board_a8h1_diagonal[get_a8h1_diagonal(63)], 0x8000000000000000ULL},
      {"long a1h8 diagonal", board_a1h8_diagonal[7], 0x8040201008040201ULL},
      {"unused a1h8 diagonal 15", board_a1h8_diagonal[15], 0},
      {"unused a8h1 diagonal 15", board_a8h1_diagonal[15], 0},
      {"rank 8", board_rank[7], 0xff00000000000000ULL},
      {"h-file", board_file[7], 0x8080808080808080ULL},
      {"h8", square_bitboards[63], 0x8000000000000000ULL},
      {"east of the h-file", shift_bitboard_east(board_file[7]), 0},
      {"west of the a-file", shift_bitboard_west(board_file[0]), 0},
      {"east of a1", shift_bitboard_east(square_bitboards[0]), square_bitboards[1]},
      {"west of b1", shift_bitboard_west(square_bitboards[1]), square_bitboards[0]},
      {"east of rank 1", shift_bitboard_east(board_rank[0]), 0xfeULL},
      {"west of rank 8", shift_bitboard_west(board_rank[7]), 0x7f00000000000000ULL},
  };
  for (const mask_case_t &c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Bitboards, MoreThanOneBit) {
  EXPECT_FALSE(more_than_one_bit(0));
  for (int square = 0; square < 64; square++) EXPECT_FALSE(more_than_one_bit(square_bitboards[square])) << square;
  EXPECT_TRUE(more_than_one_bit(square_bitboards[0] | square_bitboards[63]));
  EXPECT_TRUE(more_than_one_bit(0x3));
  EXPECT_TRUE(more_than_one_bit(~0ULL));
}

TEST(Bitboards, RankTextWritesTheA_FileFirst) {
  const struct {
    uint8_t byte;
    const char *text;
  } cases[] = {{0x81, "1......1"}, {0x00, "........"}, {0x01, "1......."}, {0xf0, "....1111"}};
  for (const auto &c : cases) EXPECT_EQ(rank_text(c.byte), c.text) << int(c.byte);
}

TEST(SquareNames, NamesFileLetterThenRank) {
  const struct {
    int square;
    const char *name;
  } cases[] = {{0, "a1"}, {7, "h1"}, {8, "a2"}, {28, "e4"}, {56, "a8"}, {63, "h8"}};
  for (const auto &c : cases) EXPECT_STREQ(square_names[c.square], c.name);
  for (int square = 0; square < 64; square++) {
    const char expected[3] = {char('a' + get_file(square)), char('1' + get_rank(square)), 0};
    ASSERT_NE(square_names[square], nullptr) << square;
    EXPECT_STREQ(square_names[square], expected) << square;
  }
}

TEST(SquareNames, ReadingTakesOnlyASquareOfTheBoard) {
  ensure_engine_initialised();
  const struct {
    const char *text;
    int square;
  } cases[] = {
      {"a1", 0},  {"h1", 7},  {"e4", 28}, {"h8", 63}, {"e2e4", 12},  // the first square of a longer text
      {"i1", -1}, {"a9", -1}, {"a0", -1}, {"A1", -1}, {"e", -1},    {"", -1},
  };
  for (const auto &c : cases) EXPECT_EQ(read_square(c.text), c.square) << '"' << c.text << '"';
  for (int square = 0; square < 64; square++) EXPECT_EQ(read_square(square_names[square]), square);
}

// Making and unmaking moves ------------------------------------------------------------

// What makemove and unmakemove must restore: pieces, key, side and hands.
std::string position_differences(const board_t &a, const board_t &b) {
  std::ostringstream out;
  out << std::hex;
  for (int type = 0; type < NUM_PIECE_TYPES; type++)
    if (a.bbp[type] != b.bbp[type]) out << "bbp[" << type << "] " << a.bbp[type] << " vs " << b.bbp[type] << "; ";
  for (int side = WHITE; side <= BLACK; side++) {
    if (a.bbc[side] != b.bbc[side]) out << "bbc[" << side << "] " << a.bbc[side] << " vs " << b.bbc[side] << "; ";
    if (a.holdings[side] != b.holdings[side])
      out << "holdings[" << side << "] " << a.holdings[side] << " vs " << b.holdings[side] << "; ";
  }
  if (a.occ != b.occ) out << "occ " << a.occ << " vs " << b.occ << "; ";
  if (a.hash != b.hash) out << "hash " << a.hash << " vs " << b.hash << "; ";
  if (a.side_to_move != b.side_to_move) out << "side to move differs; ";
  for (int square = 0; square < 64; square++)
    if ((a.occ & square_bitboards[square]) && a.piece[square] != b.piece[square])
      out << "piece[" << square_names[square] << "] " << int(a.piece[square]) << " vs " << int(b.piece[square]) << "; ";
  return out.str();
}

// The squares a move lifts pieces from.
bitboard_t pickup_squares(move_t move) {
  bitboard_t squares = 0;
  for (int n = 0; n < get_move_pickups(move); n++)
    squares |= square_bitboards[get_record_square(get_move_pickup(move, n))];
  return squares;
}

// The key makemove leaves: the position's own from scratch, but for the en-passant
// squares, which keep their share of the key until playmove sets them anew.
uint64_t expected_key_after(const board_t &after) {
  board_t without = after;
  without.ep = without.ep_capture = 0;
  return compute_hash(without) ^ (after.ep_in_key ? en_passant_key[after.ep] : 0);
}

// Makes and unmakes `move` on a copy of `board`, checking every promise of the two.
void check_make_unmake(const board_t &board, move_t move) {
  SCOPED_TRACE(std::string("move ") + (move ? move_coordinates(*board.rules, move) : std::string("null")));
  ASSERT_EQ(board.hash, compute_hash(board)) << "the position set up from FEN carries its scratch key";
  board_t after = board;
  makemove(after, move);
  EXPECT_TRUE(board_is_ok(after));
  EXPECT_EQ(after.side_to_move, next_side[board.side_to_move]);
  EXPECT_FALSE(after.in_check);
  EXPECT_EQ(after.hash, update_hash_from_move(board, move));
  EXPECT_EQ(after.hash, expected_key_after(after));
  EXPECT_EQ(after.init, board.init & ~pickup_squares(move));
  EXPECT_EQ(after.ep, board.ep);
  EXPECT_EQ(after.ep_capture, board.ep_capture);
  EXPECT_EQ(after.fifty_counter, board.fifty_counter);

  // The exchange evaluator's reduced make moves the same pieces and leaves the rest.
  board_t see = board;
  makemove_see(see, move);
  board_t see_expected = after;
  see_expected.hash = board.hash;
  see_expected.holdings[WHITE] = board.holdings[WHITE];
  see_expected.holdings[BLACK] = board.holdings[BLACK];
  EXPECT_EQ(position_differences(see, see_expected), "") << "makemove_see";
  EXPECT_EQ(see.init, board.init) << "makemove_see";

  unmakemove(after, move, board.init);
  EXPECT_TRUE(board_is_ok(after));
  EXPECT_EQ(position_differences(after, board), "") << "unmakemove";
  EXPECT_EQ(after.init, board.init) << "unmakemove";
}

using kind_test_t = bool (*)(move_t);

struct make_case_t {
  const char *name;
  variant game_variant;
  const char *fen;
  const char *move;  // coordinate text of a generated move, or none to use `built`
  move_t built;
  kind_test_t kind;
};

void PrintTo(const make_case_t &c, std::ostream *os) { *os << c.name; }

bool is_plain(move_t m) {
  return m && !is_capture_move(m) && !is_castle_move(m) && !is_promotion_move(m) && !is_gate_move(m);
}
bool is_plain_capture(move_t m) { return is_capture_move(m) && !is_en_passant_move(m) && !is_promotion_move(m); }
bool is_capture_promotion(move_t m) { return is_capture_move(m) && is_promotion_move(m); }
bool is_plain_castle(move_t m) { return is_castle_move(m) && !is_gate_move(m); }
bool is_gated_piece_move(move_t m) { return is_gate_move(m) && !is_castle_move(m) && !is_capture_move(m); }
bool is_gated_capture(move_t m) { return is_gate_move(m) && is_capture_move(m); }
bool is_gated_castle(move_t m) { return is_gate_move(m) && is_castle_move(m); }
bool is_null(move_t m) { return m == 0; }

const char *const ORTHODOX_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const SEIRAWAN_START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq - 0 1";
const char *const CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char *const SEIRAWAN_CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R [HEhe] w KQkq - 0 1";

const make_case_t make_cases[] = {
    {"Ordinary", variant::standard, ORTHODOX_START, "g1f3", 0, is_plain},
    {"DoubleStep", variant::standard, ORTHODOX_START, "e2e4", 0, is_double_pawn_move},
    {"Capture", variant::standard, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 0,
     is_plain_capture},
    {"EnPassant", variant::standard, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", 0,
     is_en_passant_move},
    {"Promotion", variant::standard, "7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0, is_promotion_move},
    {"CapturePromotion", variant::standard, "1r5k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 0, is_capture_promotion},
    {"CastleShort", variant::standard, CASTLING, "e1g1", 0, is_plain_castle},
    {"BlackCastleLong", variant::standard, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 0, is_plain_castle},
    {"Gating", variant::seirawan, SEIRAWAN_START, "g1f3h", 0, is_gated_piece_move},
    {"GatedCapture", variant::seirawan, "r3k3/8/8/8/8/8/8/R3K3 [HEhe] w Qq - 0 1", "a1a8e", 0, is_gated_capture},
    {"GatedCastleOnKingSquare", variant::seirawan, SEIRAWAN_CASTLING, "e1g1h", 0, is_gated_castle},
    {"GatedCastleOnRookSquare", variant::seirawan, SEIRAWAN_CASTLING, "h1e1e", 0, is_gated_castle},
    {"HopliteCapturePromotion", variant::spartan, "4k3/8/8/8/8/8/h7/R3K3 b Q - 0 1", "a2a1g", 0, is_capture_promotion},
    {"BerolinaDoubleStep", variant::berolina, ORTHODOX_START, "e2c4", 0, is_double_pawn_move},
    {"Drop", variant::seirawan, SEIRAWAN_START, nullptr, encode_drop_move(WARLORD, WHITE, 28), is_drop_move},
    {"NullMove", variant::standard, "4k2R/8/8/8/3Pp3/8/8/4K3 b - d3 5 40", nullptr, 0, is_null},
};

class MakeUnmake : public ::testing::TestWithParam<make_case_t> {
 protected:
  void SetUp() override { game = make_game(GetParam().game_variant, GetParam().fen); }
  void TearDown() override { end_game(game); }

  // The named generated move, or 0 after a failure that lists what was generated.
  move_t find_move(const char *text) {
    generate_moves(list, game->board, game->board.side_to_move);
    for (int n = 0; n < list.num_moves; n++)
      if (std::string(move_coordinates(*game->board.rules, list.move[n])) == text) return list.move[n];
    ADD_FAILURE() << text << " not among the generated moves: " << move_texts(game, list);
    return 0;
  }

  game_t *game = nullptr;
  movelist_t list{};
};

TEST_P(MakeUnmake, RestoresThePositionAndKeepsTheKeyInStep) {
  const make_case_t &c = GetParam();
  const move_t move = c.move ? find_move(c.move) : c.built;
  if (c.move) {
    ASSERT_NE(move, 0u);
  }
  EXPECT_TRUE(c.kind(move)) << "the move is not of the kind the case is about";
  check_make_unmake(game->board, move);
}

TEST_P(MakeUnmake, EveryGeneratedMoveOfThePositionRoundTrips) {
  generate_moves(list, game->board, game->board.side_to_move);
  ASSERT_GT(list.num_moves, 0);
  for (int n = 0; n < list.num_moves; n++) check_make_unmake(game->board, list.move[n]);
}

std::string make_case_name(const ::testing::TestParamInfo<make_case_t> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(MoveKinds, MakeUnmake, ::testing::ValuesIn(make_cases), make_case_name);

TEST(MakeMove, GatingPutsTheHandPieceOnTheOriginAndTakesBackReturnsIt) {
  game_t *game = make_game(variant::seirawan);
  board_t &board = game->board;
  const board_t before = board;
  const move_t move = add_gate_drop(encode_normal_move(KNIGHT, WHITE, 6, 21), WARLORD, WHITE, 6);  // g1f3, hawk to g1
  const bitboard_t g1 = square_bitboards[6], f3 = square_bitboards[21];

  makemove(board, move);
  EXPECT_EQ(board.piece[6], WARLORD);
  EXPECT_TRUE(board.bbp[WARLORD] & g1);
  EXPECT_FALSE(board.bbp[KNIGHT] & g1);
  EXPECT_TRUE(board.bbc[WHITE] & g1);
  EXPECT_EQ(board.piece[21], KNIGHT);
  EXPECT_TRUE(board.bbp[KNIGHT] & f3);
  EXPECT_EQ(board.holdings[WHITE], before.holdings[WHITE] & ~(1 << WARLORD));
  EXPECT_TRUE(board.holdings[WHITE] & (1 << MARSHAL)) << "the other hand piece stays";
  EXPECT_EQ(board.holdings[BLACK], before.holdings[BLACK]);
  EXPECT_FALSE(board.init & g1) << "the gated piece has no gating right of its own";

  unmakemove(board, move, before.init);
  EXPECT_EQ(board.holdings[WHITE], before.holdings[WHITE]);
  EXPECT_EQ(board.piece[6], KNIGHT);
  EXPECT_FALSE(board.bbp[WARLORD] & g1);
  EXPECT_EQ(board.hash, before.hash);
  end_game(game);
}

TEST(MakeMove, NullMoveChangesOnlySideKeyAndCheckFlag) {
  // Black in check, with an en-passant square and a running fifty-move count.
  game_t *game = make_game(variant::standard, "4k2R/8/8/8/3Pp3/8/8/4K3 b - d3 5 40");
  board_t &board = game->board;
  ASSERT_TRUE(board.in_check);
  ASSERT_NE(board.ep, 0);
  const board_t before = board;

  makemove(board, 0);
  board_t expected = before;
  expected.side_to_move = WHITE;
  expected.hash = before.hash ^ side_to_move_key;
  expected.in_check = false;
  EXPECT_EQ(position_differences(board, expected), "");
  EXPECT_EQ(board.in_check, false);
  EXPECT_EQ(board.init, before.init);
  EXPECT_EQ(board.ep, before.ep);
  EXPECT_EQ(board.ep_capture, before.ep_capture);
  EXPECT_EQ(board.fifty_counter, before.fifty_counter);
  for (int square = 0; square < 64; square++) EXPECT_EQ(board.piece[square], before.piece[square]) << square;
  end_game(game);
}

// The debug dump ---------------------------------------------------------------------------

std::string dump(const char *fen, variant v) {
  game_t *game = make_game(v, fen);
  const std::string text = bitboards_text(game->board);
  end_game(game);
  return text;
}

TEST(PrintBitboards, OrthodoxStart) {
  const std::string text = dump(nullptr, variant::standard);
  const std::string head =
      "White to move\n"
      "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n"
      "........\t11111111\t11111111\t....1...\t........\n"
      "........\t11111111\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "11111111\t........\t........\t........\t........\n"
      "11111111\t........\t11111111\t....1...\t........\n"
      "\n"
      "Pawn      Knight    Bishop    Rook      Queen     King      \n"
      "........  .1....1.  ..1..1..  1......1  ...1....  ....1...  \n"
      "........  ........  ........  ........  ........  ........  \n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // Rank 2 and rank 1 of the first group: the white pawns, then White's back rank.
  EXPECT_NE(text.find("\n11111111  ........  ........  ........  ........  ........  \n"
                      "........  .1....1.  ..1..1..  1......1  ...1....  ....1...  \n\n"),
            std::string::npos)
      << text;
  // The orthodox black pawns are type 6, shown in the second group on rank 7.
  EXPECT_NE(text.find("\n11111111  ........  ........  ........  ........  ........  \n"
                      "........  ........  ........  ........  ........  ........  \n"),
            std::string::npos);
  EXPECT_NE(text.find("\nR+N       \n"), std::string::npos) << text;
  EXPECT_EQ(text.find('['), std::string::npos) << "no hands in orthodox chess";
  EXPECT_EQ(text.substr(text.size() - 11), "........  \n") << "the dump ends with rank 1 of type 12";
}

TEST(PrintBitboards, SeirawanStartEndsWithTheHands) {
  const std::string text = dump(nullptr, variant::seirawan);
  EXPECT_EQ(text.substr(text.size() - 7), "[HEhe]\n");
}

TEST(PrintBitboards, HandsAreShownOnlyWhenWhiteHoldsSomething) {
  const std::string text = dump("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [he] w KQkq - 0 1", variant::seirawan);
  EXPECT_EQ(text.find('['), std::string::npos) << text;
}

TEST(PrintBitboards, ShowsBlackToMoveAndTheEnPassantSquare) {
  const std::string text = dump("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", variant::standard);
  const std::string head =
      "Black to move\n"
      "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n"
      "........\t....1...\t........\t....1...\t........\n"
      "........\t........\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "........\t........\t........\t........\t........\n"
      "...1....\t....1...\t........\t........\t........\n"
      "........\t........\t........\t........\t...1....\n"
      "........\t........\t........\t........\t........\n"
      "....1...\t........\t........\t....1...\t........\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
}

}  // namespace
