#pragma once
// Rounding the output weights by error feedback. Rounded one by one, each of the 512 output
// weights is off by up to half of 1/QB, and on a position the errors add up over every
// active neuron. Rounded in turn, with each weight's error carried onto the weights not yet
// rounded in the measure that their activations go together on a set of positions (the
// inverse of the activations' second moments, as in the GPTQ rounding of language models),
// the integer network follows the float one several times more closely. The output bias,
// rounded last on its fine step, takes up what is left.

#include <vector>

#include "data.h"
#include "model.h"
#include "nnue/network.h"

namespace trainer {

// Re-rounds the output weights and bias of `network`, whose feature layer is already
// quantised, from the float `model`'s, for the activations of the positions. Leaves the
// network as it was when the positions are too few to say anything.
void round_output_weights(const model_t &model, network_t &network, const std::vector<sample_t> &positions);

}  // namespace trainer
