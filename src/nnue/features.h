#pragma once
// The inputs of the learned evaluation: which input each piece on the board, and each piece
// in hand, turns on, from either side's point of view.
//
// A game's pieces fall into slots: a slot is a piece kind of the viewer's own army or of
// the other. Kinds are the types a side's army has, in type order, so White's pawn and
// Black's pawn (types 0 and 6) are the same kind and the same slot seen from their own
// sides; in Spartan chess the two armies are different kinds. Input
// `slot * 64 + square` is a piece of the slot on the square, the square seen from the
// viewer's side (rank flipped for Black). In a game with hands, `board_inputs + k` is the
// k-th hand input: the viewer's own pieces in hand first, in type order, then the other
// side's; a hand holds at most one piece of each type.
//
// The layouts: orthodox and Berolina chess 12 slots (768 inputs); Seirawan chess 16 slots
// and 4 hand inputs (1028); Spartan chess 24 slots (1536), of which each side's view uses 12.

#include <cstdint>

#include "board/board.h"
#include "board/pieces.h"
#include "rules/rules.h"

inline constexpr int NNUE_MAX_SLOTS = 24;
inline constexpr int NNUE_MAX_HAND_INPUTS = 4;
inline constexpr int NNUE_MAX_INPUTS = NNUE_MAX_SLOTS * 64 + NNUE_MAX_HAND_INPUTS;
// Inputs on at once from one side's view: every piece on the board (in Seirawan chess each
// side may gate two into a full army) and every piece in hand.
inline constexpr int NNUE_MAX_ACTIVE = 36 + NNUE_MAX_HAND_INPUTS;

struct feature_layout_t {
  game_kinds game;
  int slots;         // piece kinds of both armies as either side sees them
  int board_inputs;  // slots * 64
  int hand_inputs;
  int inputs;  // board_inputs + hand_inputs
  // The slot of a piece of `type` and `side` seen from `viewer`: slot[viewer][side][type];
  // -1 for a type the side's army does not have.
  int8_t slot[NUM_SIDES][NUM_SIDES][NUM_PIECE_TYPES];
  // The hand input of a piece of `type` and `side` seen from `viewer`, before adding
  // board_inputs; -1 for a type that never waits in hand.
  int8_t hand[NUM_SIDES][NUM_SIDES][NUM_PIECE_TYPES];
};

// Needs the rules of the games (initialise_rules).
void initialise_feature_layouts();
const feature_layout_t &feature_layout(game_kinds game);
// The game whose rules these are.
game_kinds game_kind_of(const rules_t *rules);

inline int board_feature(const feature_layout_t &layout, sides viewer, int type, int side, int square) {
  return layout.slot[viewer][side][type] * 64 + (viewer == WHITE ? square : square ^ 56);
}
inline int hand_feature(const feature_layout_t &layout, sides viewer, int type, int side) {
  return layout.board_inputs + layout.hand[viewer][side][type];
}

// The inputs on in the position from `viewer`'s side, in no particular order; returns
// how many (at most NNUE_MAX_ACTIVE).
int active_features(const board_t &board, sides viewer, uint16_t *features);
