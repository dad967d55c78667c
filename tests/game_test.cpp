// Playing and taking back moves: the board, the per-ply history, the repetition counts,
// the en-passant squares, the fifty-move counter and the check flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "support.h"

namespace {

// The generated move of the side to move whose coordinate text is `text`, or 0.
move_t find_move(game_t *game, const std::string &text) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++)
    if (text == move_coordinates(*game->board.rules, list.move[n])) return list.move[n];
  return 0;
}

::testing::AssertionResult play(game_t *game, const std::string &text) {
  const move_t move = find_move(game, text);
  if (!move) return ::testing::AssertionFailure() << text << " is not generated";
  playmove(game, move);
  return ::testing::AssertionSuccess();
}

// Whether two boards describe the same position with the same rights and counters.
::testing::AssertionResult same_position(const board_t &a, const board_t &b) {
  if (memcmp(a.bbp, b.bbp, sizeof a.bbp) || memcmp(a.bbc, b.bbc, sizeof a.bbc) || a.occ != b.occ)
    return ::testing::AssertionFailure() << "pieces differ";
  for (bitboard_t bb = a.occ; bb; bb &= bb - 1)
    if (a.piece[bitscan(bb)] != b.piece[bitscan(bb)]) return ::testing::AssertionFailure() << "piece array differs";
  if (a.init != b.init) return ::testing::AssertionFailure() << "unmoved pieces differ";
  if (a.hash != b.hash) return ::testing::AssertionFailure() << "keys differ";
  if (a.side_to_move != b.side_to_move) return ::testing::AssertionFailure() << "side to move differs";
  if (a.ep != b.ep || a.ep_capture != b.ep_capture) return ::testing::AssertionFailure() << "en passant differs";
  if (a.fifty_counter != b.fifty_counter) return ::testing::AssertionFailure() << "fifty-move counter differs";
  if (a.in_check != b.in_check) return ::testing::AssertionFailure() << "check flag differs";
  if (a.holdings[WHITE] != b.holdings[WHITE] || a.holdings[BLACK] != b.holdings[BLACK])
    return ::testing::AssertionFailure() << "holdings differ";
  return ::testing::AssertionSuccess();
}

// Positions played so far (and the current one) whose key has the low 16 bits of `key`.
int32_t positions_sharing_low_bits(const game_t *game, uint64_t key) {
  int32_t count = (game->board.hash & 0xffff) == (key & 0xffff);
  for (uint32_t n = 0; n < game->moves_played; n++) count += (game->ply[n].hash_key & 0xffff) == (key & 0xffff);
  return count;
}

struct lcg_t {
  uint64_t state;
  uint32_t next(uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(state >> 33) % bound;
  }
};

// Play and take back -----------------------------------------------------------------------

std::string variant_label(variant v) {
  switch (v) {
    case variant::standard: return "standard";
    case variant::spartan: return "spartan";
    case variant::seirawan: return "seirawan";
    case variant::berolina: return "berolina";
    case variant::chess960: return "chess960";
  }
  return "";
}

class PlayAndTakeBack : public ::testing::TestWithParam<variant> {};

// Random games: every take-back restores the position of its ply, and the repetition
// counts always match the positions of the game.
TEST_P(PlayAndTakeBack, RestoresBoardHistoryAndRepetitionCounts) {
  game_t *game = make_game(GetParam());
  std::vector<int32_t> counts_at_start(std::begin(game->repetition_hash_table), std::end(game->repetition_hash_table));
  lcg_t rng{99 + uint64_t(GetParam())};
  for (int round = 0; round < 20; round++) {
    std::vector<board_t> before;
    for (int ply = 0; ply < 150; ply++) {
      movelist_t list;
      generate_moves(list, game->board, game->board.side_to_move);
      std::vector<move_t> legal;
      for (int n = 0; n < list.num_moves; n++) {
        const board_t saved = game->board;
        playmove(game, list.move[n]);
        ASSERT_EQ(game->board.in_check, player_in_check(game->board, game->board.side_to_move))
            << move_coordinates(*game->board.rules, list.move[n]);
        ASSERT_TRUE(board_is_ok(game->board));
        if (move_is_legal_after(game, list.move[n])) legal.push_back(list.move[n]);
        takeback(game);
        ASSERT_TRUE(same_position(game->board, saved)) << move_coordinates(*game->board.rules, list.move[n]);
      }
      if (legal.empty()) break;
      before.push_back(game->board);
      const move_t move = legal[rng.next(uint32_t(legal.size()))];
      playmove(game, move);
      ASSERT_EQ(game->ply[game->moves_played - 1].move, move);
      ASSERT_EQ(game->repetition_hash_table[game->board.hash & 0xffff],
                positions_sharing_low_bits(game, game->board.hash));
    }
    while (!before.empty()) {
      takeback(game);
      ASSERT_TRUE(same_position(game->board, before.back())) << "at ply " << game->moves_played;
      ASSERT_EQ(game->moves_played, before.size() - 1);
      before.pop_back();
    }
    ASSERT_TRUE(std::equal(counts_at_start.begin(), counts_at_start.end(), game->repetition_hash_table));
  }
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(AllGames, PlayAndTakeBack,
                         ::testing::Values(variant::standard, variant::spartan, variant::seirawan, variant::berolina,
                                           variant::chess960),
                         [](const auto &param) { return variant_label(param.param); });

TEST(TakeBack, AtTheStartDoesNothing) {
  game_t *game = make_game(variant::standard);
  const board_t start = game->board;
  takeback(game);
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_TRUE(same_position(game->board, start));
  EXPECT_EQ(game->repetition_hash_table[start.hash & 0xffff], 1);
  end_game(game);
}

// Knights shuffling out and back for 3000 plies: the history grows, the start position
// is counted 751 times, and the fifty-move counter stops at 127.
TEST(LongGame, ThreeThousandPliesCountRepetitionsExactlyAndTakeBackCompletely) {
  game_t *game = make_game(variant::standard);
  const board_t start = game->board;
  const char *cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int ply = 0; ply < 3000; ply++) {
    ASSERT_TRUE(play(game, cycle[ply % 4])) << "ply " << ply;
    ASSERT_EQ(game->board.fifty_counter, std::min(ply + 1, 127)) << "ply " << ply;
  }
  EXPECT_EQ(game->moves_played, 3000u);
  EXPECT_GT(game->ply.size(), 3000u);
  EXPECT_EQ(game->board.hash, start.hash);
  EXPECT_EQ(game->repetition_hash_table[start.hash & 0xffff], 751);
  EXPECT_EQ(game->repetition_hash_table[start.hash & 0xffff], positions_sharing_low_bits(game, start.hash));

  for (int ply = 3000; ply > 0; ply--) takeback(game);
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_TRUE(same_position(game->board, start));
  const int64_t counted =
      std::accumulate(std::begin(game->repetition_hash_table), std::end(game->repetition_hash_table), int64_t(0));
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(game->repetition_hash_table[start.hash & 0xffff], 1);
  end_game(game);
}

// En passant -------------------------------------------------------------------------------

struct ep_case_t {
  const char *label;
  variant game_variant;
  const char *fen;  // nullptr: the start position
  const char *moves;
  const char *ep, *ep_capture;  // "" for none
};

void PrintTo(const ep_case_t &c, std::ostream *os) { *os << c.label; }

class EnPassantSquares : public ::testing::TestWithParam<ep_case_t> {};

TEST_P(EnPassantSquares, SetByDoubleStepsOnlyAndRestoredByTakeBack) {
  const ep_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  std::istringstream in(c.moves);
  std::string text;
  std::vector<std::pair<int, int>> before;
  while (in >> text) {
    before.emplace_back(game->board.ep, game->board.ep_capture);
    ASSERT_TRUE(play(game, text));
  }
  EXPECT_EQ(game->board.ep, *c.ep ? sq(c.ep) : 0);
  EXPECT_EQ(game->board.ep_capture, *c.ep_capture ? sq(c.ep_capture) : 0);
  while (!before.empty()) {
    takeback(game);
    EXPECT_EQ(game->board.ep, before.back().first);
    EXPECT_EQ(game->board.ep_capture, before.back().second);
    before.pop_back();
  }
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnPassantSquares,
    ::testing::Values(ep_case_t{"OrthodoxDoubleStep", variant::standard, nullptr, "e2e4", "e3", "e4"},
                      ep_case_t{"OrthodoxClearedByNextMove", variant::standard, nullptr, "e2e4 g8f6", "", ""},
                      ep_case_t{"OrthodoxBlackDoubleStep", variant::standard, nullptr, "e2e4 c7c5 g1f3 d7d5", "d6",
                                "d5"},
                      ep_case_t{"OrthodoxSingleStep", variant::standard, nullptr, "e2e3", "", ""},
                      ep_case_t{"BerolinaDoubleStep", variant::berolina, nullptr, "d2b4", "c3", "b4"},
                      ep_case_t{"BerolinaBlackDoubleStep", variant::berolina, nullptr, "d2b4 e7g5", "f6", "g5"},
                      ep_case_t{"SpartanHopliteJump", variant::spartan, nullptr, "e2e4 a7c5", "", ""},
                      ep_case_t{"SpartanWhiteDoubleStep", variant::spartan, nullptr, "e2e4", "e3", "e4"}),
    [](const auto &param) { return std::string(param.param.label); });

// A Berolina pawn is taken en passant on the square it passed over, and removed from
// the square it reached.
TEST(EnPassant, BerolinaCaptureTakesThePawnOnItsDestination) {
  game_t *game = make_game(variant::berolina, "4k3/8/8/8/2p5/8/3P4/4K3 w - - 0 1");
  ASSERT_TRUE(play(game, "d2b4"));
  const move_t ep = find_move(game, "c4c3");
  ASSERT_NE(ep, 0u);
  EXPECT_TRUE(is_en_passant_move(ep));
  EXPECT_EQ(get_record_square(get_move_pickup(ep, 1)), sq("b4"));
  playmove(game, ep);
  const board_t &b = game->board;
  EXPECT_EQ(b.occ & (square_bitboards[sq("b4")] | square_bitboards[sq("c4")]), 0u);
  EXPECT_TRUE(b.bbc[BLACK] & b.bbp[HOPLITE] & square_bitboards[sq("c3")]);
  EXPECT_EQ(b.bbc[WHITE], square_bitboards[sq("e1")]);
  EXPECT_TRUE(board_is_ok(b));
  end_game(game);
}

// Fifty-move counter -----------------------------------------------------------------------

struct fifty_case_t {
  const char *label;
  variant game_variant;
  const char *fen;
  const char *move;
  int counter;
};

void PrintTo(const fifty_case_t &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class FiftyMoveCounter : public ::testing::TestWithParam<fifty_case_t> {};

TEST_P(FiftyMoveCounter, ResetByIrreversibleMovesOtherwiseCounted) {
  const fifty_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  ASSERT_TRUE(play(game, c.move));
  EXPECT_EQ(game->board.fifty_counter, c.counter);
  EXPECT_EQ(game->ply[1].fifty_counter, c.counter);
  takeback(game);
  EXPECT_EQ(game->board.fifty_counter, game->ply[0].fifty_counter);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FiftyMoveCounter,
    ::testing::Values(
        fifty_case_t{"KnightMove", variant::standard, "4k3/8/8/8/8/5p2/8/4K1N1 w - - 7 30", "g1h3", 8},
        fifty_case_t{"KingMove", variant::standard, "4k3/8/8/8/8/8/8/4K3 w - - 7 30", "e1d1", 8},
        fifty_case_t{"Capture", variant::standard, "4k3/8/8/8/8/5p2/8/4K1N1 w - - 7 30", "g1f3", 0},
        fifty_case_t{"Promotion", variant::standard, "4k3/1P6/8/8/8/8/8/4K3 w - - 7 30", "b7b8q", 0},
        fifty_case_t{"PawnStep", variant::standard, "4k3/8/8/8/8/8/4P3/4K3 w - - 7 30", "e2e3", 0},
        fifty_case_t{"Castling", variant::standard, "4k3/8/8/8/8/8/8/R3K3 w Q - 7 30", "e1c1", 0},
        fifty_case_t{"BerolinaPawn", variant::berolina, "4k3/8/8/8/8/8/4P3/4K3 w - - 7 30", "e2d3", 0},
        fifty_case_t{"HopliteStep", variant::spartan, "2k2k2/h7/8/8/8/8/8/4K3 b - - 7 30", "a7b6", 0},
        fifty_case_t{"Gating", variant::seirawan, "4k3/8/8/8/8/8/8/4K1N1 [H] w - - 7 30", "g1f3h", 0},
        fifty_case_t{"SameMoveWithoutGating", variant::seirawan, "4k3/8/8/8/8/8/8/4K1N1 [H] w - - 7 30", "g1f3", 8},
        fifty_case_t{"CountsUpTo127", variant::standard, "4k3/8/8/8/8/8/8/4K1N1 w - - 126 90", "g1f3", 127},
        fifty_case_t{"StopsAt127", variant::standard, "4k3/8/8/8/8/8/8/4K1N1 w - - 127 90", "g1f3", 127}),
    [](const auto &param) { return std::string(param.param.label); });

// Check flag -------------------------------------------------------------------------------

struct check_case_t {
  const char *label;
  variant game_variant;
  const char *fen;
  const char *move;
  bool check;
};

void PrintTo(const check_case_t &c, std::ostream *os) { *os << c.fen << " " << c.move; }

class CheckAfterMove : public ::testing::TestWithParam<check_case_t> {};

TEST_P(CheckAfterMove, FlagMatchesTheAttackTest) {
  const check_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  ASSERT_TRUE(play(game, c.move));
  EXPECT_EQ(game->board.in_check, c.check);
  EXPECT_EQ(bool(game->ply[1].in_check), c.check);
  EXPECT_EQ(player_in_check(game->board, game->board.side_to_move), c.check);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAfterMove,
    ::testing::Values(
        // The elephant gated on b8 checks down the open b-file.
        check_case_t{"GatedElephantChecks", variant::seirawan, "1k6/8/8/8/8/8/8/1K6 [e] b 0 1", "b8c8e", true},
        check_case_t{"SameMoveWithoutGating", variant::seirawan, "1k6/8/8/8/8/8/8/1K6 [e] b 0 1", "b8c8", false},
        check_case_t{"GatedHawkChecks", variant::seirawan, "8/8/k7/8/8/8/8/4KN2 [H] w - - 0 1", "f1e3h", true},
        // Spartan: one of the two kings attacked is no check; both are.
        check_case_t{"SpartanOneKingAttacked", variant::spartan, "2k2k2/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false},
        check_case_t{"SpartanBothKingsAttacked", variant::spartan, "2k2k2/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", true},
        check_case_t{"SpartanLoneKing", variant::spartan, "2k5/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},
        check_case_t{"DiscoveredCheck", variant::standard, "4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2c3", true},
        check_case_t{"NoDiscoveredCheck", variant::standard, "4k3/8/8/8/8/8/4N3/5RK1 w - - 0 1", "e2c3", false},
        check_case_t{"EnPassantOpensTheRank", variant::standard, "8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1", "e5d6", true},
        check_case_t{"CastlingRookChecks", variant::standard, "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        check_case_t{"PromotionToQueenChecks", variant::standard, "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true},
        check_case_t{"PromotionToKnightDoesNot", variant::standard, "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", false}),
    [](const auto &param) { return std::string(param.param.label); });

// Null move --------------------------------------------------------------------------------

TEST(NullMove, FlipsTheSideAndKeyAndTakeBackRestoresEnPassant) {
  game_t *game = make_game(variant::standard);
  ASSERT_TRUE(play(game, "e2e4"));
  const board_t before = game->board;
  play_null_move(game);
  EXPECT_EQ(game->board.side_to_move, WHITE);
  EXPECT_EQ(game->board.hash, before.hash ^ side_to_move_key);
  EXPECT_EQ(game->board.ep, 0);
  EXPECT_EQ(game->board.ep_capture, 0);
  EXPECT_EQ(game->moves_played, 2u);
  takeback(game);
  EXPECT_TRUE(same_position(game->board, before));
  EXPECT_EQ(game->moves_played, 1u);
  end_game(game);
}

// Position keys ----------------------------------------------------------------------------

uint64_t key_of(variant v, const char *fen) {
  game_t *game = make_game(v, fen);
  const uint64_t key = game->board.hash;
  end_game(game);
  return key;
}

// A position reached by play has the key of the same position set up from FEN, rights
// and hands included; the played position is the start's only where no right was lost.
struct played_key_case_t {
  const char *label;
  variant game_variant;
  const char *fen;
  const char *moves;
  const char *same_position;  // the position the moves reach, as FEN
  bool same_as_start;
};

void PrintTo(const played_key_case_t &c, std::ostream *os) { *os << c.label; }

class PlayedPositionKey : public ::testing::TestWithParam<played_key_case_t> {};

TEST_P(PlayedPositionKey, IsTheKeyOfTheSamePositionSetUp) {
  const played_key_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  const uint64_t start = game->board.hash;
  std::istringstream in(c.moves);
  for (std::string text; in >> text;) ASSERT_TRUE(play(game, text));
  EXPECT_EQ(game->board.hash, compute_hash(game->board));
  EXPECT_EQ(game->board.hash, key_of(c.game_variant, c.same_position)) << c.same_position;
  EXPECT_EQ(game->board.hash == start, c.same_as_start);
  end_game(game);
}

const char *const CASTLINGS = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char *const SEIRAWAN_FULL_HANDS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq - 0 1";
const char *const SEIRAWAN_EMPTY_HANDS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [] w KQkq - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayedPositionKey,
    ::testing::Values(
        played_key_case_t{"KingsOutAndBack", variant::standard, CASTLINGS, "e1f1 e8f8 f1e1 f8e8",
                          "r3k2r/8/8/8/8/8/8/R3K2R w - - 4 3", false},
        played_key_case_t{"RooksOutAndBack", variant::standard, CASTLINGS, "h1h2 a8a7 h2h1 a7a8",
                          "r3k2r/8/8/8/8/8/8/R3K2R w Qk - 4 3", false},
        played_key_case_t{"BerolinaRookOutAndBack", variant::berolina, CASTLINGS, "a1b1 e8d8 b1a1 d8e8",
                          "r3k2r/8/8/8/8/8/8/R3K2R w K - 4 3", false},
        played_key_case_t{"SpartanWhiteKingOutAndBack", variant::spartan, "1k4k1/8/8/8/8/8/8/R3K2R w KQ - 0 1",
                          "e1d1 b8a8 d1e1 a8b8", "1k4k1/8/8/8/8/8/8/R3K2R w - - 4 3", false},
        // Black's two kings never castle: their unmoved marks are no right.
        played_key_case_t{"SpartanBlackKingOutAndBack", variant::spartan, "l3k2l/8/8/8/8/8/8/R3K1NR w KQkq - 0 1",
                          "g1f3 e8e7 f3g1 e7e8", "l3k2l/8/8/8/8/8/8/R3K1NR w KQ - 4 3", true},
        played_key_case_t{"SeirawanKnightsOutAndBackWithHands", variant::seirawan, SEIRAWAN_FULL_HANDS,
                          "g1f3 g8f6 f3g1 f6g8",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQBCDFkqbcdf - 4 3", false},
        played_key_case_t{"SeirawanKnightsOutAndBackEmptyHands", variant::seirawan, SEIRAWAN_EMPTY_HANDS,
                          "g1f3 g8f6 f3g1 f6g8", SEIRAWAN_EMPTY_HANDS, true},
        // The last piece of the hand gated: the unmoved pieces left have no right to
        // gate, whichever the FEN marks.
        played_key_case_t{"SeirawanLastGateEmptiesTheHand", variant::seirawan,
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [H] w KQkq - 0 1", "g1f3h",
                          "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKBHR [] b KQkq - 1 1", false}),
    [](const auto &param) { return std::string(param.param.label); });

// Positions set up from FEN: the same placement with other rights has another key, and
// rights named that the pieces cannot have are none.
TEST(PositionKey, SetUpRightsEnterTheKeyOnlyWhereTheyAreRights) {
  const struct {
    variant game_variant;
    const char *fen, *other;
    bool same;
  } cases[] = {
      {variant::standard, CASTLINGS, "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false},
      {variant::standard, CASTLINGS, "r3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", false},
      {variant::standard, CASTLINGS, "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false},
      // A castling blocked by a knight is still a right.
      {variant::standard, "4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "4k3/8/8/8/8/8/8/4K1NR w - - 0 1", false},
      // K without a rook on h1 names no right.
      {variant::standard, "4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true},
      {variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
       "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w K - 0 1", false},
      {variant::spartan, "l3k2l/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "l3k2l/8/8/8/8/8/8/R3K2R w KQ - 0 1", true},
      {variant::seirawan, SEIRAWAN_FULL_HANDS,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQBCDFkqbcdfg - 0 1", false},
      // White's hand is empty: its pieces' gating marks are no right.
      {variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [he] w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [he] w KQBCDFkqbcdfg - 0 1", true},
      // The hands themselves.
      {variant::seirawan, SEIRAWAN_FULL_HANDS, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [Hhe] w KQkq - 0 1", false},
  };
  for (const auto &c : cases) {
    const uint64_t a = key_of(c.game_variant, c.fen), b = key_of(c.game_variant, c.other);
    EXPECT_EQ(a == b, c.same) << c.fen << " and " << c.other;
  }
}

// After a double step the en-passant square is part of the key only when the pawn can
// really be taken: not when no pawn stands where it could take, nor when the taker is
// pinned. The key is that of the position set up with the square, and differs from
// that of the position without it by the square's key exactly when the capture is legal.
struct en_passant_key_case_t {
  const char *label;
  variant game_variant;
  const char *fen;
  const char *move;   // a double step
  const char *after;  // the position it reaches, without an en-passant square
  const char *ep;     // the en-passant field of the same position, the square passed over first
  bool keyed;
};

void PrintTo(const en_passant_key_case_t &c, std::ostream *os) { *os << c.label; }

class EnPassantKey : public ::testing::TestWithParam<en_passant_key_case_t> {};

TEST_P(EnPassantKey, HoldsTheSquareOnlyWhenTheCaptureIsLegal) {
  const en_passant_key_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  ASSERT_TRUE(play(game, c.move));
  ASSERT_TRUE(is_double_pawn_move(game->ply[0].move));
  const board_t &board = game->board;
  EXPECT_EQ(board.hash, compute_hash(board));
  const uint64_t without = key_of(c.game_variant, c.after);
  EXPECT_EQ(board.hash ^ without, c.keyed ? en_passant_key[sq(c.ep)] : 0);

  std::string with_field = c.after;
  with_field.replace(with_field.rfind(" - "), 3, std::string(" ") + c.ep + " ");
  EXPECT_EQ(board.hash, key_of(c.game_variant, with_field.c_str())) << with_field;
  takeback(game);
  EXPECT_EQ(game->board.hash, key_of(c.game_variant, c.fen));
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnPassantKey,
    ::testing::Values(
        en_passant_key_case_t{"BesideAnEnemyPawn", variant::standard, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4",
                              "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", "e3", true},
        en_passant_key_case_t{"NoPawnBeside", variant::standard, "4k3/8/8/8/2p5/8/4P3/4K3 w - - 0 1", "e2e4",
                              "4k3/8/8/8/2p1P3/8/8/4K3 b - - 0 1", "e3", false},
        en_passant_key_case_t{"BesideAPinnedPawn", variant::standard, "3k4/8/8/8/3p4/8/4P3/3RK3 w - - 0 1", "e2e4",
                              "3k4/8/8/8/3pP3/8/8/3RK3 b - - 0 1", "e3", false},
        // Both pawns leave the rank between the king and the rook.
        en_passant_key_case_t{"CaptureOpensTheRank", variant::standard, "8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", "e2e4",
                              "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1", "e3", false},
        // The double step checks; taking the checker en passant lifts the check.
        en_passant_key_case_t{"TakingTheCheckingPawn", variant::standard, "8/8/8/4k3/4p3/8/3P4/4K3 w - - 0 1", "d2d4",
                              "8/8/8/4k3/3Pp3/8/8/4K3 b - - 0 1", "d3", true},
        en_passant_key_case_t{"BlackDoubleStep", variant::standard, "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5",
                              "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "d6", true},
        // A Berolina pawn takes straight ahead: from the file of the square passed over,
        // not from beside the pawn that moved.
        en_passant_key_case_t{"BerolinaStraightAhead", variant::berolina, "4k3/8/8/8/2p5/8/3P4/4K3 w - - 0 1", "d2b4",
                              "4k3/8/8/8/1Pp5/8/8/4K3 b - - 0 1", "c3b4", true},
        en_passant_key_case_t{"BerolinaBesideIsNoTaker", variant::berolina, "4k3/8/8/8/p7/8/3P4/4K3 w - - 0 1", "d2b4",
                              "4k3/8/8/8/pP6/8/8/4K3 b - - 0 1", "c3b4", false},
        en_passant_key_case_t{"SeirawanBesideAnEnemyPawn", variant::seirawan, "4k3/8/8/8/3p4/8/4P3/4K3 [H] w - - 0 1",
                              "e2e4", "4k3/8/8/8/3pP3/8/8/4K3 [H] b - - 0 1", "e3", true},
        // A hoplite beside the pawn takes straight ahead, not onto the square passed
        // over; its step there is no capture.
        en_passant_key_case_t{"SpartanHopliteBeside", variant::spartan, "1k4k1/8/8/8/3h4/8/4P3/4K3 w - - 0 1", "e2e4",
                              "1k4k1/8/8/8/3hP3/8/8/4K3 b - - 0 1", "e3", false}),
    [](const auto &param) { return std::string(param.param.label); });

// Random games of each variant, null moves among them: after every move and every
// take-back the key is the one the position gives from scratch.
class KeyAlongRandomGames : public ::testing::TestWithParam<variant> {};

TEST_P(KeyAlongRandomGames, EqualsTheKeyFromScratch) {
  game_t *game = make_game(GetParam());
  lcg_t rng{7 + uint64_t(GetParam())};
  for (int round = 0; round < 30; round++) {
    int played = 0;
    for (int ply = 0; ply < 120; ply++) {
      movelist_t list;
      generate_moves(list, game->board, game->board.side_to_move);
      std::vector<move_t> legal;
      for (int n = 0; n < list.num_moves; n++) {
        playmove(game, list.move[n]);
        ASSERT_EQ(game->board.hash, compute_hash(game->board)) << move_coordinates(*game->board.rules, list.move[n]);
        if (move_is_legal_after(game, list.move[n])) legal.push_back(list.move[n]);
        takeback(game);
        ASSERT_EQ(game->board.hash, compute_hash(game->board));
      }
      if (legal.empty()) break;
      if (!game->board.in_check && rng.next(10) == 0)
        play_null_move(game);
      else
        playmove(game, legal[rng.next(uint32_t(legal.size()))]);
      played++;
      ASSERT_EQ(game->board.hash, compute_hash(game->board)) << "at ply " << game->moves_played;
    }
    for (; played > 0; played--) {
      takeback(game);
      ASSERT_EQ(game->board.hash, compute_hash(game->board)) << "back at ply " << game->moves_played;
    }
  }
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(AllGames, KeyAlongRandomGames,
                         ::testing::Values(variant::standard, variant::spartan, variant::seirawan, variant::berolina),
                         [](const auto &param) { return variant_label(param.param); });

}  // namespace
