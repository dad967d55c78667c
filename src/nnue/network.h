#pragma once
// A learned evaluation's network and its file.
//
// The network: the inputs of the game (features.h) feed one hidden layer of NNUE_HIDDEN
// neurons per point of view, the same weights for both; the side to move's half and the
// other's, activated, feed one output neuron. Integer throughout:
//
//   h_v  = feature_bias + sum of feature_weights[i] over the inputs i on from view v
//   act  = clamp(h, 0, QA)^2 (SCReLU) or clamp(h, 0, QA) (CReLU)
//   out  = sum act(h_us)[j] * output_weights[j] + act(h_them)[j] * output_weights[H + j]
//   SCReLU: eval = (out / QA + output_bias) * SCALE / (QA * QB)
//   CReLU:  eval = (out + output_bias) * SCALE / (QA * QB)
//
// eval is in centipawns for the side to move. A float network of the same form (the
// trainer's, activation clamp(h, 0, 1)^2 or clamp(h, 0, 1), output times SCALE) maps onto
// it with the feature weights and biases times QA, the output weights times QB and the
// output bias times QA * QB.
//
// The file, little-endian, NNUE_HEADER_BYTES of header then the weights:
//
//   offset  0  "TVNN"
//           4  uint32 format version (1)
//           8  uint32 game (game_kinds: 0 orthodox, 1 Spartan, 2 Seirawan, 3 Berolina)
//          12  uint32 inputs (the game's layout's count)
//          16  uint32 hidden neurons (NNUE_HIDDEN)
//          20  uint32 activation (0 CReLU, 1 SCReLU)
//          24  int32 QA, int32 QB, int32 SCALE
//          36  int16 feature_weights[inputs][hidden]
//              int16 feature_bias[hidden]
//              int16 output_weights[2 * hidden], the side to move's half first
//              int32 output_bias
//              uint32 check: FNV-1a (32 bits) of every byte before it
//
// A file that is any other length, or whose check, magic, version, sizes or constants are
// not these, is refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "nnue/features.h"
#include "rules/rules.h"

inline constexpr int NNUE_HIDDEN = 256;
inline constexpr int NNUE_QA = 255;
inline constexpr int NNUE_QB = 64;
inline constexpr int NNUE_SCALE = 400;
inline constexpr uint32_t NNUE_FORMAT_VERSION = 1;
inline constexpr int NNUE_HEADER_BYTES = 36;

enum nnue_activation_t : uint32_t { CRELU = 0, SCRELU = 1 };

struct network_t {
  game_kinds game = STANDARD_GAME;
  int inputs = 0;
  nnue_activation_t activation = SCRELU;
  alignas(64) int16_t feature_weights[NNUE_MAX_INPUTS * NNUE_HIDDEN];
  alignas(64) int16_t feature_bias[NNUE_HIDDEN];
  alignas(64) int16_t output_weights[2 * NNUE_HIDDEN];
  int32_t output_bias = 0;
};

// The file's length for a network of the game.
size_t network_file_size(game_kinds game);
// The network as a file.
std::string encode_network(const network_t &network);
// Reads a network from a file's bytes. On success fills `network` and returns none; else
// returns what is wrong and leaves `network` as it was.
const char *decode_network(std::string_view bytes, network_t &network);
// FNV-1a, 32 bits.
uint32_t fnv1a32(const void *data, size_t size);
