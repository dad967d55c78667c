// The inputs of the learned evaluation, laid out per game from the armies in its rules.

#include "nnue/features.h"

#include <cstring>

#include "board/bits.h"

namespace {

feature_layout_t layouts[NUM_GAMES];

// The types a side's army has, as a bit set: those with a letter in the game's rules.
uint16_t army_types(const rules_t &rules, int side) {
  uint16_t types = 0;
  for (int type = 0; type < NUM_PIECE_TYPES; type++)
    if (rules.piece_letters[side][type] != ' ' && rules.piece_letters[side][type] != 0) types |= uint16_t(1 << type);
  return types;
}

// The kind of each type in its army: the pawn first, then the rest in type order.
int kind_of(uint16_t army, int type) {
  if (is_pawn_type(type)) return 0;
  return 1 + popcount(uint64_t(army & ~PAWN_PIECES & ((1u << type) - 1)));
}

void build_layout(feature_layout_t &layout, game_kinds game) {
  const rules_t &rules = rules_of(game);
  memset(layout.slot, -1, sizeof layout.slot);
  memset(layout.hand, -1, sizeof layout.hand);
  layout.game = game;
  const uint16_t armies[NUM_SIDES] = {army_types(rules, WHITE), army_types(rules, BLACK)};
  const int kinds = popcount(uint64_t(armies[WHITE]));
  // The armies are the same kinds when each type of one has its counterpart at the same
  // place in the other (the pawns are types 0 and 6, the rest the same types).
  const bool same_armies = kinds == popcount(uint64_t(armies[BLACK])) &&
                           (armies[WHITE] & ~uint16_t(1 << PAWN)) == (armies[BLACK] & ~uint16_t(1 << HOPLITE));
  // Slots: own kinds, then the other side's; with different armies each army has both.
  const int armies_per_view = same_armies ? 1 : 2;
  layout.slots = 2 * kinds * armies_per_view;
  for (int viewer = WHITE; viewer <= BLACK; viewer++)
    for (int side = WHITE; side <= BLACK; side++) {
      const int relative = side == viewer ? 0 : 1;
      const int army = same_armies ? 0 : side;
      for (int type = 0; type < NUM_PIECE_TYPES; type++)
        if ((armies[side] >> type) & 1)
          layout.slot[viewer][side][type] =
              int8_t((relative * armies_per_view + army) * kinds + kind_of(armies[side], type));
    }
  layout.board_inputs = layout.slots * 64;
  const int hand_kinds = popcount(uint64_t(rules.hand_pieces));
  layout.hand_inputs = 2 * hand_kinds;
  for (int viewer = WHITE; viewer <= BLACK; viewer++)
    for (int side = WHITE; side <= BLACK; side++)
      for (int type = 0; type < NUM_PIECE_TYPES; type++)
        if ((rules.hand_pieces >> type) & 1)
          layout.hand[viewer][side][type] =
              int8_t((side == viewer ? 0 : hand_kinds) + popcount(uint64_t(rules.hand_pieces & ((1u << type) - 1))));
  layout.inputs = layout.board_inputs + layout.hand_inputs;
}

}  // namespace

void initialise_feature_layouts() {
  for (int game = 0; game < NUM_GAMES; game++) build_layout(layouts[game], game_kinds(game));
}

const feature_layout_t &feature_layout(game_kinds game) { return layouts[game]; }

game_kinds game_kind_of(const rules_t *rules) {
  for (int game = 0; game < NUM_GAMES; game++)
    if (rules == &rules_of(game_kinds(game))) return game_kinds(game);
  return STANDARD_GAME;
}

int active_features(const board_t &board, sides viewer, uint16_t *features) {
  const feature_layout_t &layout = feature_layout(game_kind_of(board.rules));
  int count = 0;
  for (int side = WHITE; side <= BLACK; side++) {
    for (bitboard_t bb = board.bbc[side]; bb; bb &= bb - 1) {
      const int square = bitscan(bb);
      features[count++] = uint16_t(board_feature(layout, viewer, board.piece[square], side, square));
    }
    for (uint16_t hand = uint16_t(board.holdings[side]); hand; hand &= uint16_t(hand - 1))
      features[count++] = uint16_t(hand_feature(layout, viewer, bitscan16(hand), side));
  }
  return count;
}
