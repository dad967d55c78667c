// Writing and reading a network's file.

#include "nnue/network.h"

#include <cstring>
#include <memory>

namespace {

// Turns a network into the bytes of its file and back, with a checksum at the end against damage.
// Encoding appends the header, the weights and then a checksum of what came before; decoding tests
// the header field by field, then the length, then the checksum, and after that reads the weights
// in the order they were written. The two directions must change together, since nothing but this
// order says which weight is which. Numbers pass through byte-by-byte helpers, so the file is the
// same whatever the machine's byte order.
constexpr char MAGIC[4] = {'T', 'V', 'N', 'N'};

// With 256 hidden neurons an input costs 512 bytes, and the biases and output weights a fixed 768
// * 2 + 4 = 1540, whatever the game.
size_t weight_bytes(int inputs) {
  return (size_t(inputs) * NNUE_HIDDEN + NNUE_HIDDEN + 2 * NNUE_HIDDEN) * sizeof(int16_t) + sizeof(int32_t);
}

void put32(std::string &out, uint32_t value) {
  for (int k = 0; k < 4; k++) out.push_back(char((value >> (8 * k)) & 0xff));
}
void put16(std::string &out, int16_t value) {
  const uint16_t v = uint16_t(value);
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}
uint32_t get32(const unsigned char *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The unsigned value is narrowed last, which brings the sign back: bytes ff ff give 65535, then
// -1.
int16_t get16(const unsigned char *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

}  // namespace

uint32_t fnv1a32(const void *data, size_t size) {
  const unsigned char *p = static_cast<const unsigned char *>(data);
  uint32_t hash = 2166136261u;
  for (size_t k = 0; k < size; k++) hash = (hash ^ p[k]) * 16777619u;
  return hash;
}

size_t network_file_size(game_kinds game) {
  return NNUE_HEADER_BYTES + weight_bytes(feature_layout(game).inputs) + sizeof(uint32_t);
}

std::string encode_network(const network_t &network) {
  std::string out(MAGIC, sizeof MAGIC);
  put32(out, NNUE_FORMAT_VERSION);
  put32(out, uint32_t(network.game));
  put32(out, uint32_t(network.inputs));
  put32(out, NNUE_HIDDEN);
  put32(out, network.activation);
  put32(out, NNUE_QA);
  put32(out, NNUE_QB);
  put32(out, NNUE_SCALE);
  for (size_t k = 0; k < size_t(network.inputs) * NNUE_HIDDEN; k++) put16(out, network.feature_weights[k]);
  for (int k = 0; k < NNUE_HIDDEN; k++) put16(out, network.feature_bias[k]);
  for (int k = 0; k < 2 * NNUE_HIDDEN; k++) put16(out, network.output_weights[k]);
  put32(out, uint32_t(network.output_bias));
  // The sum is taken before put32 appends it, so it covers the header and the weights but not
  // itself.
  put32(out, fnv1a32(out.data(), out.size()));
  return out;
}

const char *decode_network(std::string_view bytes, network_t &network) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  // Comes first because the header reads below go up to byte 35 without a length test of their
  // own.
  if (bytes.size() < NNUE_HEADER_BYTES + sizeof(uint32_t)) return "the file is too short for a network";
  if (memcmp(p, MAGIC, sizeof MAGIC) != 0) return "the file is not a network of this engine";
  if (get32(p + 4) != NNUE_FORMAT_VERSION) return "the network's format version is not this engine's";
  const uint32_t game = get32(p + 8);
  // Must precede feature_layout, which is handed this number as a game.
  if (game >= NUM_GAMES) return "the network is for no game this engine plays";
  const feature_layout_t &layout = feature_layout(game_kinds(game));
  if (get32(p + 12) != uint32_t(layout.inputs)) return "the network's inputs are not its game's";
  if (get32(p + 16) != NNUE_HIDDEN) return "the network's hidden layer is not of this engine's size";
  const uint32_t activation = get32(p + 20);
  if (activation != CRELU && activation != SCRELU) return "the network's activation is unknown";
  if (get32(p + 24) != NNUE_QA || get32(p + 28) != NNUE_QB || get32(p + 32) != NNUE_SCALE)
    return "the network's quantisation is not this engine's";
  // From here the weight loops need no bounds test: the length is exactly that of the rows, biases
  // and check they step over.
  if (bytes.size() != network_file_size(game_kinds(game))) return "the file is not the length of its network";
  const size_t body = bytes.size() - sizeof(uint32_t);
  if (get32(p + body) != fnv1a32(p, body)) return "the network's check does not match: the file is damaged";

  // Read into a copy first: the network in use stays whole until the new one is.
  auto loaded = std::make_unique<network_t>();
  loaded->game = game_kinds(game);
  loaded->inputs = layout.inputs;
  loaded->activation = nnue_activation_t(activation);
  const unsigned char *w = p + NNUE_HEADER_BYTES;
  for (size_t k = 0; k < size_t(layout.inputs) * NNUE_HIDDEN; k++, w += 2) loaded->feature_weights[k] = get16(w);
  for (int k = 0; k < NNUE_HIDDEN; k++, w += 2) loaded->feature_bias[k] = get16(w);
  for (int k = 0; k < 2 * NNUE_HIDDEN; k++, w += 2) loaded->output_weights[k] = get16(w);
  loaded->output_bias = int32_t(get32(w));
  memset(loaded->feature_weights + size_t(layout.inputs) * NNUE_HIDDEN, 0,
         sizeof(int16_t) * (size_t(NNUE_MAX_INPUTS - layout.inputs) * NNUE_HIDDEN));
  memcpy(&network, loaded.get(), sizeof network);
  return nullptr;
}
