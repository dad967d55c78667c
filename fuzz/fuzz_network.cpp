// Fuzz target: the network loader, and the evaluation under whatever network it accepts.
//
// Input: byte 0 chooses the game (bits 0-1) and what the rest is (bits 2-3):
//   0  the whole file as it comes: decode_network must refuse it or read it back exactly;
//   1  edits of a sound network file of the game: 4 bytes each, a 3-byte offset into
//      the file (little-endian, modulo its length) and a byte to XOR there;
//   2  the same edits, then the file's check made right again, so that damaged weights
//      and header fields get past the check;
//   3  the same edits, then the file cut to the length the first edit's offset gives.
// Checks:
// - a refused file leaves the network as it was; an accepted one encodes back to exactly
//   the bytes read (nothing of the file is lost or guessed);
// - a network the engine's range check accepts keeps every hidden value within 16 bits in
//   the positions of a short random game (the int16 sums equal exact 32-bit ones), and the
//   fast output equals the reference, on the refreshed and the incremental accumulators.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "nnue/accumulator.h"
#include "nnue/inference.h"
#include "nnue/network.h"
#include "nnue/networks.h"
#include "nnue/random_network.h"
#include "rules/playmove.h"
#include "search/search.h"

namespace {

constexpr int PLIES = 12;

const std::string &sound_file(game_kinds game) {
  static std::string files[NUM_GAMES];
  if (files[game].empty()) {
    random_network_shape_t shape;
    shape.game = game;
    shape.seed = 17 + uint64_t(game);
    files[game] = encode_network(*make_random_network(shape));
  }
  return files[game];
}

void set_check(std::string &file) {
  if (file.size() < 4) return;
  const uint32_t check = fnv1a32(file.data(), file.size() - 4);
  for (int k = 0; k < 4; k++) file[file.size() - 4 + size_t(k)] = char((check >> (8 * k)) & 0xff);
}

// The hidden values of one view summed in 32 bits, against the accumulator's.
void check_hidden(const network_t &network, const board_t &board, const accumulator_t &accumulator) {
  for (const sides viewer : {WHITE, BLACK}) {
    uint16_t features[NNUE_MAX_ACTIVE];
    const int count = active_features(board, viewer, features);
    for (int j = 0; j < NNUE_HIDDEN; j++) {
      int32_t sum = network.feature_bias[j];
      for (int n = 0; n < count; n++) sum += network.feature_weights[features[n] * NNUE_HIDDEN + j];
      FUZZ_CHECK(sum == accumulator.hidden[viewer][j], "hidden value %d of view %d: %d, the accumulator has %d", j,
                 viewer, sum, accumulator.hidden[viewer][j]);
    }
  }
}

void check_output(const network_t &network, const board_t &board, const accumulator_t &accumulator) {
  const sides us = board.side_to_move;
  const int16_t *mine = accumulator.hidden[us], *theirs = accumulator.hidden[next_side[us]];
  const int64_t reference = network_output_reference(network, mine, theirs);
  FUZZ_CHECK(network_output(network, output_weights_are_narrow(network), mine, theirs) == reference,
             "the fast output differs from the reference");
}

// A short game under the network, its accumulators updated as the search updates them.
void play_under(const network_t &network, const uint8_t *data, size_t size) {
  game_t *game = create_variant_game(rules_of(network.game));
  FUZZ_CHECK(game != nullptr, "no game");
  start_new_game(game);
  accumulator_stack_t &stack = game->search.accumulators;
  reset_accumulators(stack, &network, game->board);
  int played = 0;
  for (; played < PLIES; played++) {
    accumulator_t fresh;
    refresh_accumulator(network, game->board, fresh);
    check_hidden(network, game->board, fresh);
    check_output(network, game->board, fresh);
    const accumulator_t &lazy = current_accumulator(stack, game->board);
    FUZZ_CHECK(memcmp(&lazy, &fresh, sizeof fresh) == 0, "the incremental accumulator differs at ply %d", played);
    const std::vector<move_t> moves = legal_moves(game);
    if (moves.empty()) break;
    const uint8_t pick = size ? data[size_t(played) % size] : 0;
    search_play_move(game, moves[pick % moves.size()]);
  }
  for (; played > 0; played--) search_take_back(game);
  end_game(game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  if (size < 1) return 0;
  const game_kinds game = game_kinds(data[0] & 3);
  const int mode = (data[0] >> 2) & 3;
  const uint8_t *rest = data + 1;
  const size_t rest_size = size - 1;

  std::string file;
  if (mode == 0) {
    file.assign(reinterpret_cast<const char *>(rest), rest_size);
  } else {
    file = sound_file(game);
    for (size_t at = 0; at + 4 <= rest_size; at += 4) {
      const size_t offset = (size_t(rest[at]) | size_t(rest[at + 1]) << 8 | size_t(rest[at + 2]) << 16) % file.size();
      file[offset] = char(file[offset] ^ rest[at + 3]);
    }
    if (mode == 2) set_check(file);
    if (mode == 3 && rest_size >= 3)
      file.resize((size_t(rest[0]) | size_t(rest[1]) << 8 | size_t(rest[2]) << 16) % (file.size() + 1));
  }

  static network_t *network = new network_t;
  network->output_bias = 12345;
  network->game = STANDARD_GAME;
  const char *problem = decode_network(file, *network);
  if (problem) {
    FUZZ_CHECK(network->output_bias == 12345 && network->game == STANDARD_GAME,
               "a refused file (%s) changed the network", problem);
    return 0;
  }
  FUZZ_CHECK(encode_network(*network) == file, "an accepted file does not encode back to its bytes");
  if (check_hidden_range(*network)) return 0;
  play_under(*network, rest, rest_size);
  return 0;
}
