// The move word: fields, predicates, builders and text, checked against hand-decoded
// words of every move kind.

#include "board/move.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/move.h"
#include "support.h"

namespace {

struct record_t {
  int type, side, square;
};

// Predicate results as a bit set, so that one comparison shows every disagreement.
enum predicate_bits {
  CAPTURE = 1,
  CASTLE = 2,
  EN_PASSANT = 4,
  DROP = 8,
  DOUBLE_STEP = 16,
  PROMOTION = 32,
  IRREVERSIBLE = 64,
};

int predicates_of(move_t move) {
  return (is_capture_move(move) ? CAPTURE : 0) | (is_castle_move(move) ? CASTLE : 0) |
         (is_en_passant_move(move) ? EN_PASSANT : 0) | (is_drop_move(move) ? DROP : 0) |
         (is_double_pawn_move(move) ? DOUBLE_STEP : 0) | (is_promotion_move(move) ? PROMOTION : 0) |
         (is_irreversible_move(move) ? IRREVERSIBLE : 0);
}

std::string predicate_names(int bits) {
  static const char *const names[] = {"capture",     "castle",    "en_passant",  "drop",
                                      "double_step", "promotion", "irreversible"};
  std::string text;
  for (int n = 0; n < 7; n++)
    if (bits & (1 << n)) text += std::string(text.empty() ? "" : "|") + names[n];
  return text.empty() ? "none" : text;
}

struct move_case_t {
  const char *name;
  move_t word;   // the word as decoded by hand
  move_t built;  // the same move from the builders
  int pickups, drops;
  bool gate;
  std::vector<record_t> records;  // pickups, then drops
  int predicates;
  const char *text;  // with the Seirawan letters: H for type 10, E for type 12
};

void PrintTo(const move_case_t &c, std::ostream *os) { *os << c.name; }

constexpr int W = WHITE, B = BLACK;

const move_case_t worked_examples[] = {
    {"KnightG1F3", 0x2a11825, encode_normal_move(KNIGHT, W, 6, 21), 1, 1, false, {{1, W, 6}, {1, W, 21}}, 0, "Ng1-f3"},
    {"PawnDoubleStep",
     0xa000000003803005,
     encode_normal_move(PAWN, W, 12, 28) | MOVE_IRREVERSIBLE | MOVE_DOUBLE_STEP,
     1,
     1,
     false,
     {{0, W, 12}, {0, W, 28}},
     DOUBLE_STEP | IRREVERSIBLE,
     " e2-e4"},
    {"RookTakesRook",
     0x381f130066,
     encode_capture_move(ROOK, W, 0, ROOK, 56),
     2,
     1,
     false,
     {{3, W, 0}, {3, B, 56}, {3, W, 56}},
     CAPTURE | IRREVERSIBLE,
     "Ra1xa8"},
    {"EnPassant",
     0x2b04769006,
     encode_en_passant_move(PAWN, W, 36, HOPLITE, 35, 43),
     2,
     1,
     false,
     {{0, W, 36}, {6, B, 35}, {0, W, 43}},
     CAPTURE | EN_PASSANT | IRREVERSIBLE,
     " e5xd6"},
    {"Promotion",
     0x2000000007c4d805,
     encode_promotion_move(PAWN, W, 54, 62, QUEEN),
     1,
     1,
     false,
     {{0, W, 54}, {4, W, 62}},
     PROMOTION | IRREVERSIBLE,
     " g7-g8Q"},
    {"CapturePromotion",
     0x2000003f27f3d806,
     encode_capture_promotion_move(PAWN, W, 54, ROOK, 63, QUEEN),
     2,
     1,
     false,
     {{0, W, 54}, {3, B, 63}, {4, W, 63}},
     CAPTURE | PROMOTION | IRREVERSIBLE,
     " g7xh8Q"},
    {"CastleShort",
     0x200028c628e310aa,
     encode_castle_move(W, 4, ROOK, 7, 6, 5),
     2,
     2,
     false,
     {{5, W, 4}, {3, W, 7}, {5, W, 6}, {3, W, 5}},
     CASTLE | IRREVERSIBLE,
     "O-O"},
    {"GatingKingMove",
     0x2000000461a510b9,
     add_gate_drop(encode_normal_move(KING, W, 4, 13), MARSHAL, W, 4),
     1,
     2,
     true,
     {{5, W, 4}, {5, W, 13}, {12, W, 4}},
     IRREVERSIBLE,
     "Ke1-f2/Ee1"},
    {"GatedCastleLong",
     0x211418c2280310be,
     add_gate_drop(encode_castle_move(W, 4, ROOK, 0, 2, 3), WARLORD, W, 4),
     2,
     3,
     true,
     {{5, W, 4}, {3, W, 0}, {5, W, 2}, {3, W, 3}, {10, W, 4}},
     CASTLE | IRREVERSIBLE,
     "O-O-O/He1"},
    {"Drop", 0x7144, encode_drop_move(WARLORD, W, 28), 0, 1, false, {{10, W, 28}}, DROP, "H@e4"},
};

// Further shapes the generators produce, built only; the word is what the builders give.
const move_case_t other_shapes[] = {
    {"PromotionToRookTakingRook",
     encode_capture_promotion_move(PAWN, W, 54, ROOK, 63, ROOK),
     0,
     2,
     1,
     false,
     {{0, W, 54}, {3, B, 63}, {3, W, 63}},
     CAPTURE | PROMOTION | IRREVERSIBLE,
     " g7xh8R"},
    {"GatedCapture",
     add_gate_drop(encode_capture_move(ROOK, W, 0, ROOK, 56), WARLORD, W, 0),
     0,
     2,
     2,
     true,
     {{3, W, 0}, {3, B, 56}, {3, W, 56}, {10, W, 0}},
     CAPTURE | IRREVERSIBLE,
     "Ra1xa8/Ha1"},
    {"CastleShortGatedOnRook",
     add_gate_drop(encode_castle_move(W, 4, ROOK, 7, 6, 5), MARSHAL, W, 7),
     0,
     2,
     3,
     true,
     {{5, W, 4}, {3, W, 7}, {5, W, 6}, {3, W, 5}, {12, W, 7}},
     CASTLE | IRREVERSIBLE,
     "O-O/Eh1"},
    {"BlackCastleLong",
     encode_castle_move(B, 60, ROOK, 56, 58, 59),
     0,
     2,
     2,
     false,
     {{5, B, 60}, {3, B, 56}, {5, B, 58}, {3, B, 59}},
     CASTLE | IRREVERSIBLE,
     "O-O-O"},
    {"BlackEnPassant",
     encode_en_passant_move(HOPLITE, B, 27, PAWN, 28, 20),
     0,
     2,
     1,
     false,
     {{6, B, 27}, {0, W, 28}, {6, B, 20}},
     CAPTURE | EN_PASSANT | IRREVERSIBLE,
     " d4xe3"},
    {"BlackKnight", encode_normal_move(KNIGHT, B, 57, 42), 0, 1, 1, false, {{1, B, 57}, {1, B, 42}}, 0, "Nb8-c6"},
};

class MoveWord : public ::testing::TestWithParam<move_case_t> {
 protected:
  // The Seirawan constructor installs the letters H and E used by the texts.
  static void SetUpTestSuite() { game = make_game(variant::seirawan); }
  static void TearDownTestSuite() {
    end_game(game);
    game = nullptr;
  }
  static game_t *game;
};

game_t *MoveWord::game = nullptr;

TEST_P(MoveWord, FieldsPredicatesAndText) {
  const move_case_t &c = GetParam();
  const move_t move = c.word;
  if (c.built) {
    EXPECT_EQ(c.built, move) << std::hex << "built 0x" << c.built << ", expected 0x" << move;
  }

  EXPECT_EQ(get_move_pickups(move), c.pickups);
  EXPECT_EQ(get_move_drops(move), c.drops);
  EXPECT_EQ(is_gate_move(move), c.gate);
  ASSERT_EQ(c.records.size(), size_t(c.pickups + c.drops));
  for (int n = 0; n < c.pickups + c.drops; n++) {
    const uint32_t record = n < c.pickups ? get_move_pickup(move, n) : get_move_drop(move, n - c.pickups);
    EXPECT_EQ(get_record_piece(record), c.records[n].type) << "record " << n;
    EXPECT_EQ(get_record_side(record), c.records[n].side) << "record " << n;
    EXPECT_EQ(get_record_square(record), c.records[n].square) << "record " << n;
  }
  for (int n = c.pickups + c.drops; n < 5; n++) EXPECT_EQ(get_move_record(move, n), 0u) << "unused record " << n;
  EXPECT_EQ(move & (1ULL << 60 | 1ULL << 62), 0u) << "bits 60 and 62 are never set";

  if (c.pickups > 0) {
    EXPECT_EQ(get_move_from(move), c.records[0].square);
    EXPECT_EQ(get_move_piece(move), c.records[0].type);
  }
  EXPECT_EQ(get_move_to(move), c.records[c.pickups].square);
  if (c.gate) {
    EXPECT_EQ(get_record_square(get_move_last_drop(move)), c.records.back().square);
  }

  EXPECT_EQ(predicate_names(predicates_of(move)), predicate_names(c.predicates));
  EXPECT_EQ(move_string(*game->board.rules, move), c.text);
}

std::string case_name(const ::testing::TestParamInfo<move_case_t> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(WorkedExamples, MoveWord, ::testing::ValuesIn(worked_examples), case_name);
INSTANTIATE_TEST_SUITE_P(OtherShapes, MoveWord, ::testing::ValuesIn(other_shapes), case_name);

TEST(MoveWordNull, HasNoRecordsAndNoText) {
  game_t *game = make_game(variant::standard);
  EXPECT_EQ(get_move_pickups(0), 0);
  EXPECT_EQ(get_move_drops(0), 0);
  EXPECT_EQ(predicates_of(0), 0);
  EXPECT_EQ(move_string(*game->board.rules, 0), "");
  end_game(game);
}

}  // namespace
