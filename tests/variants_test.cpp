// The four games: what each constructor installs, and choosing a game by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "rules/movegen.h"
#include "rules/perft.h"
#include "rules/playmove.h"
#include "rules/rules.h"
#include "support.h"

namespace {

struct variant_case_t {
  const char *label;
  variant_constructor_t constructor;
  const char *name;
  const char *start_fen;
  int white_pawn, black_pawn;
  const char *white_pieces, *black_pieces, *symbols;
  const char *name10, *name12;
  uint16_t white_promotions, black_promotions;
  int16_t white_hand, black_hand;
};

constexpr int16_t HAWK_AND_ELEPHANT = (1 << WARLORD) | (1 << MARSHAL);

void PrintTo(const variant_case_t &c, std::ostream *os) { *os << c.label; }

class VariantConstructor : public ::testing::TestWithParam<variant_case_t> {};

TEST_P(VariantConstructor, InstallsTheArmiesAndStartsFromTheStartPosition) {
  const variant_case_t &c = GetParam();
  ensure_engine_initialised();
  game_t *game = c.constructor();
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->board.rules->name, c.name);
  EXPECT_STREQ(game->board.rules->start_fen, c.start_fen);
  const rules_t &rules = *game->board.rules;
  EXPECT_EQ(rules.pawn_kind[WHITE], c.white_pawn);
  EXPECT_EQ(rules.pawn_kind[BLACK], c.black_pawn);
  EXPECT_STREQ(rules.piece_letters[WHITE], c.white_pieces);
  EXPECT_STREQ(rules.piece_letters[BLACK], c.black_pieces);
  EXPECT_STREQ(rules.symbols, c.symbols);
  EXPECT_STREQ(rules.piece_name[WARLORD], c.name10);
  EXPECT_STREQ(rules.piece_name[MARSHAL], c.name12);
  EXPECT_STREQ(rules.piece_name[SKING], "King");
  EXPECT_STREQ(rules.piece_name[HOPLITE], "Hoplite");
  EXPECT_EQ(rules.promotions[WHITE], c.white_promotions);
  EXPECT_EQ(rules.promotions[BLACK], c.black_promotions);

  set_transposition_table_size(game, 1024);
  start_new_game(game);
  const board_t &b = game->board;
  EXPECT_EQ(b.side_to_move, WHITE);
  EXPECT_EQ(game->moves_played, 0u);
  EXPECT_EQ(b.occ, board_rank[0] | board_rank[1] | board_rank[6] | board_rank[7]);
  EXPECT_EQ(b.holdings[WHITE], c.white_hand);
  EXPECT_EQ(b.holdings[BLACK], c.black_hand);
  EXPECT_EQ(b.init, BACK_RANKS);
  EXPECT_EQ(b.bbp[HOPLITE] & b.bbc[BLACK], board_rank[6]);
  end_game(game);
}

INSTANTIATE_TEST_SUITE_P(
    AllGames, VariantConstructor,
    ::testing::Values(variant_case_t{"standard", create_standard_game, "Chess",
                                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0, "PNBRQK       ",
                                     " nbrqkp      ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0x1e, 0, 0},
                      variant_case_t{"seirawan", create_seirawan_game, "Seirawan chess",
                                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR [HEhe] w KQkq -", 0, 0,
                                     "PNBRQK    H E", " nbrqkp   h e", " NBRQK LCGHKE", "Hawk", "Elephant", 0x141e,
                                     0x141e, HAWK_AND_ELEPHANT, HAWK_AND_ELEPHANT},
                      variant_case_t{"berolina", create_berolina_game, "Berolina chess",
                                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, 1, "PNBRQK       ",
                                     " nbrqkp      ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0x1e, 0, 0},
                      variant_case_t{"spartan", create_spartan_game, "Spartan chess",
                                     "lgkcckwl/hhhhhhhh/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", 0, 2, "PNBRQK       ",
                                     "      hlcgwk ", " NBRQK LCGWKM", "Warlord", "R+N", 0x1e, 0xf80, 0, 0}),
    [](const auto &param) { return std::string(param.param.label); });

// Games of different rules live side by side: making one changes nothing in another.
TEST(VariantTables, EachGameKeepsItsOwnLettersAndPawns) {
  game_t *seirawan = make_game(variant::seirawan);
  game_t *spartan = make_game(variant::spartan);
  game_t *berolina = make_game(variant::berolina);
  EXPECT_EQ(seirawan->board.rules->symbols[WARLORD], 'H');
  EXPECT_EQ(spartan->board.rules->symbols[WARLORD], 'W');
  EXPECT_STREQ(spartan->board.rules->piece_name[WARLORD], "Warlord");
  EXPECT_STREQ(seirawan->board.rules->piece_name[MARSHAL], "Elephant");
  // Moves of the earlier games are still their own: hawk gatings, hoplite steps.
  movelist_t list;
  generate_moves(list, seirawan->board, WHITE);
  EXPECT_NE(move_texts(seirawan, list).find("g1f3h"), std::string::npos);
  playmove(spartan, list.move[0]);  // White's first move, the same in both armies
  generate_moves(list, spartan->board, BLACK);
  EXPECT_NE(move_texts(spartan, list).find("a7b6"), std::string::npos);
  EXPECT_EQ(perft(berolina, 2), 900u);  // diagonal pawn steps: 30 moves a side
  // A Spartan hoplite's letter means nothing in orthodox chess, nor a hawk's.
  game_t *game = make_game(variant::standard, "4k3/8/8/8/8/8/8/4K2hH w - - 0 1");
  EXPECT_EQ(game->board.occ, square_bitboards[4] | square_bitboards[60]);
  for (game_t *g : {seirawan, spartan, berolina, game}) end_game(g);
}

TEST(VariantTables, SpartanBlackArmyAndItsCastlingRights) {
  game_t *game = make_game(variant::spartan);
  const board_t &b = game->board;
  EXPECT_EQ(b.bbp[HOPLITE], board_rank[6]);
  EXPECT_EQ(b.bbp[SKING], square_bitboards[58] | square_bitboards[61]);  // c8, f8
  EXPECT_EQ(b.bbp[KING], square_bitboards[4]);
  movelist_t list;
  generate_moves(list, b, WHITE);
  EXPECT_EQ(list.num_moves, 20);
  end_game(game);
}

struct by_name_case_t {
  const char *line;
  variant_constructor_t expected;
};

void PrintTo(const by_name_case_t &c, std::ostream *os) { *os << c.line; }

class VariantByName : public ::testing::TestWithParam<by_name_case_t> {};

TEST_P(VariantByName, FirstListedNameInTheLineDecides) {
  EXPECT_EQ(variant_by_name(GetParam().line), GetParam().expected) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, VariantByName,
                         ::testing::Values(by_name_case_t{"variant normal", create_standard_game},
                                           by_name_case_t{"variant berolina", create_berolina_game},
                                           by_name_case_t{"variant spartan", create_spartan_game},
                                           by_name_case_t{"variant seirawan", create_seirawan_game},
                                           by_name_case_t{"variant fischerandom", create_chess960_game},
                                           by_name_case_t{"variant pocketknight", nullptr},
                                           by_name_case_t{"variant shogi", nullptr}, by_name_case_t{"variant", nullptr},
                                           by_name_case_t{"variant seirawan normal", create_standard_game},
                                           by_name_case_t{"variant fischerandom spartan", create_chess960_game}),
                         [](const auto &param) {
                           std::string name = param.param.line;
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(VariantByName, AnUnknownNameIsRefusedAndTheGameGoesOn) {
  ensure_engine_initialised();
  loop_state_t state;
  init_loop_state(state);
  std::string line = "variant spartan";
  ASSERT_TRUE(dispatch_line(state, line.data()));
  ASSERT_NE(state.game, nullptr);
  EXPECT_STREQ(state.game->board.rules->name, "Spartan chess");
  ASSERT_TRUE(input_move(state.game, "e2e4"));
  state.in_play = false;
  for (const char *text :
       {"variant capablanca", "variant pocketknight", "variant crazyhouse", "variant spartan normal", "variant"}) {
    line = text;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(dispatch_line(state, line.data()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Error (unsupported variant): " + std::string(text).substr(std::min<size_t>(8, strlen(text))) + "\n");
    EXPECT_STREQ(state.game->board.rules->name, "Spartan chess") << text;
    EXPECT_EQ(state.game->moves_played, 1u) << text;
    EXPECT_EQ(state.game->board.rules->pawn_kind[BLACK], HOPLITE_PAWN) << text;
  }
  line = "variant berolina";
  ASSERT_TRUE(dispatch_line(state, line.data()));
  EXPECT_STREQ(state.game->board.rules->name, "Berolina chess");
  EXPECT_EQ(state.game->board.rules->pawn_kind[WHITE], BEROLINA_PAWN);
  EXPECT_EQ(state.game->board.rules->pawn_kind[BLACK], BEROLINA_PAWN);
  end_game(state.game);
}

TEST(VariantByName, AnnouncedVariantsIncludeBerolinaAndFischerandom) {
  std::vector<std::string> names;
  for (const variant_t &variant : VARIANTS) names.emplace_back(variant.xboard_name);
  EXPECT_EQ(names, (std::vector<std::string>{"normal", "spartan", "seirawan", "berolina", "fischerandom"}));
}

TEST(VariantByName, BerolinaGameStartsWithoutWarnings) {
  const process_result_t result = run_engine("variant berolina\nnew\nvariant berolina\nquit\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find("Warning"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

}  // namespace
