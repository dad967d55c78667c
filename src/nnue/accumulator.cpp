// The accumulator stack: lazy updates along the search's line, and full refreshes.

#include "nnue/accumulator.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "nnue/inference.h"

namespace {

// The inputs a move turns off and on from one view: every pickup off, every drop on, and
// a piece gated from the hand off its hand input.
struct input_changes_t {
  // Filling these arrays checks no bounds, so a move may have at most three drops, and its pickups
  // plus a gated piece may come to at most three.
  uint16_t added[3];
  uint16_t removed[3];
  int added_count = 0, removed_count = 0;
};

input_changes_t changes_of(const feature_layout_t &layout, sides viewer, move_t move) {
  input_changes_t changes;
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  for (int n = 0; n < pickups; n++) {
    const uint32_t record = get_move_pickup(move, n);
    changes.removed[changes.removed_count++] = uint16_t(
        board_feature(layout, viewer, get_record_piece(record), get_record_side(record), get_record_square(record)));
  }
  for (int n = 0; n < drops; n++) {
    const uint32_t record = get_move_drop(move, n);
    changes.added[changes.added_count++] = uint16_t(
        board_feature(layout, viewer, get_record_piece(record), get_record_side(record), get_record_square(record)));
  }
  // The drop loop has already turned on the gated piece's board input; what is left is its hand
  // input, which joins the pickups in the removed list.
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    changes.removed[changes.removed_count++] =
        uint16_t(hand_feature(layout, viewer, get_record_piece(gate), get_record_side(gate)));
  }
  return changes;
}

// What a step costs against a refresh, in rows of weights: the move's rows and the copy.
int step_cost(move_t move) { return get_move_pickups(move) + get_move_drops(move) + int(is_gate_move(move)) + 1; }

// One row of weights per active input, the same unit as step_cost: 30 pieces on the board and 2 in
// hand cost 32.
int refresh_cost(const board_t &board) {
  return std::popcount(board.occ) + std::popcount(uint16_t(board.holdings[WHITE])) +
         std::popcount(uint16_t(board.holdings[BLACK]));
}

}  // namespace

void refresh_accumulator(const network_t &network, const board_t &board, accumulator_t &accumulator) {
  for (const sides viewer : {WHITE, BLACK}) {
    uint16_t features[NNUE_MAX_ACTIVE];
    const int count = active_features(board, viewer, features);
    update_hidden(network, network.feature_bias, accumulator.hidden[viewer], features, count, nullptr, 0);
  }
}

void apply_move(const network_t &network, const feature_layout_t &layout, move_t move, const accumulator_t &before,
                accumulator_t &after) {
  // A null move moves no piece, and the values are kept by viewer, not by side to move, so both
  // views carry over unchanged.
  if (move == 0) {
    memcpy(&after, &before, sizeof after);
    return;
  }
  for (const sides viewer : {WHITE, BLACK}) {
    const input_changes_t changes = changes_of(layout, viewer, move);
    update_hidden(network, before.hidden[viewer], after.hidden[viewer], changes.added, changes.added_count,
                  changes.removed, changes.removed_count);
  }
}

void reset_accumulators(accumulator_stack_t &stack, const network_t *network, const board_t &board) {
  stack.top = 0;
  stack.network = network;
  stack.narrow = network && output_weights_are_narrow(*network);
  stack.layout = &feature_layout(game_kind_of(board.rules));
  accumulator_entry_t &root = stack.entries[0];
  root.move = 0;
  root.key = board.hash;
  // Without a network the root stays uncomputed, and current_accumulator must not be called, since
  // it dereferences the network at once.
  root.computed = network != nullptr;
  if (network) refresh_accumulator(*network, board, root.values);
}

const accumulator_t &current_accumulator(accumulator_stack_t &stack, const board_t &board) {
  const network_t &network = *stack.network;
  accumulator_entry_t *entries = stack.entries;
  const int top = stack.top;
  assert(entries[top].key == board.hash);
  if (entries[top].computed && entries[top].key == board.hash) return entries[top].values;

  // The nearest computed entry, unless walking back to it costs more than a refresh.
  const int budget = refresh_cost(board);
  // Passing the budget ends the walk. With 30 pieces and empty hands, a move of one pickup and one
  // drop costs 3 with the copy, so ten such moves cost 30 and are still replayed, while an
  // eleventh makes 33 and forces a refresh.
  int from = top, cost = 0;
  while (from > 0 && !entries[from].computed && cost <= budget) cost += step_cost(entries[from--].move);
  // The walk may also end at an uncomputed root. A key that differs from the board's means the
  // recorded moves do not lead to this position, so they cannot be replayed.
  if (!entries[from].computed || cost > budget || entries[top].key != board.hash) {
    refresh_accumulator(network, board, entries[top].values);
    entries[top].key = board.hash;
  } else {
    // Oldest first, since each entry is built from the one before. Marking the entries on the way
    // lets later siblings start from them.
    for (int n = from + 1; n <= top; n++) {
      apply_move(network, *stack.layout, entries[n].move, entries[n - 1].values, entries[n].values);
      entries[n].computed = true;
    }
  }
  entries[top].computed = true;
  return entries[top].values;
}
