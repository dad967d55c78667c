// The learned evaluation: its inputs, its file and its training records.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interface/interface.h"
#include "nnue/features.h"
#include "nnue/network.h"
#include "nnue/record.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "support.h"

namespace {

std::vector<uint16_t> sorted_features(const board_t &board, sides viewer) {
  uint16_t features[NNUE_MAX_ACTIVE];
  const int count = active_features(board, viewer, features);
  std::vector<uint16_t> list(features, features + count);
  std::sort(list.begin(), list.end());
  return list;
}

// Each game's inputs: their count, every piece of each army in a slot of its own, and no
// input of one side's view used by a piece the other side's view sees elsewhere.
TEST(NnueFeatures, LayoutsOfTheGames) {
  ensure_engine_initialised();
  struct {
    game_kinds game;
    int slots, hand_inputs;
  } cases[] = {{STANDARD_GAME, 12, 0}, {SPARTAN_GAME, 24, 0}, {SEIRAWAN_GAME, 16, 4}, {BEROLINA_GAME, 12, 0}};
  for (const auto &c : cases) {
    const feature_layout_t &layout = feature_layout(c.game);
    SCOPED_TRACE(rules_of(c.game).name);
    EXPECT_EQ(layout.slots, c.slots);
    EXPECT_EQ(layout.hand_inputs, c.hand_inputs);
    EXPECT_EQ(layout.inputs, c.slots * 64 + c.hand_inputs);
    EXPECT_LE(layout.inputs, NNUE_MAX_INPUTS);
    for (int viewer = WHITE; viewer <= BLACK; viewer++) {
      std::vector<int> used;
      for (int side = WHITE; side <= BLACK; side++)
        for (int type = 0; type < NUM_PIECE_TYPES; type++) {
          const int slot = layout.slot[viewer][side][type];
          if (slot < 0) continue;
          EXPECT_LT(slot, layout.slots);
          used.push_back(slot);
        }
      std::sort(used.begin(), used.end());
      EXPECT_EQ(std::adjacent_find(used.begin(), used.end()), used.end()) << "two kinds share a slot";
      EXPECT_EQ(int(used.size()), c.game == SPARTAN_GAME ? c.slots / 2 : c.slots);
    }
  }
}

// In the games whose armies are alike, a position seen from White's side turns on the same
// inputs as its colour-flipped copy seen from Black's.
TEST(NnueFeatures, ColourMirrorSeesTheSameInputs) {
  struct {
    variant v;
    const char *fen, *mirror;
  } cases[] = {
      {variant::standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1"},
      {variant::seirawan, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Hhe] w KQBCDFGkqbcdfg - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[hHE] b KQBCDFGkqbcdfg - 0 1"},
      {variant::berolina, "4k3/2p5/8/3P4/8/8/5P2/4K3 w - - 0 1", "4k3/5p2/8/8/3p4/8/2P5/4K3 b - - 0 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fen);
    game_t *game = make_game(c.v, c.fen), *mirror = make_game(c.v, c.mirror);
    EXPECT_EQ(sorted_features(game->board, WHITE), sorted_features(mirror->board, BLACK));
    EXPECT_EQ(sorted_features(game->board, BLACK), sorted_features(mirror->board, WHITE));
    end_game(game);
    end_game(mirror);
  }
}

// A record keeps what the inputs need: its inputs are the position's, over random games
// of every game, and it is sound.
TEST(NnueRecord, RecordsGiveThePositionsInputs) {
  ensure_engine_initialised();
  uint64_t seed = 12345;
  struct {
    variant v;
    const char *fen;
  } starts[] = {{variant::standard, nullptr},
                {variant::spartan, nullptr},
                {variant::seirawan, nullptr},
                // Both sides have gated both pieces: 36 on the board.
                {variant::seirawan, "rnbqkbnr/pppppppp/2h2e2/8/8/2H2E2/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                {variant::berolina, nullptr}};
  for (const auto &[v, fen] : starts) {
    game_t *game = make_game(v, fen);
    for (int ply = 0; ply < 300; ply++) {
      const training_record_t record = make_training_record(game->board, 37, GAME_DRAWN, ply);
      ASSERT_TRUE(training_record_is_sound(record)) << int(v) << " ply " << ply;
      for (const sides viewer : {WHITE, BLACK}) {
        uint16_t features[NNUE_MAX_ACTIVE];
        const int count = record_features(record, viewer, features);
        std::vector<uint16_t> list(features, features + count);
        std::sort(list.begin(), list.end());
        ASSERT_EQ(list, sorted_features(game->board, viewer));
      }
      EXPECT_EQ(record.score, game->board.side_to_move == WHITE ? 37 : -37);
      const std::vector<move_t> legal = legal_moves(game);
      if (legal.empty()) break;
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      playmove(game, legal[(seed >> 33) % legal.size()]);
    }
    end_game(game);
  }
}

// A network's file reads back as written; any damage to it is refused and leaves the
// network that was there.
TEST(NnueNetwork, FilesRoundTripAndDamageIsRefused) {
  ensure_engine_initialised();
  auto network = std::make_unique<network_t>();
  network->game = SEIRAWAN_GAME;
  network->inputs = feature_layout(SEIRAWAN_GAME).inputs;
  for (int k = 0; k < network->inputs * NNUE_HIDDEN; k++) network->feature_weights[k] = int16_t(k * 7919 % 2001 - 1000);
  for (int k = 0; k < NNUE_HIDDEN; k++) network->feature_bias[k] = int16_t(k - 128);
  for (int k = 0; k < 2 * NNUE_HIDDEN; k++) network->output_weights[k] = int16_t(k % 129 - 64);
  network->output_bias = -12345;
  const std::string file = encode_network(*network);
  ASSERT_EQ(file.size(), network_file_size(SEIRAWAN_GAME));

  auto read = std::make_unique<network_t>();
  ASSERT_EQ(decode_network(file, *read), nullptr);
  EXPECT_EQ(read->game, SEIRAWAN_GAME);
  EXPECT_TRUE(std::equal(read->feature_weights, read->feature_weights + network->inputs * NNUE_HIDDEN,
                         network->feature_weights));
  EXPECT_EQ(read->output_bias, -12345);

  std::string flipped = file;
  flipped[NNUE_HEADER_BYTES + 1000] ^= 1;
  std::string wrong_game = file;
  wrong_game[8] = char(STANDARD_GAME);
  const std::string cases[] = {file.substr(0, file.size() - 1), file + "x", flipped, wrong_game, "", "TVNN"};
  for (const std::string &damaged : cases) {
    auto kept = std::make_unique<network_t>();
    kept->output_bias = 777;
    EXPECT_NE(decode_network(damaged, *kept), nullptr);
    EXPECT_EQ(kept->output_bias, 777);
  }
}

}  // namespace
