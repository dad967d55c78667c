#pragma once
// The evaluation's weights of each game, tuned on that game's positions, and every weight by
// name. Each game's rules record carries its set (eval_weights_t, rules/rules.h); the
// evaluation reads them through the board's rules.

#include <cstdint>

#include "rules/rules.h"

// The weights of each game (in the order of game_kinds, rules/rules.h).
extern const eval_weights_t game_eval_weights[4];
static_assert(NUM_GAMES == sizeof game_eval_weights / sizeof game_eval_weights[0]);

// Every weight by name, for the tuner: a scalar, or one entry of a per-type array.
struct eval_weight_slot_t {
  const char *name;                                   // "bishop_pair", "piece_value[KNIGHT]"
  const char *field;                                  // "bishop_pair", "piece_value"
  int index;                                          // the entry of an array, else -1
  int32_t eval_weights_t::*scalar;                    // the field, when a scalar
  int32_t (eval_weights_t::*array)[NUM_PIECE_TYPES];  // the field, when an array
};
inline constexpr int NUM_EVAL_WEIGHTS = int(sizeof(eval_weights_t) / sizeof(int32_t));
// The NUM_EVAL_WEIGHTS weights in the record's order.
const eval_weight_slot_t *eval_weight_slots();
// The n-th weight of the record, in the slots' order.
int32_t &eval_weight(eval_weights_t &w, int n);
int32_t eval_weight(const eval_weights_t &w, int n);
