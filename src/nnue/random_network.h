#pragma once
// Networks of random weights from a seed, the same on every machine: for the tests, the
// benchmarks and the fuzz target. None of them plays well.

#include <cstdint>
#include <memory>

#include "nnue/network.h"

struct random_network_shape_t {
  game_kinds game = STANDARD_GAME;
  nnue_activation_t activation = SCRELU;
  uint64_t seed = 1;
  int feature_weight = 48;  // the weights and biases are uniform within +-these
  int feature_bias = 96;
  int output_weight = 32;
  int output_bias = 5000;
};

std::unique_ptr<network_t> make_random_network(const random_network_shape_t &shape);
