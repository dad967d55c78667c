// Random networks from a seed (splitmix64).

#include "nnue/random_network.h"

#include <cstring>

namespace {

// Fills a network with numbers drawn from one seeded generator, so the same shape gives the same
// network. The draws run through feature weights, feature biases, output weights and output bias;
// changing that order or adding a draw changes what a seed yields.
struct splitmix_t {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform within [-limit, limit].
  int32_t within(int32_t limit) { return int32_t(next() % uint64_t(2 * int64_t(limit) + 1)) - limit; }
};

}  // namespace

std::unique_ptr<network_t> make_random_network(const random_network_shape_t &shape) {
  auto network = std::make_unique<network_t>();
  splitmix_t random{shape.seed};
  network->game = shape.game;
  network->inputs = feature_layout(shape.game).inputs;
  network->activation = shape.activation;
  // Clears the rows past the game's inputs too, which the loop below does not reach.
  memset(network->feature_weights, 0, sizeof network->feature_weights);
  for (int k = 0; k < network->inputs * NNUE_HIDDEN; k++)
    network->feature_weights[k] = int16_t(random.within(shape.feature_weight));
  for (int16_t &bias : network->feature_bias) bias = int16_t(random.within(shape.feature_bias));
  for (int16_t &weight : network->output_weights) weight = int16_t(random.within(shape.output_weight));
  network->output_bias = random.within(shape.output_bias);
  return network;
}
