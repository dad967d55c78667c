// The networks of the games: the embedded ones, decoded at start-up, and those loaded
// from files.

#include "nnue/networks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "nnue/embedded.h"

namespace {

// Keeps a slot for each game with a built-in network and one loaded from a file, and hands out the
// loaded one first. Bytes from either source go through the same decoding and range check before a
// slot takes them. initialise_networks must run before the embedded networks can be found, and
// running it again also drops what was loaded. The slots own their networks, so a pointer from
// game_network dies when its network is replaced, unloaded or reset.
struct game_networks_t {
  std::unique_ptr<network_t> embedded;
  const char *embedded_name = nullptr;
  const char *embedded_problem = nullptr;  // why the embedded file was refused, until told
  std::unique_ptr<network_t> loaded;
  std::string loaded_path;
};

game_networks_t networks[NUM_GAMES];

// Longer than any network file: a larger file is refused without reading it all.
constexpr long MAX_NETWORK_FILE = 4 << 20;

// A sound network decoded from the bytes, or none with the reason.
std::unique_ptr<network_t> decode_checked(std::string_view bytes, const char *&problem) {
  auto network = std::make_unique<network_t>();
  problem = decode_network(bytes, *network);
  // Runs after a successful decode, since it relies on the inputs count and the weights being
  // filled in.
  if (!problem) problem = check_hidden_range(*network);
  if (problem) network.reset();
  return network;
}

}  // namespace

void initialise_networks() {
  for (game_networks_t &game : networks) game = game_networks_t{};
  for (int n = 0; n < embedded_network_count; n++) {
    const embedded_network_t &file = embedded_networks[n];
    game_networks_t &game = networks[file.game];
    game.embedded_name = file.name;
    const char *problem = nullptr;
    game.embedded = decode_checked(std::string_view(reinterpret_cast<const char *>(file.bytes), file.size), problem);
    // A file can be sound and still sit under the wrong game; its rows would then not match that
    // game's inputs.
    if (!problem && game.embedded->game != file.game) {
      problem = "the network is for another game";
      game.embedded.reset();
    }
    game.embedded_problem = problem;
  }
}

const network_t *game_network(game_kinds game) {
  const game_networks_t &slot = networks[game];
  return slot.loaded ? slot.loaded.get() : slot.embedded.get();
}

std::string game_network_name(game_kinds game) {
  const game_networks_t &slot = networks[game];
  if (slot.loaded) return slot.loaded_path;
  return slot.embedded ? slot.embedded_name : "";
}

const char *read_network_file(const std::string &path, network_t &network) {
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT ? "no such file" : "the file cannot be opened";
  std::vector<char> bytes;
  char buffer[1 << 16];
  bool failed = false;
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    // Reading ends at most one 64 KiB buffer past the 4 MiB limit, however long the file is.
    if (bytes.size() > size_t(MAX_NETWORK_FILE)) break;
  }
  // Must be asked before fclose, after which the stream is gone.
  failed = ferror(file) != 0;
  fclose(file);
  if (failed) return "the file cannot be read";
  if (bytes.size() > size_t(MAX_NETWORK_FILE)) return "the file is far longer than any network";
  const char *problem = nullptr;
  std::unique_ptr<network_t> read = decode_checked(std::string_view(bytes.data(), bytes.size()), problem);
  if (problem) return problem;
  network = *read;
  return nullptr;
}

// Each hidden value is its bias and the weights of at most NNUE_MAX_ACTIVE inputs: its
// bias and its largest weights in size must stay within 16 bits.
const char *check_hidden_range(const network_t &network) {
  std::vector<int32_t> sizes(size_t(network.inputs));
  for (int j = 0; j < NNUE_HIDDEN; j++) {
    for (int i = 0; i < network.inputs; i++)
      sizes[size_t(i)] = std::abs(int32_t(network.feature_weights[i * NNUE_HIDDEN + j]));
    const int largest = std::min(NNUE_MAX_ACTIVE, network.inputs);
    // Brings the `largest` biggest sizes to the front, in no order, without a full sort. Were two
    // inputs the most, a bias of -100 with weights 30, -50 and 20 would give 100 + 50 + 30 = 180.
    std::nth_element(sizes.begin(), sizes.begin() + largest - 1, sizes.end(), std::greater<int32_t>());
    int64_t bound = std::abs(int32_t(network.feature_bias[j]));
    for (int k = 0; k < largest; k++) bound += sizes[size_t(k)];
    if (bound > INT16_MAX) return "the network's hidden values could leave 16 bits";
  }
  return nullptr;
}

std::string load_game_network(game_kinds game, const std::string &path) {
  auto network = std::make_unique<network_t>();
  // Works on a network of its own, so a failure here or below leaves the slot untouched.
  if (const char *problem = read_network_file(path, *network)) return problem;
  if (network->game != game)
    return std::string("the file is a network for ") + rules_of(network->game).name + ", not for " +
           rules_of(game).name;
  networks[game].loaded = std::move(network);
  networks[game].loaded_path = path;
  return "";
}

void unload_game_network(game_kinds game) {
  networks[game].loaded.reset();
  networks[game].loaded_path.clear();
}

// Reading the reason clears it, so a second call for the same game returns null until
// initialise_networks sets it again.
const char *embedded_network_problem(game_kinds game) {
  const char *problem = networks[game].embedded_problem;
  networks[game].embedded_problem = nullptr;
  return problem;
}
