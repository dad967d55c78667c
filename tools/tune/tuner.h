#pragma once
// The evaluation tuner: positions stored with their game's result, resolved to quiet
// positions by the quiescence search, and the weights of one game fitted to the results
// by the logistic error of the static evaluation.

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "rules/rules.h"

namespace tune {

// A quiet position and its game's result for White (1, 0.5 or 0).
struct sample_t {
  board_t board;
  float result;
  int game;  // the game the position came from, counted in file order
};

// A line "FEN|RESULT" (RESULT as in PGN, from White's side): the FEN and White's score,
// or false when the line is no such line.
bool parse_position_line(const std::string &line, std::string &fen, float &result);

// The game kind named normal, spartan, seirawan or berolina; false for another name.
bool game_of_name(const std::string &name, game_kinds &kind);

// Reads the positions of a file, each set up in a game of `rules` and walked along the
// quiescence search's best line to the quiet position at its end. Positions that start
// or end in check, or whose line does not end, are dropped (counted in `dropped`). A new
// game begins where the result changes or the move number goes down.
std::vector<sample_t> load_samples(const std::vector<std::string> &files, const rules_t &rules, size_t &dropped,
                                   size_t limit = 0);

// The static evaluation of a sample's position for White, with the weights of `rules`.
int white_evaluation(const board_t &board, const rules_t &rules);

// Expected score for White of an evaluation in centipawns.
double expected_score(double k, int eval);
// Mean squared difference of the results and the expected scores of the samples.
double mean_error(const std::vector<const sample_t *> &samples, const rules_t &rules, double k);
// The scaling constant that gives the least error for the weights as they are.
double fit_scale(const std::vector<const sample_t *> &samples, const rules_t &rules);

// Tunable parameters of a game: each moves one or more weights together (White's and
// Black's pawns share their values where both armies are alike).
struct parameter_t {
  std::string name;
  std::vector<int> weights;  // indices into the record (eval_weight_slots)
  int step;
};
std::vector<parameter_t> parameters_of(const rules_t &rules);
void set_parameter(rules_t &rules, const parameter_t &p, int value);
int get_parameter(const rules_t &rules, const parameter_t &p);

// The weights as the C++ initialiser weights.cpp holds, and read back from that text
// (only the fields named are set; false on text that is no such initialiser).
std::string format_weights(const eval_weights_t &w, const char *title);
bool parse_weights(const std::string &text, eval_weights_t &w);

}  // namespace tune
