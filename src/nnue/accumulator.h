#pragma once
// The hidden values of the positions along the search's line, one entry per ply from the
// search's root: each entry records the move that led to it and is computed only when its
// position is evaluated, from the nearest computed entry before it (the move's pickups
// taken off, its drops added, a gated piece taken out of the hand), or afresh from the
// position's inputs when that costs less.

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "nnue/features.h"
#include "nnue/network.h"

// Entries of a stack: the root, a root move and a ply for each deeper node the search may
// reach (game.h checks it against the search's depth).
inline constexpr int ACCUMULATOR_STACK_SIZE = 84;

struct accumulator_t {
  alignas(64) int16_t hidden[NUM_SIDES][NNUE_HIDDEN];  // by the viewer's side
};

struct accumulator_entry_t {
  accumulator_t values;
  move_t move;   // from the entry before; 0 for a null move (and the root)
  uint64_t key;  // the key of the position, to catch an entry out of step with the board
  bool computed;
};

struct accumulator_stack_t {
  accumulator_entry_t entries[ACCUMULATOR_STACK_SIZE];
  int top;                         // the entry of the position on the board
  const network_t *network;        // none: the search evaluates without a network
  bool narrow;                     // its output weights are narrow (inference.h)
  const feature_layout_t *layout;  // the network's game's inputs
};

// The search ----------------------------------------------------------------------------
// A search's root: the stack holds the board's position alone, computed in full (none to
// compute without a network).
void reset_accumulators(accumulator_stack_t &stack, const network_t *network, const board_t &board);
// The position after `move` (0: a null move) is the board's; nothing is computed yet.
inline void push_accumulator(accumulator_stack_t &stack, move_t move, uint64_t key) {
  accumulator_entry_t &entry = stack.entries[++stack.top];
  entry.move = move;
  entry.key = key;
  entry.computed = false;
}
inline void pop_accumulator(accumulator_stack_t &stack) { stack.top--; }
// The hidden values of the board's position, computed if they were not: the top entry.
const accumulator_t &current_accumulator(accumulator_stack_t &stack, const board_t &board);

// Computing ------------------------------------------------------------------------------
// The hidden values of a position from its inputs.
void refresh_accumulator(const network_t &network, const board_t &board, accumulator_t &accumulator);
// The hidden values after `move` from those before it.
void apply_move(const network_t &network, const feature_layout_t &layout, move_t move, const accumulator_t &before,
                accumulator_t &after);
