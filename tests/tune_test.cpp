// The evaluation tuner's pieces: position lines and their results, the weights written
// as text and read back, the weights reaching the evaluation, and positions resolved to
// quiet ones.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "eval/eval.h"
#include "eval/weights.h"
#include "support.h"
#include "tuner.h"

namespace {

TEST(TunePositions, LinesGiveTheResultForWhite) {
  struct {
    const char *line;
    bool ok;
    float result;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1|1-0", true, 1.0f},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1|1-0", true, 1.0f},  // Black to move: still White's score
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1|0-1", true, 0.0f},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1|1/2-1/2\r", true, 0.5f},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1|*", false, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, 0},
      {"|1-0", false, 0},
  };
  for (const auto &c : cases) {
    std::string fen;
    float result = -1;
    EXPECT_EQ(tune::parse_position_line(c.line, fen, result), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(result, c.result) << c.line;
    EXPECT_EQ(fen, std::string(c.line).substr(0, std::string(c.line).find('|'))) << c.line;
  }
}

TEST(TuneWeights, TextReadsBackToTheSameWeights) {
  for (int kind = 0; kind < NUM_GAMES; kind++) {
    eval_weights_t w = game_eval_weights[kind];
    w.piece_value[KNIGHT] = 317;  // away from the defaults, negative values too
    w.rook_open_file = -7;
    w.centre_percent[MARSHAL] = 0;
    eval_weights_t read{};
    ASSERT_TRUE(tune::parse_weights(tune::format_weights(w, "Any game"), read)) << kind;
    EXPECT_EQ(memcmp(&read, &w, sizeof w), 0) << tune::format_weights(read, "read back");
  }
  eval_weights_t w{};
  EXPECT_FALSE(tune::parse_weights("no weights here", w));
  EXPECT_FALSE(tune::parse_weights(".no_such_weight = 3,", w));
  EXPECT_FALSE(tune::parse_weights(".piece_value = {1, 2, 3},", w));  // an array needs every type
}

// A parameter set through the tuner changes the evaluation by what it should, whoever is
// to move, and the piece-square table is rebuilt from the new weights.
TEST(TuneWeights, ParametersReachTheEvaluation) {
  ensure_engine_initialised();
  static rules_t rules;
  rules = rules_of(STANDARD_GAME);
  const auto parameters = tune::parameters_of(rules);
  const auto find = [&](const std::string &name) {
    for (const auto &p : parameters)
      if (p.name == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    return parameters[0];
  };
  game_t *white_to_move = make_game(variant::standard, "4k3/pppppppp/8/8/8/8/PPPPPPPP/1N2K3 w - - 0 1");
  game_t *black_to_move = make_game(variant::standard, "4k3/pppppppp/8/8/8/8/PPPPPPPP/1N2K3 b - - 0 1");
  const int before = tune::white_evaluation(white_to_move->board, rules);
  EXPECT_EQ(tune::white_evaluation(black_to_move->board, rules), before);

  const auto knight = find("piece_value[KNIGHT]");
  tune::set_parameter(rules, knight, tune::get_parameter(rules, knight) + 40);
  EXPECT_EQ(tune::white_evaluation(white_to_move->board, rules), before + 40);
  EXPECT_EQ(tune::white_evaluation(black_to_move->board, rules), before + 40);

  // In orthodox chess both armies' pawns move together.
  const auto pawn = find("piece_value[PAWN]+HOPLITE");
  tune::set_parameter(rules, pawn, 130);
  EXPECT_EQ(rules.weights.piece_value[PAWN], 130);
  EXPECT_EQ(rules.weights.piece_value[HOPLITE], 130);

  // Orthodox pieces have tables of their own in chess; in Berolina they take the centre's share.
  static rules_t berolina;
  berolina = rules_of(BEROLINA_GAME);
  for (const auto &p : tune::parameters_of(berolina))
    if (p.name == "centre_percent[KNIGHT]") tune::set_parameter(berolina, p, 0);
  for (int phase = MIDGAME; phase < NUM_PHASES; phase++)
    for (int s = 0; s < 64; s++) EXPECT_EQ(berolina.piece_table[phase][KNIGHT][s], 0) << s;
  end_game(white_to_move);
  end_game(black_to_move);

  // Spartan armies differ: Black's hoplites have weights of their own.
  for (const auto &p : tune::parameters_of(rules_of(SPARTAN_GAME))) EXPECT_EQ(p.weights.size(), 1u) << p.name;
}

TEST(TuneSamples, ResolvedToQuietPositionsAndNumberedByGame) {
  ensure_engine_initialised();
  const std::string file = testing::TempDir() + "tune_positions.txt";
  {
    std::ofstream out(file);
    out << "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 20|1-0\n"  // the pawn takes the queen
        << "4k3/8/8/8/8/8/8/4K2r w - - 0 21|1-0\n"     // White in check: left out
        << "not a position\n"
        << "4k3/8/8/8/8/8/8/R3K3 b - - 0 22|1-0\n"   // the same game, Black to move
        << "4k3/8/8/8/8/8/8/R3K3 w - - 0 9|1-0\n"    // the move number goes down: a new game
        << "4k3/8/8/8/8/8/r7/6K1 b - - 0 10|0-1\n";  // the result changes: a new game
  }
  const rules_t &rules = rules_of(STANDARD_GAME);
  size_t dropped = 0;
  const auto samples = tune::load_samples({file}, rules, dropped);
  std::remove(file.c_str());
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(dropped, 1u);

  EXPECT_EQ(samples[0].board.bbp[QUEEN], 0u) << "the capture is played out";
  EXPECT_EQ(samples[0].board.side_to_move, BLACK);
  EXPECT_GT(tune::white_evaluation(samples[0].board, rules), 0);
  const int games[] = {0, 0, 1, 2};
  const float results[] = {1.0f, 1.0f, 1.0f, 0.0f};
  for (size_t n = 0; n < samples.size(); n++) {
    EXPECT_EQ(samples[n].game, games[n]) << n;
    EXPECT_EQ(samples[n].result, results[n]) << n;
  }
  // White's rook against the bare king counts for White with Black to move as well.
  EXPECT_GT(tune::white_evaluation(samples[1].board, rules), 0);
  EXPECT_LT(tune::white_evaluation(samples[3].board, rules), 0);
}

}  // namespace
