// Movement tables, attack queries, the move generator, evasions and gating.

#include "rules/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "rules/move.h"
#include "rules/perft.h"
#include "rules/playmove.h"
#include "rules/rules.h"
#include "support.h"

namespace {

// The coordinate texts of the listed moves that start on `from`.
std::string texts_from(const game_t *game, const movelist_t &list, int from) {
  std::string text;
  for (int n = 0; n < list.num_moves; n++) {
    if (get_move_from(list.move[n]) != from) continue;
    if (!text.empty()) text += ' ';
    text += move_coordinates(*game->board.rules, list.move[n]);
  }
  return text;
}

movelist_t generated(game_t *game) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  return list;
}

// Legal by brute force: make the move on a copy and look at the mover's royal pieces.
bool legal_on_copy(const board_t &board, move_t move) {
  board_t after = board;
  makemove(after, move);
  return !player_in_check(after, board.side_to_move);
}

// Every legal move of the side to move, found by testing each pseudo-legal move.
std::vector<move_t> legal_moves_by_brute_force(const board_t &board) {
  movelist_t list;
  list.num_moves = list.cur_move = 0;
  generate_moves_mask(list, board, ~0ULL, ~0ULL, board.side_to_move, PROMOTE_ALL);
  std::vector<move_t> legal;
  for (int n = 0; n < list.num_moves; n++)
    if (legal_on_copy(board, list.move[n])) legal.push_back(list.move[n]);
  return legal;
}

std::string texts(const board_t &board, std::vector<move_t> moves) {
  std::sort(moves.begin(), moves.end());
  std::string text;
  for (move_t m : moves) text += std::string(move_coordinates(*board.rules, m)) + " ";
  return text;
}

// Checks that the evasion list holds every legal move exactly once and nothing else.
void expect_evasions_complete(const board_t &board, const std::string &where) {
  movelist_t list;
  generate_evasion_moves(list, board, board.side_to_move);
  std::vector<move_t> evasions(list.move, list.move + list.num_moves);
  std::vector<move_t> sorted = evasions;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
      << where << ": a move listed twice in " << texts(board, evasions);
  EXPECT_EQ(texts(board, evasions), texts(board, legal_moves_by_brute_force(board))) << where;
}

// A small deterministic generator for random playouts.
struct lcg_t {
  uint64_t state;
  uint32_t next(uint32_t bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(state >> 33) % bound;
  }
};

// Plays random legal moves from the game's position, calling `visit` at every node.
template <typename Visit>
void random_playouts(game_t *game, int games, int plies, uint64_t seed, Visit visit) {
  lcg_t rng{seed};
  for (int g = 0; g < games; g++) {
    int played = 0;
    for (; played < plies; played++) {
      visit(game);
      movelist_t list = generated(game);
      std::vector<move_t> legal;
      for (int n = 0; n < list.num_moves; n++) {
        playmove(game, list.move[n]);
        if (move_is_legal_after(game, list.move[n])) legal.push_back(list.move[n]);
        takeback(game);
      }
      if (legal.empty()) break;
      playmove(game, legal[rng.next(uint32_t(legal.size()))]);
    }
    for (; played > 0; played--) takeback(game);
  }
}

// Movement tables --------------------------------------------------------------------------

// A table every game shares, or one of the pawn tables a game's rules carry.
struct table_case_t {
  const char *label;
  int white_pawn, black_pawn;
  const bitboard_t *table;
  const char *square;
  const char *expected;
  const bitboard_t *(*of_rules)(const rules_t &r) = nullptr;
};

const bitboard_t *pawn_step_of(const rules_t &r) { return r.pawn.step; }
const bitboard_t *pawn_step2_of(const rules_t &r) { return r.pawn.step2; }
const bitboard_t *pawn_attack_of(const rules_t &r) { return r.pawn.attack; }
const bitboard_t *hoplite_step_of(const rules_t &r) { return r.hoplite.step; }
const bitboard_t *hoplite_step2_of(const rules_t &r) { return r.hoplite.step2; }
const bitboard_t *hoplite_attack_of(const rules_t &r) { return r.hoplite.attack; }
const bitboard_t *hoplite_attacker_of(const rules_t &r) { return r.hoplite.attacker; }
const bitboard_t *white_passed_pawn_mask_of(const rules_t &r) { return r.passed_pawn_mask[WHITE]; }
const bitboard_t *black_passed_pawn_mask_of(const rules_t &r) { return r.passed_pawn_mask[BLACK]; }

void PrintTo(const table_case_t &c, std::ostream *os) { *os << c.label << " of " << c.square; }

class MovementTable : public ::testing::TestWithParam<table_case_t> {};

TEST_P(MovementTable, EntryHoldsExpectedSquares) {
  const table_case_t &c = GetParam();
  ensure_engine_initialised();
  static rules_t rules;
  build_pawn_tables(rules, c.white_pawn, c.black_pawn);
  const bitboard_t *table = c.of_rules ? c.of_rules(rules) : c.table;
  EXPECT_EQ(names(table[sq(c.square)]), names(squares(c.expected))) << c.label << " of " << c.square;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MovementTable,
    ::testing::Values(table_case_t{"king_attack2", 0, 0, king_attack2, "a1", "a1-c3"},
                      table_case_t{"king_attack2", 0, 0, king_attack2, "d4", "b2-f6"},
                      table_case_t{"king_attack2", 0, 0, king_attack2, "h8", "f6-h8"},
                      table_case_t{"captain_attack", 0, 0, captain_attack, "a1", "a2 a3 b1 c1"},
                      table_case_t{"captain_attack", 0, 0, captain_attack, "d4", "b4 c4 e4 f4 d2 d3 d5 d6"},
                      table_case_t{"lieutenant_attack", 0, 0, lieutenant_attack, "a1", "b2 c3"},
                      table_case_t{"lieutenant_attack", 0, 0, lieutenant_attack, "d4", "b2 c3 e5 f6 b6 c5 e3 f2"},
                      table_case_t{"lieutenant_step", 0, 0, lieutenant_step, "a1", "b1"},
                      table_case_t{"lieutenant_step", 0, 0, lieutenant_step, "h1", "g1"},
                      table_case_t{"lieutenant_step", 0, 0, lieutenant_step, "d4", "c4 e4"},
                      table_case_t{"eastwest", 0, 0, eastwest, "h1", "g1"},
                      table_case_t{"eastwest", 0, 0, eastwest, "a8", "b8"},
                      table_case_t{"knight_attack", 0, 0, knight_attack, "a1", "b3 c2"},
                      table_case_t{"super", 0, 0, super, "a1", "a2-a8 b1-h1 b2 c3 d4 e5 f6 g7 h8 b3 c2"},
                      // Orthodox pawns.
                      table_case_t{"pawn_step2", 0, 0, nullptr, "b2", "b4", pawn_step2_of},
                      table_case_t{"pawn_step2", 0, 0, nullptr, "b3", "", pawn_step2_of},
                      table_case_t{"pawn_attack", 0, 0, nullptr, "a2", "b3", pawn_attack_of},
                      table_case_t{"hoplite_step2", 0, 0, nullptr, "b7", "b5", hoplite_step2_of},
                      table_case_t{"hoplite_attack", 0, 0, nullptr, "d5", "c4 e4", hoplite_attack_of},
                      // Berolina pawns: diagonal steps, straight captures.
                      table_case_t{"pawn_step", 1, 1, nullptr, "d2", "c3 e3", pawn_step_of},
                      table_case_t{"pawn_step2", 1, 1, nullptr, "d2", "b4 f4", pawn_step2_of},
                      table_case_t{"pawn_step2", 1, 1, nullptr, "a2", "c4", pawn_step2_of},
                      table_case_t{"pawn_attack", 1, 1, nullptr, "d2", "d3", pawn_attack_of},
                      table_case_t{"hoplite_step", 1, 1, nullptr, "e7", "d6 f6", hoplite_step_of},
                      table_case_t{"hoplite_step2", 1, 1, nullptr, "e7", "c5 g5", hoplite_step2_of},
                      table_case_t{"hoplite_attack", 1, 1, nullptr, "e7", "e6", hoplite_attack_of},
                      // Spartan: orthodox White, hoplites whose start jump is an ordinary step.
                      table_case_t{"hoplite_step", 0, 2, nullptr, "d7", "b5 c6 e6 f5", hoplite_step_of},
                      table_case_t{"hoplite_step", 0, 2, nullptr, "d6", "c5 e5", hoplite_step_of},
                      table_case_t{"hoplite_step2", 0, 2, nullptr, "d7", "b5 f5", hoplite_step2_of},
                      table_case_t{"hoplite_attack", 0, 2, nullptr, "d7", "d6", hoplite_attack_of},
                      table_case_t{"hoplite_attacker", 0, 2, nullptr, "d4", "d5", hoplite_attacker_of},
                      table_case_t{"pawn_step2", 0, 2, nullptr, "b2", "b4", pawn_step2_of},
                      // Passed-pawn masks.
                      table_case_t{"white_passed_pawn_mask", 0, 0, nullptr, "d4", "c5-e8", white_passed_pawn_mask_of},
                      table_case_t{"white_passed_pawn_mask", 0, 0, nullptr, "h7", "g8 h8", white_passed_pawn_mask_of},
                      table_case_t{"white_passed_pawn_mask", 0, 0, nullptr, "d8", "", white_passed_pawn_mask_of},
                      table_case_t{"black_passed_pawn_mask", 0, 0, nullptr, "d5", "c1-e4", black_passed_pawn_mask_of},
                      table_case_t{"white_passed_pawn_mask", 0, 2, nullptr, "d4", "d5 c6-e6 b7-f7 a8-g8",
                                   white_passed_pawn_mask_of}),
    [](const auto &param) {
      return std::string(param.param.label) + "_" + param.param.square + "_kinds" +
             std::to_string(param.param.white_pawn) + std::to_string(param.param.black_pawn);
    });

// Only hoplites jump from their first rank; Berolina pawns, with the same steps, do not.
TEST(MovementTables, HopliteJumpsBelongToHoplitesAlone) {
  ensure_engine_initialised();
  const rules_t &spartan = rules_of(SPARTAN_GAME), &berolina = rules_of(BEROLINA_GAME);
  EXPECT_EQ(names(spartan.hoplite.step[sq("d7")]), names(squares("b5 c6 e6 f5")));
  for (int s = sq("a7"); s <= sq("h7"); s++) {
    EXPECT_EQ(names(berolina.hoplite.step[s]), names(ferz_attack[s] & board_rank[5])) << square_names[s];
    EXPECT_EQ(names(bhoplite_step[s]), names(ferz_attack[s] & board_rank[5])) << square_names[s];
  }
  EXPECT_EQ(spartan.pawn_kind[BLACK], HOPLITE_PAWN);
  EXPECT_EQ(rules_of(STANDARD_GAME).pawn_kind[BLACK], ORTHODOX_PAWN);
}

TEST(MovementTables, ConnectingRaysJoinSquaresOnALine) {
  ensure_engine_initialised();
  initialise_movement_tables();
  EXPECT_EQ(names(connecting_ray[sq("d4")][sq("f6")]), "d4 e5 f6");
  EXPECT_EQ(names(connecting_ray[sq("a1")][sq("a8")]), names(board_file[0]));
  EXPECT_EQ(names(connecting_ray[sq("h2")][sq("b8")]), "h2 g3 f4 e5 d6 c7 b8");
  EXPECT_EQ(connecting_ray[sq("d4")][sq("e6")], 0u);
  EXPECT_EQ(connecting_ray[sq("d4")][sq("d4")], 0u);
  EXPECT_EQ(connecting_ray[sq("h1")][sq("a2")], 0u);  // no wrap-around
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) ASSERT_EQ(connecting_ray[a][b], connecting_ray[b][a]) << a << " " << b;
}

TEST(MovementTables, RankSliderPatternsRepeatOnEveryRank) {
  ensure_engine_initialised();
  initialise_movement_tables();
  EXPECT_EQ(mslider[0][0], 0xfeULL * 0x0101010101010101ULL);
  EXPECT_EQ(mslider[3][0x3f], 0x14ULL * 0x0101010101010101ULL);
  EXPECT_EQ(mslider[7][0], 0x7fULL * 0x0101010101010101ULL);
}

// Attack queries ---------------------------------------------------------------------------

TEST(SlidingAttacks, StopAtTheFirstOccupiedSquare) {
  ensure_engine_initialised();
  initialise_movement_tables();
  EXPECT_EQ(names(get_rook_attacks(sq("a1"), 0)), names(squares("a2-a8 b1-h1")));
  EXPECT_EQ(names(get_rook_attacks(sq("a1"), squares("a4 c1"))), names(squares("a2-a4 b1 c1")));
  EXPECT_EQ(names(get_rook_attacks(sq("e5"), squares("e2 e7 b5 g5"))), names(squares("e2-e4 e6 e7 b5-d5 f5 g5")));
  EXPECT_EQ(names(get_bishop_attacks(sq("d4"), ~0ULL)), "c3 e3 c5 e5");
  EXPECT_EQ(names(get_bishop_attacks(sq("a8"), 0)), names(squares("b7 c6 d5 e4 f3 g2 h1")));
  EXPECT_EQ(names(get_bishop_attacks(sq("c1"), squares("e3"))), names(squares("b2 a3 d2 e3")));
}

TEST(AttackQueries, MaskedAttackUsesTheGivenOccupancy) {
  game_t *game = make_game(variant::standard, "4k3/8/8/8/8/8/N7/R3K3 w - - 0 1");
  const board_t &b = game->board;
  EXPECT_FALSE(square_is_attacked_by_side(b, sq("a5"), WHITE));  // the knight on a2 blocks
  EXPECT_TRUE(masked_square_is_attacked_by_side(b, sq("a5"), b.occ & ~squares("a2"), WHITE));
  EXPECT_TRUE(square_is_attacked_by_side(b, sq("a2"), WHITE));  // an own piece counts as attacked
  EXPECT_TRUE(square_is_attacked_by_side(b, sq("d8"), BLACK));
  EXPECT_FALSE(square_is_attacked_by_side(b, sq("d6"), BLACK));
  end_game(game);
}

struct pin_case_t {
  const char *fen;
  const char *pinned;
};

void PrintTo(const pin_case_t &c, std::ostream *os) { *os << c.fen; }

class PinnedPieces : public ::testing::TestWithParam<pin_case_t> {};

TEST_P(PinnedPieces, OneOccupiedSquareBetweenKingAndSlider) {
  game_t *game = make_game(variant::standard, GetParam().fen);
  EXPECT_EQ(names(get_pinned_pieces(game->board, game->board.bbp[KING] & game->board.bbc[WHITE], WHITE)),
            names(squares(GetParam().pinned)));
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedPieces,
                         ::testing::Values(pin_case_t{"4k3/8/8/4r3/8/4B3/4N3/4K3 w - - 0 1", ""},
                                           pin_case_t{"4k3/8/8/4r3/8/8/4N3/4K3 w - - 0 1", "e2"},
                                           pin_case_t{"4k3/8/8/4r3/8/8/4n3/4K3 w - - 0 1", "e2"},
                                           pin_case_t{"4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1", "d2"},
                                           pin_case_t{"4k3/8/8/n7/8/8/3P4/4K3 w - - 0 1", ""},
                                           pin_case_t{"4k3/8/8/8/8/8/8/r2NK2q w - - 0 1", "d1"}));

struct check_case_t {
  variant game_variant;
  const char *fen;
  bool white_in_check, black_in_check;
};

void PrintTo(const check_case_t &c, std::ostream *os) { *os << c.fen; }

class PlayerInCheck : public ::testing::TestWithParam<check_case_t> {};

TEST_P(PlayerInCheck, EveryRoyalPieceMustBeAttacked) {
  const check_case_t &c = GetParam();
  game_t *game = make_game(c.game_variant, c.fen);
  EXPECT_EQ(player_in_check(game->board, WHITE), c.white_in_check);
  EXPECT_EQ(player_in_check(game->board, BLACK), c.black_in_check);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerInCheck,
    ::testing::Values(check_case_t{variant::standard, "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", false, true},
                      check_case_t{variant::standard, "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", true, false},
                      check_case_t{variant::standard, "4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", false, false},
                      // Spartan: one of two kings attacked is no check, both attacked is.
                      check_case_t{variant::spartan, "2k2k2/8/8/8/8/8/8/2R1K3 b - - 0 1", false, false},
                      check_case_t{variant::spartan, "2k2k2/8/8/8/8/8/8/2R2RK1 b - - 0 1", false, true},
                      check_case_t{variant::spartan, "2k2k2/8/8/8/8/8/8/2Q3K1 b - - 0 1", false, false},
                      check_case_t{variant::spartan, "2k2k2/8/8/8/8/8/3h4/4K3 w - - 0 1", false, false},
                      check_case_t{variant::spartan, "2k2k2/8/8/8/8/8/4h3/4K3 w - - 0 1", true, false},
                      check_case_t{variant::spartan, "2k5/8/8/8/8/8/8/2R1K3 b - - 0 1", false, true},
                      // Without royal pieces a side is never in check.
                      check_case_t{variant::standard, "8/8/8/8/8/8/8/r6R w - - 0 1", false, false}));

TEST(AttackQueries, EnPassantThatOpensADiagonalLeavesTheKingInCheck) {
  for (bool bishop : {true, false}) {
    game_t *game = make_game(variant::standard,
                             bishop ? "4k3/1b6/8/3pP3/8/5K2/8/8 w - d6 0 1" : "4k3/8/8/3pP3/8/5K2/8/8 w - d6 0 1");
    movelist_t list = generated(game);
    move_t ep = 0;
    for (int n = 0; n < list.num_moves; n++)
      if (is_en_passant_move(list.move[n])) ep = list.move[n];
    ASSERT_NE(ep, 0u);
    playmove(game, ep);
    EXPECT_EQ(move_leaves_player_in_check(game->board, ep, WHITE), bishop);
    end_game(game);
  }
}

// Generation order -------------------------------------------------------------------------

TEST(MoveOrder, OrthodoxStartKnightsThenPawns) {
  game_t *game = make_game(variant::standard);
  movelist_t list = generated(game);
  EXPECT_EQ(move_texts(game, list),
            "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4");
  for (int n = 0; n < list.num_moves; n++) {
    const move_t m = list.move[n];
    const bool pawn = get_move_piece(m) == PAWN;
    const bool two = get_rank(get_move_to(m)) == 3;
    EXPECT_EQ((m & MOVE_IRREVERSIBLE) != 0, pawn) << move_coordinates(*game->board.rules, m);
    EXPECT_EQ(is_double_pawn_move(m), pawn && two) << move_coordinates(*game->board.rules, m);
  }
  end_game(game);
}

TEST(MoveOrder, SpartanStartBlackWarlordFirstHoplitesLast) {
  game_t *game = make_game(variant::spartan, "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR b KQ - 0 1");
  movelist_t list = generated(game);
  EXPECT_EQ(move_texts(game, list),
            "g8f6 g8h6 a8c6 h8f6 d8d6 e8e6 "
            "a7c5 a7b6 b7d5 b7a6 b7c6 c7a5 c7e5 c7b6 c7d6 d7b5 d7f5 d7c6 d7e6 e7c5 e7g5 e7d6 e7f6 "
            "f7d5 f7h5 f7e6 f7g6 g7e5 g7f6 g7h6 h7f5 h7g6");
  for (int n = 0; n < list.num_moves; n++) EXPECT_FALSE(is_double_pawn_move(list.move[n]));
  end_game(game);
}

TEST(MoveOrder, PromotionsPushesFirstLowestTypeFirst) {
  game_t *game = make_game(variant::standard, "4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1");
  movelist_t list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq("g7")), "g7g8n g7g8b g7g8r g7g8q g7h8n g7h8b g7h8r g7h8q");
  for (int n = 0; n < list.num_moves; n++)
    EXPECT_TRUE(get_move_from(list.move[n]) != sq("g7") || (list.move[n] & MOVE_IRREVERSIBLE));
  for (const char *to : {"g8", "h8"}) {
    const int first = validate_move(&list, sq("g7"), sq(to));
    ASSERT_GE(first, 0) << to;
    EXPECT_EQ(get_record_piece(get_move_drop(list.move[first], 0)), KNIGHT) << to;
  }
  EXPECT_EQ(validate_move(&list, sq("g7"), sq("f8")), -1);
  EXPECT_EQ(validate_move(nullptr, sq("g7"), sq("g8")), -1);
  end_game(game);
}

TEST(MoveOrder, SpartanKingPromotionOnlyWithOneKingLeft) {
  game_t *two = make_game(variant::spartan, "2k2k2/8/8/8/8/8/3h4/7K b - - 0 1");
  EXPECT_EQ(texts_from(two, generated(two), sq("d2")), "d2c1l d2c1c d2c1g d2c1w d2e1l d2e1c d2e1g d2e1w");
  end_game(two);
  game_t *one = make_game(variant::spartan, "2k5/8/8/8/8/8/3h4/7K b - - 0 1");
  EXPECT_EQ(texts_from(one, generated(one), sq("d2")), "d2c1l d2c1c d2c1g d2c1w d2c1k d2e1l d2e1c d2e1g d2e1w d2e1k");
  end_game(one);
}

struct castle_case_t {
  const char *fen;
  const char *castlings;
};

void PrintTo(const castle_case_t &c, std::ostream *os) { *os << c.fen; }

class Castling : public ::testing::TestWithParam<castle_case_t> {};

TEST_P(Castling, RefusedThroughAttackedOrOccupiedSquares) {
  game_t *game = make_game(variant::standard, GetParam().fen);
  movelist_t list = generated(game);
  std::string found;
  for (int n = 0; n < list.num_moves; n++)
    if (is_castle_move(list.move[n]))
      found += std::string(found.empty() ? "" : " ") + move_coordinates(*game->board.rules, list.move[n]);
  EXPECT_EQ(found, GetParam().castlings);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(Cases, Castling,
                         ::testing::Values(castle_case_t{"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},
                                           castle_case_t{"4k3/8/8/8/8/8/8/R3K2R w K - 0 1", "e1g1"},
                                           castle_case_t{"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1c1"},
                                           // f1 attacked, c1 and d1 not: only the long castling.
                                           castle_case_t{"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1"},
                                           // The king itself attacked: neither.
                                           castle_case_t{"4k3/8/8/8/8/8/2n5/R3K2R w KQ - 0 1", ""},
                                           // b1 attacked does not matter, b1 occupied does.
                                           castle_case_t{"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1 e1c1"},
                                           castle_case_t{"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1"},
                                           castle_case_t{"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8 e8c8"}));

struct berolina_case_t {
  const char *fen;
  const char *from;
  const char *moves;
  const char *double_steps;
};

void PrintTo(const berolina_case_t &c, std::ostream *os) { *os << c.fen; }

class BerolinaPawn : public ::testing::TestWithParam<berolina_case_t> {};

TEST_P(BerolinaPawn, DoubleStepNeedsTheSquarePassedOverEmpty) {
  const berolina_case_t &c = GetParam();
  game_t *game = make_game(variant::berolina, c.fen);
  movelist_t list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq(c.from)), c.moves);
  bitboard_t doubles = 0;
  for (int n = 0; n < list.num_moves; n++)
    if (is_double_pawn_move(list.move[n])) doubles |= square_bitboards[get_move_to(list.move[n])];
  EXPECT_EQ(names(doubles), names(squares(c.double_steps)));
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BerolinaPawn,
    ::testing::Values(berolina_case_t{"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", "d2", "d2c3 d2e3 d2b4 d2f4", "b4 f4"},
                      berolina_case_t{"4k3/8/8/8/8/2N5/3P4/4K3 w - - 0 1", "d2", "d2e3 d2f4", "f4"},
                      berolina_case_t{"4k3/8/8/8/8/2n1n3/3P4/4K3 w - - 0 1", "d2", "", ""},
                      berolina_case_t{"4k3/8/8/8/8/3b4/3P4/4K3 w - - 0 1", "d2", "d2c3 d2e3 d2b4 d2f4 d2d3", "b4 f4"},
                      berolina_case_t{"4k3/8/8/8/1N6/8/3P4/4K3 w - - 0 1", "d2", "d2c3 d2e3 d2f4", "f4"},
                      berolina_case_t{"4k3/4p3/5B2/8/8/8/8/4K3 b - - 0 1", "e7", "e7c5 e7d6", "c5"}));

// Evasions ---------------------------------------------------------------------------------

TEST(Evasions, EnPassantCaptureOfTheCheckingPawn) {
  game_t *game = make_game(variant::standard, "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1");
  ASSERT_TRUE(game->board.in_check);
  movelist_t list = generated(game);
  EXPECT_NE(move_texts(game, list).find("e5d6"), std::string::npos) << move_texts(game, list);
  expect_evasions_complete(game->board, "en passant of the checker");
  end_game(game);

  // The capture would open the diagonal f7-c4 through d5.
  game = make_game(variant::standard, "4k3/5b2/8/3pP3/2K5/8/8/8 w - d6 0 1");
  ASSERT_TRUE(game->board.in_check);
  list = generated(game);
  EXPECT_EQ(move_texts(game, list).find("e5d6"), std::string::npos) << move_texts(game, list);
  expect_evasions_complete(game->board, "en passant opening a diagonal");
  end_game(game);
}

TEST(Evasions, LoneSpartanKingIsRescuedByAHoplitePromotingToAKing) {
  // Rook h3 checks the king on h5; a1 and c1 are off the checking line.
  game_t *game = make_game(variant::spartan, "8/8/8/7k/8/7R/1h6/6K1 b - - 0 1");
  ASSERT_TRUE(game->board.in_check);
  movelist_t list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq("b2")), "b2a1k b2c1k");
  end_game(game);

  // With a1 covered by the bishop, the other target square is still tried.
  game = make_game(variant::spartan, "8/8/8/7k/3B4/7R/1h6/6K1 b - - 0 1");
  ASSERT_TRUE(game->board.in_check);
  list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq("b2")), "b2c1k");
  expect_evasions_complete(game->board, "king promotion");
  end_game(game);
}

struct evasion_case_t {
  variant game_variant;
  const char *fen;
};

void PrintTo(const evasion_case_t &c, std::ostream *os) { *os << c.fen; }

class EvasionList : public ::testing::TestWithParam<evasion_case_t> {};

TEST_P(EvasionList, HoldsEveryLegalMoveExactlyOnce) {
  game_t *game = make_game(GetParam().game_variant, GetParam().fen);
  ASSERT_TRUE(game->board.in_check) << GetParam().fen;
  expect_evasions_complete(game->board, GetParam().fen);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvasionList,
    ::testing::Values(evasion_case_t{variant::standard, "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1"},     // double check
                      evasion_case_t{variant::standard, "4k3/8/8/8/1b6/8/8/RN2K2R w KQ - 0 1"},  // block, no castling
                      evasion_case_t{variant::standard, "3rk3/2P5/8/8/8/8/8/3K4 w - - 0 1"},     // capture by promotion
                      evasion_case_t{variant::standard, "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1"},
                      evasion_case_t{variant::standard, "4k3/8/8/2Pp4/2K5/8/8/8 w - d6 0 1"},
                      evasion_case_t{variant::standard, "r3k3/3P4/8/8/8/8/8/4K3 b q - 0 1"},
                      evasion_case_t{variant::spartan, "2k2k2/8/8/8/8/8/8/2R2RK1 b - - 0 1"},
                      evasion_case_t{variant::spartan, "2k2k2/3g4/8/8/8/8/8/2R2RK1 b - - 0 1"},
                      evasion_case_t{variant::spartan, "3k1k2/2l5/8/8/8/8/8/3Q1RK1 b - - 0 1"},
                      evasion_case_t{variant::spartan, "1k2k3/8/8/8/8/8/8/1R2R1K1 b - - 0 1"},
                      evasion_case_t{variant::spartan, "k7/8/8/8/8/8/5hhh/R3K3 b - - 0 1"},  // king promotions
                      evasion_case_t{variant::spartan, "8/8/8/8/3k4/4P3/8/4K3 b - - 0 1"},
                      evasion_case_t{variant::spartan, "4k3/8/8/8/8/8/3h4/3K4 w - - 0 1"},
                      evasion_case_t{variant::seirawan, "4k3/8/8/8/8/8/3h4/R3K3 w Q - 0 1"},
                      evasion_case_t{variant::seirawan, "4k3/8/8/8/8/4e3/8/3K4 w - - 0 1"},
                      evasion_case_t{variant::berolina, "4k3/8/8/8/8/8/4p3/4K3 w - - 0 1"},
                      evasion_case_t{variant::berolina, "4k3/8/8/8/3p4/3K4/8/8 w - - 0 1"},
                      evasion_case_t{variant::berolina, "4k3/8/8/2pP4/2K5/8/8/8 w - d6c5 0 1"}));  // en passant

// Every in-check position met in random games, in every game, against the brute-force list.
TEST(Evasions, RandomGamesListEveryLegalEvasionExactlyOnce) {
  const variant games[] = {variant::standard, variant::spartan, variant::seirawan, variant::berolina};
  for (variant v : games) {
    game_t *game = make_game(v);
    int checks = 0;
    random_playouts(game, 40, 120, 12345 + int(v), [&](game_t *g) {
      if (!g->board.in_check) return;
      checks++;
      expect_evasions_complete(g->board, "random game position");
    });
    EXPECT_GT(checks, 0);
    end_game(game);
  }
}

// Quiescence moves -------------------------------------------------------------------------

TEST(QuiescenceMoves, CapturesAndStrongPromotionsOnly) {
  game_t *game = make_game(variant::standard, "1n2k3/P7/8/3pP3/8/8/8/4K3 w - d6 0 1");
  movelist_t list;
  generate_quiescence_moves(list, game->board, WHITE);
  EXPECT_EQ(move_texts(game, list), "a7b8n a7b8q a7a8n a7a8q");
  end_game(game);

  game = make_game(variant::spartan, "2k2k2/8/8/8/8/8/3h4/3N3K b - - 0 1");
  generate_quiescence_moves(list, game->board, BLACK);
  EXPECT_EQ(move_texts(game, list), "d2d1g d2d1w d2c1g d2c1w d2e1g d2e1w");
  end_game(game);
}

// Gating -----------------------------------------------------------------------------------

TEST(Gating, VersionsFollowThePlainMovesInListOrder) {
  game_t *game = make_game(variant::seirawan, "4k3/8/8/8/8/8/PPPPPPPP/R3K1N1 [HE] w Q - 0 1");
  EXPECT_EQ(move_texts(game, generated(game)),
            "a1b1 a1c1 a1d1 g1f3 g1h3 e1d1 e1f1 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 "
            "g2g3 g2g4 h2h3 h2h4 e1c1 "
            "a1b1h a1b1e a1c1h a1c1e a1d1h a1d1e g1f3h g1f3e g1h3h g1h3e e1d1h e1d1e e1f1h e1f1e "
            "e1c1h e1c1e a1e1h a1e1e");
  end_game(game);
}

TEST(Gating, BlackGatesOnRankEightWithWhatItHolds) {
  game_t *game = make_game(variant::seirawan, "4k1n1/pppppppp/8/8/8/8/8/4K3 [HEe] b - - 0 1");
  movelist_t list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq("g8")), "g8f6 g8h6 g8f6e g8h6e");
  end_game(game);
}

TEST(Gating, AMovedPieceNeverOpensAGate) {
  game_t *game = make_game(variant::seirawan, "4k3/p7/8/8/8/8/8/R3K3 [HEhe] w - - 0 1");
  const char *path[] = {"a1a2", "a7a6", "a2a1", "a6a5"};
  for (const char *text : path) {
    movelist_t list = generated(game);
    bool played = false;
    for (int n = 0; n < list.num_moves && !played; n++) {
      if (std::string(move_coordinates(*game->board.rules, list.move[n])) != text) continue;
      playmove(game, list.move[n]);
      played = true;
    }
    ASSERT_TRUE(played) << text;
  }
  movelist_t list = generated(game);
  for (int n = 0; n < list.num_moves; n++)
    EXPECT_FALSE(is_gate_move(list.move[n]) && get_move_from(list.move[n]) == sq("a1"))
        << move_coordinates(*game->board.rules, list.move[n]);
  end_game(game);
}

// A rook pinned along its own back rank: every move is listed with its gating versions,
// and a gated piece never shields the king, so only moves along the rank are legal.
TEST(Gating, PinnedBackRankRookKeepsEveryMoveAndGatesLegallyOnlyAlongTheRank) {
  game_t *game = make_game(variant::seirawan, "4k3/8/8/8/8/8/8/r1R1K3 [HEhe] w - - 0 1");
  movelist_t list = generated(game);
  EXPECT_EQ(texts_from(game, list, sq("c1")),
            "c1b1 c1d1 c1c2 c1c3 c1c4 c1c5 c1c6 c1c7 c1c8 c1a1 "
            "c1b1h c1b1e c1d1h c1d1e c1c2h c1c2e c1c3h c1c3e c1c4h c1c4e c1c5h c1c5e c1c6h c1c6e "
            "c1c7h c1c7e c1c8h c1c8e c1a1h c1a1e");
  std::string legal;
  for (int n = 0; n < list.num_moves; n++) {
    if (get_move_from(list.move[n]) != sq("c1")) continue;
    playmove(game, list.move[n]);
    if (move_is_legal_after(game, list.move[n]))
      legal += std::string(move_coordinates(*game->board.rules, list.move[n])) + " ";
    takeback(game);
  }
  EXPECT_EQ(legal, "c1b1 c1d1 c1a1 c1b1h c1b1e c1d1h c1d1e c1a1h c1a1e ");
  end_game(game);
}

// The move without its gate: the last drop removed.
move_t without_gate(move_t move) {
  const int last = get_move_pickups(move) + get_move_drops(move) - 1;
  const move_t record_bits = move_t(0x7ff) << (RECORD_SHIFT + RECORD_BITS * last);
  return (move & ~record_bits & ~MOVE_GATE_FLAG) - (1 << 2);
}

TEST(Gating, AGatedMoveIsLegalExactlyWhenItsPlainMoveIs) {
  game_t *game = make_game(variant::seirawan);
  int gated = 0;
  random_playouts(game, 30, 60, 777, [&](game_t *g) {
    movelist_t list = generated(g);
    for (int n = 0; n < list.num_moves; n++) {
      const move_t move = list.move[n];
      if (!is_gate_move(move)) continue;
      gated++;
      const move_t plain = without_gate(move);
      bool listed = false;
      for (int m = 0; m < list.num_moves; m++)
        listed |= (list.move[m] & ~MOVE_IRREVERSIBLE) == (plain & ~MOVE_IRREVERSIBLE);
      ASSERT_TRUE(listed) << move_coordinates(*game->board.rules, move);
      playmove(g, move);
      const bool gated_legal = move_is_legal_after(g, move);
      takeback(g);
      playmove(g, plain);
      const bool plain_legal = move_is_legal_after(g, plain);
      takeback(g);
      ASSERT_EQ(gated_legal, plain_legal) << move_coordinates(*game->board.rules, move);
    }
  });
  EXPECT_GT(gated, 0);
  end_game(game);
}

// Capacity ---------------------------------------------------------------------------------

TEST(MoveListCapacity, CrowdedSeirawanPositionStaysWithinTheList) {
  // Unmoved queens on the back rank, both pieces in hand: every queen move comes three times.
  game_t *game = make_game(variant::seirawan, "7k/8/8/8/8/8/8/QQQQKQQQ [HEhe] w - - 0 1");
  movelist_t list = generated(game);
  EXPECT_GT(list.num_moves, 256);
  EXPECT_LE(list.num_moves, MAX_MOVES);
  uint64_t legal = 0;
  for (int n = 0; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    legal += legal_on_copy(game->board, is_gate_move(move) ? without_gate(move) : move);
  }
  EXPECT_EQ(perft(game, 1), legal);
  const uint64_t key = game->board.hash;
  EXPECT_GT(perft(game, 2), 0u);
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_EQ(game->board.hash, key);
  end_game(game);
}

TEST(MoveListCapacity, AFullListKeepsWhatItHasAndWritesNothingBeyond) {
  game_t *game = make_game(variant::seirawan, "7k/8/8/8/8/8/8/QQQQKQQQ [HEhe] w - - 0 1");
  static movelist_t list;
  for (int32_t &score : list.score) score = 12345;
  list.num_moves = list.cur_move = 0;
  generate_moves_mask(list, game->board, ~0ULL, ~0ULL, WHITE, PROMOTE_ALL);
  const int plain = list.num_moves;
  ASSERT_GT(plain, 10);

  // Appending to a list with room for only some of the moves fills it and stops.
  list.num_moves = MAX_MOVES - plain / 2;
  generate_moves_mask(list, game->board, ~0ULL, ~0ULL, WHITE, PROMOTE_ALL);
  EXPECT_EQ(list.num_moves, MAX_MOVES);

  // Gating versions of a list of plain moves that is nearly full.
  for (int n = plain; n < MAX_MOVES; n++) list.move[n] = list.move[n % plain];
  list.num_moves = MAX_MOVES - 5;
  generate_gate_moves(list, game->board, WHITE);
  EXPECT_EQ(list.num_moves, MAX_MOVES);
  for (int32_t score : list.score) ASSERT_EQ(score, 12345);
  end_game(game);
}

}  // namespace
