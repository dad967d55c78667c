// The one evaluation the search calls: the game's network or the hand-written evaluation.

#include <algorithm>

#include "eval/eval.h"
#include "game/game.h"
#include "nnue/features.h"
#include "nnue/inference.h"
#include "nnue/networks.h"

// The choice of evaluation is made here, once: the network, or null for none, goes into the
// accumulator stack, and evaluate and evaluates_with_network read it back from there. Call this
// before either of them.
void begin_evaluation(game_t *game) {
  const network_t *network = game->limits.use_network ? game_network(game_kind_of(game->board.rules)) : nullptr;
  reset_accumulators(game->search.accumulators, network, game->board);
}

int evaluate(game_t *game, int alpha, int beta) {
  accumulator_stack_t &stack = game->search.accumulators;
  const board_t &board = game->board;
  if (!stack.network) return static_evaluation(board, board.side_to_move, alpha, beta);
  const accumulator_t &accumulator = current_accumulator(stack, board);
  const sides us = board.side_to_move;
  const int64_t score =
      network_output(*stack.network, stack.narrow, accumulator.hidden[us], accumulator.hidden[next_side[us]]);
  // Clamped while still 64 bits wide, since narrowing first could wrap a large score.
  return int(std::clamp<int64_t>(score, -EVAL_LIMIT, EVAL_LIMIT));
}

bool evaluates_with_network(const game_t *game) { return game->search.accumulators.network != nullptr; }
