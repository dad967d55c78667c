// The float network: set-up, limits, its evaluation, and its quantised form.

#include "model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trainer {
namespace {

// Uniform in (-1, 1).
float uniform(uint64_t &state) { return float(double(splitmix64(state) >> 11) * 0x1.0p-53 * 2.0 - 1.0); }

// SCReLU squares the clamped value and CReLU returns it as it is: h = 0.5 gives 0.25 or 0.5, while
// below 0 both give 0 and above 1 both give 1.
float activate(float h, nnue_activation_t activation) {
  const float v = std::clamp(h, 0.0f, 1.0f);
  return activation == SCRELU ? v * v : v;
}

int16_t quantise16(float value, float scale) {
  // Clamping comes before the cast, so a scaled value of 40000 becomes 32767 instead of wrapping
  // to a negative weight. Halves round away from zero: 2.5 becomes 3.
  return int16_t(std::clamp(std::lround(value * scale), long(INT16_MIN), long(INT16_MAX)));
}

// Sums in int32 because int16 rows can add up past the int16 range: two entries of 20000 already
// make 40000. A feature listed twice counts twice, as in model_evaluation.
void integer_accumulator(const network_t &network, const uint16_t *features, int count, int32_t *h) {
  for (int j = 0; j < HIDDEN; j++) h[j] = network.feature_bias[j];
  for (int n = 0; n < count; n++) {
    const int16_t *row = network.feature_weights + size_t(features[n]) * HIDDEN;
    for (int j = 0; j < HIDDEN; j++) h[j] += row[j];
  }
}

}  // namespace

void initialise_model(model_t &model, game_kinds game, nnue_activation_t activation, uint64_t seed) {
  model.game = game;
  model.inputs = feature_layout(game).inputs;
  model.activation = activation;
  // Clears every weight first; the two loops below skip both bias ranges, which therefore stay
  // zero.
  model.weights.assign(weight_count(model.inputs), 0.0f);
  // A position turns on some 30 inputs: rows of this size give hidden values of about
  // a tenth, inside the activation's range from the start.
  constexpr float FEATURE_SCALE = 0.05f, OUTPUT_SCALE = 0.05f;
  // One generator state runs through both loops, so changing their order or length changes the
  // weights a seed gives.
  uint64_t state = seed;
  for (size_t k = 0; k < feature_bias_at(model.inputs); k++) model.weights[k] = FEATURE_SCALE * uniform(state);
  for (size_t k = output_weights_at(model.inputs); k < output_bias_at(model.inputs); k++)
    model.weights[k] = OUTPUT_SCALE * uniform(state);
}

float feature_weight_limit() { return 32767.0f / NNUE_QA; }

float output_weight_limit(nnue_activation_t activation) { return (activation == SCRELU ? 127.0f : 32767.0f) / NNUE_QB; }

float weight_limit(const model_t &model, size_t index) {
  // The feature bias lies just before the output weights, so this test covers it too.
  if (index < output_weights_at(model.inputs)) return feature_weight_limit();
  if (index < output_bias_at(model.inputs)) return output_weight_limit(model.activation);
  // The output bias is an int32 and far from its limit at any weight that fits the rest.
  return float(INT32_MAX) / (NNUE_QA * NNUE_QB);
}

void clip_weights(model_t &model) {
  for (size_t k = 0; k < model.weights.size(); k++) {
    const float limit = weight_limit(model, k);
    model.weights[k] = std::clamp(model.weights[k], -limit, limit);
  }
}

float model_evaluation(const model_t &model, const sample_t &sample) {
  const float *w = model.weights.data();
  const float *output_weights = w + output_weights_at(model.inputs);
  double out = w[output_bias_at(model.inputs)];
  for (int view = 0; view < 2; view++) {
    float h[HIDDEN];
    memcpy(h, w + feature_bias_at(model.inputs), sizeof h);
    for (int n = 0; n < sample.count[view]; n++) {
      const float *row = w + size_t(sample.features[view][n]) * HIDDEN;
      for (int j = 0; j < HIDDEN; j++) h[j] += row[j];
    }
    for (int j = 0; j < HIDDEN; j++)
      out += double(activate(h[j], model.activation)) * output_weights[view * HIDDEN + j];
  }
  return float(out * NNUE_SCALE);
}

void quantise_model(const model_t &model, network_t &network) {
  network.game = model.game;
  network.inputs = model.inputs;
  network.activation = model.activation;
  const float *w = model.weights.data();
  const size_t features = feature_bias_at(model.inputs);
  for (size_t k = 0; k < features; k++) network.feature_weights[k] = quantise16(w[k], NNUE_QA);
  // Zeroes the rows past this game's inputs, so nothing from an earlier use of the network remains
  // in them.
  memset(network.feature_weights + features, 0, sizeof(int16_t) * (size_t(NNUE_MAX_INPUTS) * HIDDEN - features));
  for (int j = 0; j < HIDDEN; j++) network.feature_bias[j] = quantise16(w[features + j], NNUE_QA);
  for (int j = 0; j < 2 * HIDDEN; j++)
    network.output_weights[j] = quantise16(w[output_weights_at(model.inputs) + j], NNUE_QB);
  network.output_bias = int32_t(std::lround(double(w[output_bias_at(model.inputs)]) * NNUE_QA * NNUE_QB));
}

int network_evaluation(const network_t &network, const sample_t &sample) {
  int64_t out = 0;
  for (int view = 0; view < 2; view++) {
    int32_t h[HIDDEN];
    integer_accumulator(network, sample.features[view], sample.count[view], h);
    for (int j = 0; j < HIDDEN; j++) {
      const int64_t v = std::clamp(h[j], 0, NNUE_QA);
      out += (network.activation == SCRELU ? v * v : v) * network.output_weights[view * HIDDEN + j];
    }
  }
  // Squaring v leaves the sum scaled by QA * QA * QB; one QA is divided out to match the bias, at
  // QA * QB. Dividing the total once truncates once, where dividing per neuron would lose a
  // fraction each time.
  if (network.activation == SCRELU) out /= NNUE_QA;
  // Multiplying by the scale before dividing keeps the fraction. One neuron with v = QA and weight
  // QB, with no bias, gives NNUE_SCALE, as 1.0 * 1.0 does in the float network.
  return int((out + network.output_bias) * NNUE_SCALE / (NNUE_QA * NNUE_QB));
}

}  // namespace trainer
