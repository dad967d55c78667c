#pragma once
// The evaluation's weights. Each game carries its own set in its rules record (tuned on
// that game's positions); the evaluation reads them through the board's rules.

#include <cstdint>

#include "rules/pieces.h"

struct eval_weights_t {
  int32_t piece_value[NUM_PIECE_TYPES];
  int32_t mobility_weight[NUM_PIECE_TYPES];  // per attacked square, in eighths
  // The centre table's share, in percent, in the piece-square bonus of each type; the
  // king's is its pull towards the centre as the enemy army thins out.
  int32_t centre_percent[NUM_PIECE_TYPES];
  int32_t seventh_rank_rook_bonus;
  int32_t rook_pawn_penalty;  // a pawn on the a or h file
  int32_t advance_bonus;      // per rank, Black's pawns where they move otherwise than White's
  int32_t bishop_pair;
  int32_t rook_open_file;
  // Material corrections that depend on the number of pawns on the board.
  int32_t rook_bonus;
  int32_t rook_loss_per_pawn;
  int32_t knight_gain_per_pawn;
  int32_t captain_heavy_weight;
  int32_t captain_loss_per_pawn;
  int32_t captain_penalty;
  int32_t hoplite_gain_per_pawn;  // Spartan: each hoplite weighed against White's pawns
  int32_t hoplite_penalty;
  int32_t lieutenant_gain_per_missing_pawn;
  // Few pieces left: pawns weigh more, and a side short of pawns loses a little.
  int32_t few_pieces_pawn_weight;
  int32_t few_pieces_piece_weight;
  int32_t missing_pawn_penalty;
  int32_t no_pawn_penalty;
  // Passed pawns, and neighbours.
  int32_t passed_per_advance;
  int32_t passed_offset;
  int32_t protected_passer_bonus;
  int32_t pawn_neighbour;
  int32_t king_safety_percent;
  int32_t threat_percent;  // threats against pieces, in percent of their weights
  // 0: mobility counts every square a piece attacks; N: only the squares neither its own
  // pieces hold nor enemy pawns attack, each N times.
  int32_t safe_mobility_scale;
};

// The weights of each game (in the order of game_kinds, rules.h).
extern const eval_weights_t game_eval_weights[4];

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
