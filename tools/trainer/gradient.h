#pragma once
// The loss of the float network on records and its gradient: the trainer's inner loops.
//
// For a position with evaluation e (centipawns, side to move) and target t,
//   loss = (sigmoid(e / k) - t)^2,   t = lambda * sigmoid(score / k) + (1 - lambda) * result,
// score and result for the side to move (data.h), and a batch's loss is the mean.

#include <cstdint>
#include <vector>

#include "data.h"
#include "model.h"

namespace trainer {

struct loss_options_t {
  float lambda = 0.75f;  // the score's share of the target, the rest the game's result
  float k = 400.0f;      // centipawns to the logistic's unit
};

// One thread's sums over its share of a batch.
struct gradient_t {
  std::vector<float> weights;    // the gradient, laid out as the model's weights
  std::vector<uint8_t> touched;  // per input: some position of the share turned it on
  double loss = 0;
};
// Sizes and zeroes a gradient for the model.
void clear_gradient(gradient_t &gradient, const model_t &model);

// Adds the loss and the gradient of records `numbers[0..count)` of the set to `gradient`
// (sums, not means).
void accumulate_gradient(const model_t &model, const record_set_t &set, const uint32_t *numbers, size_t count,
                         const loss_options_t &options, gradient_t &gradient);
// The summed loss of the records.
double summed_loss(const model_t &model, const record_set_t &set, const uint32_t *numbers, size_t count,
                   const loss_options_t &options);

}  // namespace trainer
