// The learned evaluation inside the engine: the accumulators along the search's line, the
// inference, the networks' files as the engine loads them, and the evaluation itself.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "interface/interface.h"
#include "nnue/accumulator.h"
#include "nnue/embedded.h"
#include "nnue/features.h"
#include "nnue/inference.h"
#include "nnue/network.h"
#include "nnue/networks.h"
#include "nnue/random_network.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "search/threads.h"
#include "support.h"

namespace {

game_kinds kind_of(variant v) {
  switch (v) {
    case variant::standard:
    case variant::chess960: return STANDARD_GAME;
    case variant::spartan: return SPARTAN_GAME;
    case variant::seirawan: return SEIRAWAN_GAME;
    case variant::berolina: return BEROLINA_GAME;
  }
  return STANDARD_GAME;
}

std::unique_ptr<network_t> test_network(game_kinds game, uint64_t seed = 7, nnue_activation_t activation = SCRELU) {
  random_network_shape_t shape;
  shape.game = game;
  shape.seed = seed;
  shape.activation = activation;
  return make_random_network(shape);
}

uint64_t next_random(uint64_t &seed) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return seed >> 33;
}

std::vector<move_t> legal_list(game_t *game) { return legal_moves(game); }

// The top of the game's stack, computed lazily, against a refresh from the board.
void expect_accumulator_fresh(game_t *game, const network_t &network, const std::string &where) {
  accumulator_t fresh;
  refresh_accumulator(network, game->board, fresh);
  const accumulator_t &lazy = current_accumulator(game->search.accumulators, game->board);
  ASSERT_EQ(memcmp(&lazy, &fresh, sizeof fresh), 0) << where;
}

// Forced moves --------------------------------------------------------------------------

// Each line's moves, played through the search's hooks, keep the accumulators those of a
// refresh after every move, after a null move on top of them, and after every take-back;
// each line's last move is of the kind the case names.
TEST(NnueAccumulators, ForcedMovesMatchARefresh) {
  using kind_check_t = bool (*)(move_t);
  struct {
    variant v;
    const char *fen, *moves;
    kind_check_t last_move_is;
    const char *kind;
  } cases[] = {
      {variant::standard, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1g1 e8c8", is_castle_move,
       "castling"},
      {variant::standard, "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5 e5d6", is_en_passant_move, "en passant"},
      {variant::standard, "4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1", "b7b8n g2g1q", is_promotion_move, "promotion"},
      {variant::standard, "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", is_capture_move, "capture promotion"},
      {variant::seirawan, nullptr, "g1f3h b8c6e", is_gate_move, "gating"},
      {variant::seirawan, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[HEhe] w KQkq - 0 1", "e1g1h", is_castle_move,
       "castling gated on the king's square"},
      {variant::seirawan, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R[HEhe] w KQkq - 0 1", "h1e1e", is_castle_move,
       "castling gated on the rook's square"},
      {variant::spartan, "4k3/8/8/8/8/8/3h4/K7 b - - 0 1", "d2c1k",
       [](move_t move) { return is_promotion_move(move) && get_record_piece(get_move_drop(move, 0)) == SKING; },
       "a hoplite promoting to a king"},
      {variant::berolina, nullptr, "b2d4 c7a5 d4c5 a5b4", [](move_t move) { return !is_capture_move(move); },
       "Berolina pawns' diagonal steps"},
      {variant::berolina, "4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", "e4e5", is_capture_move,
       "a Berolina pawn's straight capture"},
      {variant::berolina, "4k3/8/8/8/2p5/8/1P6/4K3 w - - 0 1", "b2d4 c4c3", is_en_passant_move, "Berolina en passant"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.moves);
    game_t *game = make_game(c.v, c.fen);
    const std::unique_ptr<network_t> network = test_network(kind_of(c.v));
    reset_accumulators(game->search.accumulators, network.get(), game->board);
    std::istringstream texts(c.moves);
    move_t last = 0;
    int played = 0;
    for (std::string text; texts >> text; played++) {
      last = legal_move_named(game, text.c_str());
      ASSERT_NE(last, 0u) << text << " is not legal here";
      search_play_move(game, last);
      expect_accumulator_fresh(game, *network, "after " + text);
    }
    EXPECT_TRUE(c.last_move_is(last)) << "the last move is not of the kind the case forces";
    if (!game->board.in_check) {
      search_play_null_move(game);
      expect_accumulator_fresh(game, *network, "after a null move");
      search_take_back(game);
    }
    for (; played > 0; played--) {
      search_take_back(game);
      expect_accumulator_fresh(game, *network, "after a take-back");
    }
    EXPECT_EQ(game->search.accumulators.top, 0);
    end_game(game);
  }
}

// Random walks: moves, null moves and take-backs in any order, the position evaluated now
// and then so that the lazy update walks back over several plies (or refreshes when that
// costs less), in every game.
TEST(NnueAccumulators, RandomWalksMatchARefresh) {
  ensure_engine_initialised();
  uint64_t seed = 2024;
  const struct {
    variant v;
    const char *fen;
  } starts[] = {{variant::standard, nullptr},
                {variant::standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
                {variant::spartan, nullptr},
                {variant::seirawan, nullptr},
                {variant::berolina, nullptr}};
  for (const auto &start : starts) {
    SCOPED_TRACE(start.fen ? start.fen : rules_of(kind_of(start.v)).name);
    game_t *game = make_game(start.v, start.fen);
    const std::unique_ptr<network_t> network = test_network(kind_of(start.v), 11);
    reserve_history(game, game->moves_played + 200);
    for (int walk = 0; walk < 6; walk++) {
      reset_accumulators(game->search.accumulators, network.get(), game->board);
      int depth = 0;
      for (int step = 0; step < 400; step++) {
        const uint64_t roll = next_random(seed) % 16;
        const std::vector<move_t> moves = legal_list(game);
        if ((roll < 4 && depth > 0) || depth >= 40 || moves.empty()) {
          if (depth == 0) break;
          search_take_back(game);
          depth--;
        } else if (roll == 4 && !game->board.in_check) {
          search_play_null_move(game);
          depth++;
        } else {
          search_play_move(game, moves[next_random(seed) % moves.size()]);
          depth++;
        }
        if (next_random(seed) % 3 == 0) expect_accumulator_fresh(game, *network, "step " + std::to_string(step));
        if (HasFatalFailure()) break;
      }
      for (; depth > 0; depth--) search_take_back(game);
      // The walk ends where it started; the next one starts from a move further on.
      const std::vector<move_t> moves = legal_list(game);
      if (moves.empty()) break;
      playmove(game, moves[next_random(seed) % moves.size()]);
    }
    end_game(game);
  }
}

// Searches with a network give what a refresh gives at every node: a debug build asserts
// it; here the search runs with each instruction set and must give the same tree.
TEST(NnueAccumulators, SearchesAgreeWhateverTheInstructions) {
  ensure_engine_initialised();
  std::string dir = "/tmp/nnue-search-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/net.tvnn";
  std::ofstream(path, std::ios::binary) << encode_network(*test_network(SEIRAWAN_GAME, 5));
  ASSERT_EQ(load_game_network(SEIRAWAN_GAME, path), "");
  uint64_t nodes[3] = {};
  const inference_kernel_t kernels[3] = {inference_kernel_t::BEST, inference_kernel_t::SSE2, inference_kernel_t::PLAIN};
  for (int k = 0; k < 3; k++) {
    if (!select_inference_kernel(kernels[k])) continue;
    game_t *game = make_game(variant::seirawan);
    game->limits.analysing = true;
    game->limits.vary_opening = false;
    game->check_keyboard = nullptr;
    set_infinite_time(game);
    computer_play(game, 5);
    EXPECT_TRUE(evaluates_with_network(game));
    nodes[k] = game->search.moves_searched;
    end_game(game);
  }
  select_inference_kernel(inference_kernel_t::BEST);
  unload_game_network(SEIRAWAN_GAME);
  remove(path.c_str());
  rmdir(dir.c_str());
  EXPECT_GT(nodes[0], 0u);
  EXPECT_EQ(nodes[0], nodes[2]);
  if (nodes[1]) {
    EXPECT_EQ(nodes[0], nodes[1]);
  }
}

// A search on two threads with a network: each helper keeps its own accumulators from its
// own root (a debug build asserts every evaluated entry is its board's position), and the
// search plays a legal move.
TEST(NnueAccumulators, HelpersKeepTheirOwnStacks) {
  ensure_engine_initialised();
  std::string dir = "/tmp/nnue-threads-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/net.tvnn";
  std::ofstream(path, std::ios::binary) << encode_network(*test_network(STANDARD_GAME, 9));
  ASSERT_EQ(load_game_network(STANDARD_GAME, path), "");
  game_t *game = make_game(variant::standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  game->limits.threads = 2;
  game->limits.analysing = true;
  game->check_keyboard = nullptr;
  set_infinite_time(game);
  const search_result_t result = computer_play(game, 7);
  EXPECT_TRUE(result.searched);
  const std::vector<move_t> moves = legal_list(game);
  EXPECT_NE(std::find(moves.begin(), moves.end(), result.best), moves.end());
  EXPECT_GT(helper_nodes(game), 0u);
  end_game(game);
  unload_game_network(STANDARD_GAME);
  remove(path.c_str());
  rmdir(dir.c_str());
}

// Inference -----------------------------------------------------------------------------

// Every version of the output gives the reference's number: random halves, halves at the
// clamp's ends and past them, output weights at the 16-bit path's limit and beyond it
// (the 32-bit path), both activations.
TEST(NnueInference, FastVersionsEqualTheReference) {
  ensure_engine_initialised();
  uint64_t seed = 99;
  const int16_t ends[] = {INT16_MIN, -1, 0, 1, 254, NNUE_QA, NNUE_QA + 1, INT16_MAX};
  struct {
    int output_weight;
    nnue_activation_t activation;
  } cases[] = {{32, SCRELU},
               {NNUE_NARROW_WEIGHT, SCRELU},
               {NNUE_NARROW_WEIGHT + 1, SCRELU},
               {INT16_MAX, SCRELU},
               {32, CRELU},
               {INT16_MAX, CRELU}};
  for (const auto &c : cases) {
    random_network_shape_t shape;
    shape.activation = c.activation;
    shape.output_weight = c.output_weight;
    shape.output_bias = 1 << 20;
    shape.seed = uint64_t(c.output_weight);
    const std::unique_ptr<network_t> network = make_random_network(shape);
    // The extreme weights themselves, at both ends.
    network->output_weights[0] = int16_t(c.output_weight);
    network->output_weights[1] = int16_t(-c.output_weight - (c.output_weight == INT16_MAX));
    const bool narrow = output_weights_are_narrow(*network);
    EXPECT_EQ(narrow, c.output_weight <= NNUE_NARROW_WEIGHT);
    for (int trial = 0; trial < 300; trial++) {
      alignas(64) int16_t us[NNUE_HIDDEN], them[NNUE_HIDDEN];
      for (int j = 0; j < NNUE_HIDDEN; j++) {
        const uint64_t r = next_random(seed);
        us[j] = trial % 3 == 0 ? ends[r % 8] : int16_t(int(r % 400) - 72);
        them[j] = trial % 3 == 1 ? ends[(r >> 8) % 8] : int16_t(r >> 16);
      }
      const int64_t reference = network_output_reference(*network, us, them);
      for (const inference_kernel_t kernel :
           {inference_kernel_t::BEST, inference_kernel_t::SSE2, inference_kernel_t::PLAIN}) {
        if (!select_inference_kernel(kernel)) continue;
        ASSERT_EQ(network_output(*network, narrow, us, them), reference)
            << inference_instructions() << ", weights up to " << c.output_weight << ", trial " << trial;
      }
      select_inference_kernel(inference_kernel_t::BEST);
    }
  }
}

// Sums past 32 bits come out whole: every value at the top of the clamp and every weight
// at its largest, the numbers worked out by hand.
TEST(NnueInference, SumsPast32BitsAreExact) {
  ensure_engine_initialised();
  auto network = std::make_unique<network_t>();
  alignas(64) int16_t top[NNUE_HIDDEN];
  std::fill(top, top + NNUE_HIDDEN, int16_t(NNUE_QA));
  struct {
    nnue_activation_t activation;
    int16_t weight;
    int64_t score;
  } cases[] = {
      // 512 * 255^2 * 128 = 4261478400; / 255 = 16711680; * 400 / 16320 = 409600.
      {SCRELU, 128, 409600},
      {SCRELU, -128, -409600},
      // 512 * 255^2 * 32767 / 255 = 4278190080 - 130560 ...: * 400 / 16320.
      {SCRELU, INT16_MAX, int64_t(512) * 255 * 32767 * 400 / 16320},
      {SCRELU, INT16_MIN, -int64_t(512) * 255 * 32768 * 400 / 16320},
      // 512 * 255 * 32767 = 4277945856 past 2^31: * 400 / 16320.
      {CRELU, INT16_MAX, int64_t(512) * 255 * 32767 * 400 / 16320},
      {CRELU, INT16_MIN, -int64_t(512) * 255 * 32768 * 400 / 16320},
  };
  for (const auto &c : cases) {
    network->activation = c.activation;
    std::fill(network->output_weights, network->output_weights + 2 * NNUE_HIDDEN, c.weight);
    network->output_bias = 0;
    const bool narrow = output_weights_are_narrow(*network);
    EXPECT_EQ(network_output_reference(*network, top, top), c.score) << c.weight;
    EXPECT_EQ(network_output(*network, narrow, top, top), c.score) << c.weight << " " << inference_instructions();
  }
}

// The hidden values' updates agree on every instruction set, and a network whose hidden
// values could leave 16 bits is refused.
TEST(NnueInference, HiddenValuesAndTheirRange) {
  ensure_engine_initialised();
  const std::unique_ptr<network_t> network = test_network(SPARTAN_GAME, 3);
  game_t *game = make_game(variant::spartan);
  accumulator_t best, plain;
  refresh_accumulator(*network, game->board, best);
  ASSERT_TRUE(select_inference_kernel(inference_kernel_t::PLAIN));
  refresh_accumulator(*network, game->board, plain);
  select_inference_kernel(inference_kernel_t::BEST);
  EXPECT_EQ(memcmp(&best, &plain, sizeof best), 0);
  // Worked out by hand for one neuron.
  int32_t sum = network->feature_bias[17];
  uint16_t features[NNUE_MAX_ACTIVE];
  const int count = active_features(game->board, WHITE, features);
  for (int n = 0; n < count; n++) sum += network->feature_weights[features[n] * NNUE_HIDDEN + 17];
  EXPECT_EQ(best.hidden[WHITE][17], sum);
  end_game(game);

  EXPECT_EQ(check_hidden_range(*network), nullptr);
  // Forty inputs of 800 and a bias of 800 reach 32800: past 16 bits in some position.
  const int16_t large = 800;
  for (int i = 0; i < NNUE_MAX_ACTIVE; i++) network->feature_weights[(i * 37) * NNUE_HIDDEN + 5] = large;
  network->feature_bias[5] = large;
  EXPECT_NE(check_hidden_range(*network), nullptr);
  network->feature_bias[5] = -large + 33;  // 32000 + 767
  EXPECT_EQ(check_hidden_range(*network), nullptr);
}

// The evaluation ------------------------------------------------------------------------

// The network's output for the board, from a refreshed accumulator, as the search computes it.
int64_t output_for(const network_t &network, const board_t &board) {
  accumulator_t accumulator;
  refresh_accumulator(network, board, accumulator);
  const sides us = board.side_to_move;
  return network_output(network, output_weights_are_narrow(network), accumulator.hidden[us],
                        accumulator.hidden[next_side[us]]);
}

// Fixed positions under fixed networks give these numbers: a change to the inputs, the
// accumulators or the inference shows here.
TEST(NnueEvaluation, PinnedScoresOfTestNetworks) {
  ensure_engine_initialised();
  struct {
    variant v;
    nnue_activation_t activation;
    const char *fen;
    int score;
  } cases[] = {
      {variant::standard, SCRELU, nullptr, 40},
      {variant::standard, SCRELU, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", -485},
      {variant::standard, SCRELU, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 632},
      {variant::standard, CRELU, "3k4/1P6/8/8/8/8/6p1/4K3 w - - 0 1", 232},
      {variant::spartan, SCRELU, nullptr, -1017},
      {variant::spartan, SCRELU, "l1k1ckwl/h4h1h/2hc4/Pg3h2/2P1Q3/N5P1/P2PKP1P/R1B2B1R w - - 1 12", -920},
      {variant::seirawan, SCRELU, nullptr, 308},
      {variant::seirawan, SCRELU, "rnbq1bnr/ppppkppp/8/4N3/Q1P5/8/PP1PPePP/RNB1KB1R[EHh] w KQBCFabcdfgh - 0 5", 184},
      {variant::seirawan, CRELU, "r1bqh1nr/p1p2k1p/2n1pp2/3Q2p1/5N2/RP1PP3/1P3PPP/HNB1KB1R[Ee] w KBCFacdh - 1 13", -94},
      {variant::berolina, SCRELU, nullptr, 40},
      {variant::berolina, SCRELU, "7r/1b2nk2/2N3p1/2p1ppp1/5pn1/1PBPP3/6KP/5BR1 b - - 6 29", 194},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fen ? c.fen : rules_of(kind_of(c.v)).name);
    const std::unique_ptr<network_t> network = test_network(kind_of(c.v), 1234, c.activation);
    game_t *game = make_game(c.v, c.fen);
    accumulator_t accumulator;
    refresh_accumulator(*network, game->board, accumulator);
    const sides us = game->board.side_to_move;
    const int64_t raw = network_output_reference(*network, accumulator.hidden[us], accumulator.hidden[next_side[us]]);
    EXPECT_EQ(raw, c.score);
    EXPECT_EQ(output_for(*network, game->board), raw);
    end_game(game);
  }
}

// The search's evaluation is the network's when the game has one and the search may use
// it, clamped inside EVAL_LIMIT; otherwise the hand-written one, whatever its window.
TEST(NnueEvaluation, EntryPointPicksTheEvaluation) {
  ensure_engine_initialised();
  std::string dir = "/tmp/nnue-entry-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::unique_ptr<network_t> loud = test_network(STANDARD_GAME);
  loud->output_bias = 1 << 28;  // far past EVAL_LIMIT
  const std::string path = dir + "/loud.tvnn";
  std::ofstream(path, std::ios::binary) << encode_network(*loud);
  ASSERT_EQ(load_game_network(STANDARD_GAME, path), "");

  game_t *game = make_game(variant::standard);
  const board_t &board = game->board;
  game->limits.use_network = false;
  begin_evaluation(game);
  EXPECT_FALSE(evaluates_with_network(game));
  EXPECT_EQ(evaluate(game, -50, 50), static_evaluation(board, board.side_to_move, -50, 50));
  game->limits.use_network = true;
  begin_evaluation(game);
  EXPECT_TRUE(evaluates_with_network(game));
  EXPECT_EQ(evaluate(game, -MATE_SCORE, MATE_SCORE), EVAL_LIMIT);
  // The other games: each with its own network where it has one, else the hand-written
  // evaluation.
  for (const variant v : {variant::spartan, variant::seirawan, variant::berolina}) {
    game_t *other = make_game(v);
    begin_evaluation(other);
    EXPECT_EQ(evaluates_with_network(other), game_network(kind_of(v)) != nullptr);
    end_game(other);
  }
  unload_game_network(STANDARD_GAME);
  begin_evaluation(game);
  EXPECT_EQ(evaluates_with_network(game), game_network(STANDARD_GAME) != nullptr);
  end_game(game);
  remove(path.c_str());
  rmdir(dir.c_str());
}

// A position and its colour-mirrored copy, the other side to move, evaluate the same in
// orthodox and Berolina chess: along random games played in both at once, through the
// search's incremental accumulators.
TEST(NnueEvaluation, ColourMirrorsEvaluateTheSame) {
  ensure_engine_initialised();
  const auto mirror_record = [](uint32_t record) {
    int type = get_record_piece(record);
    type = type == PAWN ? HOPLITE : type == HOPLITE ? PAWN : type;
    return make_record(type, get_record_side(record) ^ 1, get_record_square(record) ^ 56);
  };
  const auto mirror_move = [&](move_t move) {
    uint32_t records[5];
    const int count = get_move_pickups(move) + get_move_drops(move);
    for (int k = 0; k < count; k++) records[k] = mirror_record(get_move_record(move, k));
    return encode_move(get_move_pickups(move), get_move_drops(move), records) |
           (move & (MOVE_GATE_FLAG | MOVE_IRREVERSIBLE | MOVE_DOUBLE_STEP));
  };
  struct {
    variant v;
    const char *fen, *mirror;
  } cases[] = {
      {variant::standard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      {variant::standard, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1"},
      {variant::berolina, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      {variant::berolina, "4k3/2p5/8/3P4/8/8/5P2/4K3 w - - 0 1", "4k3/5p2/8/8/3p4/8/2P5/4K3 b - - 0 1"},
  };
  uint64_t seed = 5;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fen);
    const std::unique_ptr<network_t> network = test_network(kind_of(c.v), 77);
    game_t *game = make_game(c.v, c.fen), *mirror = make_game(c.v, c.mirror);
    for (int line = 0; line < 4; line++) {
      reset_accumulators(game->search.accumulators, network.get(), game->board);
      reset_accumulators(mirror->search.accumulators, network.get(), mirror->board);
      int played = 0;
      for (; played < 60; played++) {
        const accumulator_t &a = current_accumulator(game->search.accumulators, game->board);
        const accumulator_t &b = current_accumulator(mirror->search.accumulators, mirror->board);
        const sides us = game->board.side_to_move, them = mirror->board.side_to_move;
        ASSERT_NE(us, them);
        ASSERT_EQ(network_output(*network, true, a.hidden[us], a.hidden[next_side[us]]),
                  network_output(*network, true, b.hidden[them], b.hidden[next_side[them]]))
            << "ply " << played;
        const std::vector<move_t> moves = legal_list(game);
        if (moves.empty()) break;
        const move_t move = moves[next_random(seed) % moves.size()];
        const std::vector<move_t> replies = legal_list(mirror);
        ASSERT_NE(std::find(replies.begin(), replies.end(), mirror_move(move)), replies.end())
            << "no mirror of " << move_coordinates(*game->board.rules, move);
        search_play_move(game, move);
        search_play_move(mirror, mirror_move(move));
      }
      for (; played > 0; played--) {
        search_take_back(game);
        search_take_back(mirror);
      }
    }
    end_game(game);
    end_game(mirror);
  }
}

// The bench searches with the games' networks, as they play, or with the hand-written
// evaluation in every game when Use NNUE is off, over both protocols; the same tree each
// time.
TEST(NnueEvaluation, BenchFollowsUseNnue) {
  ensure_engine_initialised();
  const bench_result_t first = run_bench(4, false), second = run_bench(4, false);
  EXPECT_EQ(first.nodes, second.nodes);
  EXPECT_EQ(first.nodes, BENCH_DEPTH_4_HAND_WRITTEN_NODES);
  const std::string with = std::to_string(BENCH_DEPTH_4_NODES) + " nodes ",
                    without = std::to_string(BENCH_DEPTH_4_HAND_WRITTEN_NODES) + " nodes ";
  const process_result_t uci =
      run_engine_until("uci\nbench 4\nsetoption name Use NNUE value false\nbench 4\nisready\n", "readyok");
  const process_result_t xboard = run_engine("xboard\nbench 4\noption Use NNUE=0\nbench 4\nquit\n");
  for (const std::string &out : {uci.out, xboard.out}) {
    const size_t on = out.find(with), off = out.rfind(without);
    ASSERT_NE(on, std::string::npos) << out;
    ASSERT_NE(off, std::string::npos) << out;
    EXPECT_LT(on, off) << out;
  }
}

// The loader ------------------------------------------------------------------------------

// A folder of network files for the process tests, removed afterwards.
struct network_files_t {
  std::string dir = "/tmp/nnue-files-XXXXXX";
  std::string chess, spartan, truncated, damaged, wrong_version, directory, missing;
  network_files_t() {
    ensure_engine_initialised();
    if (!mkdtemp(dir.data())) return;
    const std::string good = encode_network(*test_network(STANDARD_GAME, 21));
    chess = write("chess.tvnn", good);
    spartan = write("spartan net.tvnn", encode_network(*test_network(SPARTAN_GAME, 22)));
    truncated = write("truncated.tvnn", good.substr(0, good.size() / 2));
    std::string flipped = good;
    flipped[NNUE_HEADER_BYTES + 12345] ^= 0x10;
    damaged = write("damaged.tvnn", flipped);
    std::string version = good;
    version[4] = 9;
    wrong_version = write("version.tvnn", version);
    directory = dir + "/folder";
    mkdir(directory.c_str(), 0700);
    missing = dir + "/none.tvnn";
  }
  ~network_files_t() {
    for (const std::string &file : {chess, spartan, truncated, damaged, wrong_version}) remove(file.c_str());
    rmdir(directory.c_str());
    rmdir(dir.c_str());
  }
  std::string write(const std::string &name, const std::string &bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// Whether this binary carries a network for the game (the engine under test is the same build).
bool has_built_in_network(game_kinds game) {
  for (int i = 0; i < embedded_network_count; i++)
    if (embedded_networks[i].game == game) return true;
  return false;
}

// The score of the first "info depth 1" line after `from`.
std::string depth_one_score(const std::string &out, size_t from = 0) {
  const size_t at = out.find("info depth 1 ", from);
  if (at == std::string::npos) return "";
  const size_t score = out.find(" score ", at), end = out.find(" nodes", score);
  return out.substr(score, end - score);
}

// Over UCI: a good file is loaded and used; missing, unreadable, truncated, damaged and
// other-game files are refused with the network in use kept; the loaded network stays
// with its game across variant changes; an empty value goes back to the built-in one.
TEST(NnueLoader, UciRefusesBadFilesAndKeepsTheNetwork) {
  const network_files_t files;
  ASSERT_FALSE(files.chess.empty());
  const std::string go = "position startpos moves e2e4\ngo depth 1\nisready\n";
  const process_result_t r =
      run_engine_until("uci\n" + go + "setoption name EvalFile value " + files.chess + "\n" + go +  //
                           "setoption name EvalFile value " + files.missing + "\n" +                //
                           "setoption name EvalFile value " + files.directory + "\n" +              //
                           "setoption name EvalFile value " + files.truncated + "\n" +              //
                           "setoption name EvalFile value " + files.damaged + "\n" +                //
                           "setoption name EvalFile value " + files.wrong_version + "\n" +          //
                           "setoption name EvalFile value " + files.spartan + "\n" + go +           //
                           "setoption name Use NNUE value false\n" + go +                           //
                           "setoption name Use NNUE value maybe\n" +                                //
                           "setoption name Use NNUE value true\n" + go +                            //
                           "setoption name UCI_Variant value spartan\n" + go +                      //
                           "setoption name UCI_Variant value chess\n" + go +                        //
                           "setoption name EvalFile value <empty>\n" + go,
                       "bestmove", 8);
  const std::string &out = r.out;
  EXPECT_NE(out.find("option name EvalFile type string default <empty>\n"), std::string::npos);
  EXPECT_NE(out.find("option name Use NNUE type check default true\n"), std::string::npos);
  EXPECT_NE(out.find("info string EvalFile " + files.chess + ": loaded, a network for Chess\n"), std::string::npos)
      << out;
  const struct {
    std::string path, reason;
  } refusals[] = {{files.missing, "no such file"},
                  {files.directory, "the file cannot be read"},
                  {files.truncated, "the file is not the length of its network"},
                  {files.damaged, "the network's check does not match: the file is damaged"},
                  {files.wrong_version, "the network's format version is not this engine's"},
                  {files.spartan, "the file is a network for Spartan chess, not for Chess"}};
  for (const auto &refusal : refusals)
    EXPECT_NE(
        out.find("info string EvalFile " + refusal.path + ": " + refusal.reason + "; the network in use is kept\n"),
        std::string::npos)
        << refusal.path << "\n"
        << out;
  EXPECT_NE(out.find("info string option Use NNUE takes true or false, not 'maybe'"), std::string::npos);

  std::vector<std::string> scores;
  for (size_t at = out.find("info depth 1 "); at != std::string::npos; at = out.find("info depth 1 ", at + 1))
    scores.push_back(depth_one_score(out, at));
  ASSERT_EQ(scores.size(), 8u) << out;
  const std::string &built_in = scores[0], &network = scores[1], &hand_written = scores[3];
  EXPECT_NE(network, built_in);
  EXPECT_NE(network, hand_written);
  if (!has_built_in_network(STANDARD_GAME)) {
    EXPECT_EQ(hand_written, built_in) << "no network built in";
  }
  EXPECT_EQ(scores[2], network) << "the refused files left the network";
  EXPECT_EQ(scores[4], network) << "Use NNUE on again";
  EXPECT_EQ(scores[6], network) << "back to chess, its loaded network";
  EXPECT_EQ(scores[7], built_in) << "the empty value";
}

// Over xboard: the same refusals as "telluser" lines, and the evaluation the "eval"
// command prints shows which network is in use.
TEST(NnueLoader, XboardRefusesBadFilesAndKeepsTheNetwork) {
  const network_files_t files;
  ASSERT_FALSE(files.chess.empty());
  const process_result_t r = run_engine(
      "xboard\nprotover 2\nnew\nforce\neval\n"
      "option EvalFile=" +
      files.chess + "\neval\n" + "option EvalFile=" + files.damaged + "\neval\n" +
      "option EvalFile=" + files.truncated + "\n" + "option EvalFile=" + files.spartan + "\neval\n" +
      "option Use NNUE=0\neval\n" + "option Use NNUE=1\neval\n" + "variant spartan\nforce\neval\n" +
      "option EvalFile=" + files.spartan + "\neval\n" + "new\nforce\neval\n" + "option EvalFile=\neval\nquit\n");
  const std::string &out = r.out;
  EXPECT_NE(out.find("feature option=\"EvalFile -file \"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("feature option=\"Use NNUE -check 1\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("telluser EvalFile " + files.chess + ": loaded, a network for Chess\n"), std::string::npos);
  EXPECT_NE(out.find("telluser EvalFile " + files.damaged +
                     ": the network's check does not match: the file is damaged; the network in use is kept\n"),
            std::string::npos);
  EXPECT_NE(out.find("telluser EvalFile " + files.truncated +
                     ": the file is not the length of its network; the network in use is kept\n"),
            std::string::npos);
  EXPECT_NE(out.find("telluser EvalFile " + files.spartan +
                     ": the file is a network for Spartan chess, not for Chess; the network in use is kept\n"),
            std::string::npos);
  EXPECT_NE(out.find("telluser EvalFile " + files.spartan + ": loaded, a network for Spartan chess\n"),
            std::string::npos);
  // The numbers "eval" printed, in order.
  std::vector<std::string> evals;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find_first_not_of("-0123456789") == std::string::npos) evals.push_back(line);
  ASSERT_EQ(evals.size(), 10u) << out;
  const std::string &built_in = evals[0], &network = evals[1], &hand_written = evals[4];
  EXPECT_NE(network, built_in);
  EXPECT_NE(network, hand_written) << "Use NNUE=0";
  if (!has_built_in_network(STANDARD_GAME)) {
    EXPECT_EQ(hand_written, built_in) << "no network built in";
  }
  EXPECT_EQ(evals[2], network);
  EXPECT_EQ(evals[3], network);
  EXPECT_EQ(evals[5], network) << "Use NNUE=1";
  EXPECT_NE(evals[7], evals[6]) << "Spartan chess with its own network";
  EXPECT_EQ(evals[8], network) << "chess again: its loaded network";
  EXPECT_EQ(evals[9], built_in) << "the empty value";
}

// The embedded networks --------------------------------------------------------------------

struct embed_run_t {
  int status;
  std::string output, generated;
};

// Runs the embedding step on a folder, as the configure step does, its output and log in
// `scratch`.
embed_run_t run_embedding(const std::string &nets, const std::string &scratch) {
  const std::string out = scratch + "/embedded.cpp", log = scratch + "/log.txt";
  const std::string command = std::string(TOLVAREN_CMAKE) + " -DNNUE_NETS_DIR=" + nets + " -DNNUE_EMBED_OUTPUT=" + out +
                              " -P " + TOLVAREN_SOURCE_DIR + "/cmake/embed_networks.cmake > " + log + " 2>&1";
  embed_run_t run;
  run.status = system(command.c_str());
  std::stringstream text, generated;
  text << std::ifstream(log).rdbuf();
  generated << std::ifstream(out).rdbuf();
  run.output = text.str();
  run.generated = generated.str();
  remove(out.c_str());
  remove(log.c_str());
  return run;
}

std::string sha256_prefix(const std::string &path) {
  const std::string command = std::string(TOLVAREN_CMAKE) + " -E sha256sum " + path;
  FILE *pipe = popen(command.c_str(), "r");
  char digest[13] = {};
  if (pipe) {
    if (fread(digest, 1, 12, pipe) != 12) digest[0] = 0;
    pclose(pipe);
  }
  return digest;
}

// A folder of networks named by their hashes, one a game, is embedded; a missing or empty
// folder gives no network; two files for one game, or a file not named by its hash, stop
// the configure step with a message that says so.
TEST(NnueEmbedding, TheConfigureStepChecksTheNetsFolder) {
  ensure_engine_initialised();
  std::string dir = "/tmp/nnue-nets-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string nets = dir + "/nets";
  mkdir(nets.c_str(), 0700);
  std::vector<std::string> written;
  const auto put = [&](const network_t &network, const char *name = nullptr) {
    const std::string scratch = dir + "/scratch";
    std::ofstream(scratch, std::ios::binary) << encode_network(network);
    const std::string path = nets + "/" + (name ? name : "nn-" + sha256_prefix(scratch) + ".tvnn");
    rename(scratch.c_str(), path.c_str());
    written.push_back(path);
    return path;
  };

  embed_run_t run = run_embedding(dir + "/none", dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.generated.find("embedded_network_count = 0;"), std::string::npos) << run.generated;
  run = run_embedding(nets, dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.generated.find("embedded_network_count = 0;"), std::string::npos);

  const std::string spartan = put(*test_network(SPARTAN_GAME, 1));
  const std::string seirawan = put(*test_network(SEIRAWAN_GAME, 1));
  run = run_embedding(nets, dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.generated.find("embedded_network_count = 2;"), std::string::npos) << run.generated;
  EXPECT_NE(run.generated.find(".incbin \\\"" + spartan + "\\\""), std::string::npos) << run.generated;
  EXPECT_NE(run.generated.find("game_kinds(1)"), std::string::npos);
  EXPECT_NE(run.generated.find("game_kinds(2)"), std::string::npos);

  const std::string second = put(*test_network(SPARTAN_GAME, 2));
  run = run_embedding(nets, dir);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Two networks for Spartan chess"), std::string::npos) << run.output;
  remove(second.c_str());

  put(*test_network(BEROLINA_GAME, 1), "nn-000000000000.tvnn");
  run = run_embedding(nets, dir);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("should be nn-"), std::string::npos) << run.output;

  for (const std::string &path : written) remove(path.c_str());
  rmdir(nets.c_str());
  rmdir(dir.c_str());
}

// The networks built into this binary score fixed positions as pinned here, so that a new
// network, or a change to the inference, is seen. A network added to the nets folder adds
// its rows; a row whose network is no longer built in fails until it goes.
TEST(NnueEmbedding, BuiltInNetworksScoreAsPinned) {
  ensure_engine_initialised();
  struct {
    const char *network;
    variant v;
    const char *fen;
    int score;
  } cases[] = {
      {nullptr, variant::standard, nullptr, 0},  // keeps the table well-formed before any network
      {"nn-3c987be044be.tvnn", variant::standard, nullptr, 37},
      {"nn-3c987be044be.tvnn", variant::standard,
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", 0},
      {"nn-3c987be044be.tvnn", variant::standard,
       "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", -41},
      {"nn-eb6cda757844.tvnn", variant::spartan, nullptr, 37},
      {"nn-eb6cda757844.tvnn", variant::spartan, "lgkcckwl/hhhhhhhh/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQ - 0 1", 18},
      {"nn-418fa6f87472.tvnn", variant::berolina, nullptr, 30},
      {"nn-418fa6f87472.tvnn", variant::berolina,
       "1rbqkb1r/1ppp1ppp/np3n2/6p1/R2P1P1P/1P3N2/2PPP1P1/1NBQKB1R b Kk g3f4 0 6", 98},
  };
  for (const auto &c : cases) {
    if (!c.network) continue;
    SCOPED_TRACE(std::string(c.network) + " " + (c.fen ? c.fen : "start"));
    const embedded_network_t *built_in = nullptr;
    for (int i = 0; i < embedded_network_count; i++)
      if (std::string(embedded_networks[i].name) == c.network) built_in = &embedded_networks[i];
    ASSERT_NE(built_in, nullptr) << "pinned, but not built in";
    ASSERT_EQ(built_in->game, kind_of(c.v));
    unload_game_network(built_in->game);
    ASSERT_EQ(game_network_name(built_in->game), c.network);
    const network_t *network = game_network(built_in->game);
    ASSERT_NE(network, nullptr);
    game_t *game = make_game(c.v, c.fen);
    EXPECT_EQ(output_for(*network, game->board), c.score);
    end_game(game);
  }
  for (int i = 0; i < embedded_network_count; i++) {
    bool pinned = false;
    for (const auto &c : cases) pinned |= c.network && std::string(c.network) == embedded_networks[i].name;
    EXPECT_TRUE(pinned) << embedded_networks[i].name << " is built in: pin its scores here";
  }
}

}  // namespace
