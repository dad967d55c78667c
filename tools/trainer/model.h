#pragma once
// The network in floating point as the trainer fits it, and its quantised form.
//
// The float network has the form of src/nnue/network.h: the inputs of the game feed
// NNUE_HIDDEN neurons per point of view with the same weights for both, activated by
// clamp(h, 0, 1)^2 (SCReLU) or clamp(h, 0, 1) (CReLU); the side to move's half and the
// other's feed one output, and output * NNUE_SCALE is the evaluation in centipawns for
// the side to move. Quantised, the feature weights and biases are times QA, the output
// weights times QB and the output bias times QA * QB, each rounded to the nearest integer.
//
// The weights are kept where their quantised form cannot overflow the integer network:
//   feature weights and biases  within +-32767 / QA   (int16 after quantising)
//   output weights, SCReLU      within +-127 / QB     (an activation v <= QA times a
//                                                      weight fits int16 before the
//                                                      second factor v is applied)
//   output weights, CReLU       within +-32767 / QB   (int16 after quantising)

#include <cstdint>
#include <vector>

#include "data.h"
#include "nnue/network.h"

namespace trainer {

inline constexpr int HIDDEN = NNUE_HIDDEN;

struct model_t {
  game_kinds game = STANDARD_GAME;
  int inputs = 0;
  nnue_activation_t activation = SCRELU;
  // Every weight in one array: the feature weights [inputs][HIDDEN], the feature bias
  // [HIDDEN], the output weights [2 * HIDDEN] (the side to move's half first) and the
  // output bias.
  std::vector<float> weights;
};

// Layout -------------------------------------------------------------------------------------
inline size_t feature_bias_at(int inputs) { return size_t(inputs) * HIDDEN; }
inline size_t output_weights_at(int inputs) { return feature_bias_at(inputs) + HIDDEN; }
inline size_t output_bias_at(int inputs) { return output_weights_at(inputs) + 2 * HIDDEN; }
inline size_t weight_count(int inputs) { return output_bias_at(inputs) + 1; }

// Set-up and limits -----------------------------------------------------------------------
// Small random weights drawn from the seed, zero biases.
void initialise_model(model_t &model, game_kinds game, nnue_activation_t activation, uint64_t seed);
float feature_weight_limit();
float output_weight_limit(nnue_activation_t activation);
// The largest magnitude allowed for weight `index` of the layout.
float weight_limit(const model_t &model, size_t index);
void clip_weights(model_t &model);

// Evaluations ---------------------------------------------------------------------------------
// The float network's evaluation of a sample, centipawns for the side to move.
float model_evaluation(const model_t &model, const sample_t &sample);
// The quantised network, ready for encode_network.
void quantise_model(const model_t &model, network_t &network);
// The integer network's evaluation of a sample, by the formula of network.h.
int network_evaluation(const network_t &network, const sample_t &sample);

}  // namespace trainer
