// The evaluation weights of the four games, and their names for the tuner. Each set is
// written out in full, as tools/tune prints it.

#include "eval/weights.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// clang-format off
const eval_weights_t game_eval_weights[4] = {
    // Chess
    {
        .piece_value = {88, 360, 360, 470, 1130, 475, 88, 300, 300, 725, 825, 475, 900},
        .mobility_weight = {-16, 23, 22, 21, 3, -10, -16, 8, 8, 4, 4, 4, 4},
        .centre_percent = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
        .seventh_rank_rook_bonus = 5,
        .rook_pawn_penalty = 28,
        .advance_bonus = 6,
        .bishop_pair = 47,
        .rook_open_file = 20,
        .rook_bonus = 28,
        .rook_loss_per_pawn = 0,
        .knight_gain_per_pawn = 14,
        .captain_heavy_weight = 10,
        .captain_loss_per_pawn = 3,
        .captain_penalty = 16,
        .hoplite_gain_per_pawn = 5,
        .hoplite_penalty = 40,
        .lieutenant_gain_per_missing_pawn = 2,
        .few_pieces_pawn_weight = 11,
        .few_pieces_piece_weight = 12,
        .missing_pawn_penalty = 24,
        .no_pawn_penalty = 29,
        .passed_per_advance = 40,
        .passed_offset = 114,
        .protected_passer_bonus = 26,
        .pawn_neighbour = 11,
        .king_safety_percent = 144,
        .threat_percent = 64,
        .safe_mobility_scale = 2,
    },
    // Spartan chess
    {
        .piece_value = {100, 300, 350, 500, 950, 475, 100, 300, 300, 725, 825, 475, 900},
        .mobility_weight = {8, 12, 12, 12, 2, 4, 8, 8, 8, 4, 4, 4, 4},
        .centre_percent = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
        .seventh_rank_rook_bonus = 5,
        .rook_pawn_penalty = 30,
        .advance_bonus = 6,
        .bishop_pair = 25,
        .rook_open_file = 5,
        .rook_bonus = 15,
        .rook_loss_per_pawn = 3,
        .knight_gain_per_pawn = 4,
        .captain_heavy_weight = 10,
        .captain_loss_per_pawn = 3,
        .captain_penalty = 16,
        .hoplite_gain_per_pawn = 5,
        .hoplite_penalty = 40,
        .lieutenant_gain_per_missing_pawn = 2,
        .few_pieces_pawn_weight = 4,
        .few_pieces_piece_weight = 2,
        .missing_pawn_penalty = 5,
        .no_pawn_penalty = 5,
        .passed_per_advance = 50,
        .passed_offset = 150,
        .protected_passer_bonus = 25,
        .pawn_neighbour = 1,
        .king_safety_percent = 100,
        .threat_percent = 0,
        .safe_mobility_scale = 0,
    },
    // Seirawan chess
    {
        .piece_value = {100, 300, 350, 500, 950, 475, 100, 300, 300, 725, 825, 475, 900},
        .mobility_weight = {8, 12, 12, 12, 2, 4, 8, 8, 8, 4, 4, 4, 4},
        .centre_percent = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
        .seventh_rank_rook_bonus = 5,
        .rook_pawn_penalty = 30,
        .advance_bonus = 6,
        .bishop_pair = 25,
        .rook_open_file = 5,
        .rook_bonus = 15,
        .rook_loss_per_pawn = 3,
        .knight_gain_per_pawn = 4,
        .captain_heavy_weight = 10,
        .captain_loss_per_pawn = 3,
        .captain_penalty = 16,
        .hoplite_gain_per_pawn = 5,
        .hoplite_penalty = 40,
        .lieutenant_gain_per_missing_pawn = 2,
        .few_pieces_pawn_weight = 4,
        .few_pieces_piece_weight = 2,
        .missing_pawn_penalty = 5,
        .no_pawn_penalty = 5,
        .passed_per_advance = 50,
        .passed_offset = 150,
        .protected_passer_bonus = 25,
        .pawn_neighbour = 1,
        .king_safety_percent = 100,
        .threat_percent = 0,
        .safe_mobility_scale = 0,
    },
    // Berolina chess
    {
        .piece_value = {92, 320, 320, 470, 1080, 475, 92, 300, 300, 725, 825, 475, 900},
        .mobility_weight = {8, 12, 12, 12, 2, 4, 8, 8, 8, 4, 4, 4, 4},
        .centre_percent = {96, 100, 98, 98, 100, 100, 96, 100, 100, 100, 100, 100, 100},
        .seventh_rank_rook_bonus = 5,
        .rook_pawn_penalty = 31,
        .advance_bonus = 7,
        .bishop_pair = 25,
        .rook_open_file = 5,
        .rook_bonus = 15,
        .rook_loss_per_pawn = 3,
        .knight_gain_per_pawn = 4,
        .captain_heavy_weight = 10,
        .captain_loss_per_pawn = 3,
        .captain_penalty = 16,
        .hoplite_gain_per_pawn = 5,
        .hoplite_penalty = 40,
        .lieutenant_gain_per_missing_pawn = 2,
        .few_pieces_pawn_weight = 4,
        .few_pieces_piece_weight = 2,
        .missing_pawn_penalty = 5,
        .no_pawn_penalty = 5,
        .passed_per_advance = 52,
        .passed_offset = 144,
        .protected_passer_bonus = 25,
        .pawn_neighbour = 1,
        .king_safety_percent = 100,
        .threat_percent = 0,
        .safe_mobility_scale = 0,
    },
};
// clang-format on

namespace {

constexpr const char *TYPE_NAMES[NUM_PIECE_TYPES] = {"PAWN",    "KNIGHT",  "BISHOP",     "ROOK",    "QUEEN",
                                                     "KING",    "HOPLITE", "LIEUTENANT", "CAPTAIN", "GENERAL",
                                                     "WARLORD", "SKING",   "MARSHAL"};

struct slot_table_t {
  eval_weight_slot_t slot[NUM_EVAL_WEIGHTS]{};
  char names[NUM_EVAL_WEIGHTS][40]{};

  slot_table_t() {
    int n = 0;
    const auto array = [&](const char *field, size_t offset, int32_t(eval_weights_t::*member)[NUM_PIECE_TYPES]) {
      for (int t = 0; t < NUM_PIECE_TYPES; t++, n++) {
        if (offset / sizeof(int32_t) + t != size_t(n)) abort();
        snprintf(names[n], sizeof names[n], "%s[%s]", field, TYPE_NAMES[t]);
        slot[n] = {names[n], field, t, nullptr, member};
      }
    };
    const auto scalar = [&](const char *field, size_t offset, int32_t eval_weights_t::*member) {
      if (offset / sizeof(int32_t) != size_t(n)) abort();
      slot[n++] = {field, field, -1, member, nullptr};
    };
    // In the record's order; a field out of order or left out stops the program here.
#define FIELD(f) #f, offsetof(eval_weights_t, f), &eval_weights_t::f
    array(FIELD(piece_value));
    array(FIELD(mobility_weight));
    array(FIELD(centre_percent));
    scalar(FIELD(seventh_rank_rook_bonus));
    scalar(FIELD(rook_pawn_penalty));
    scalar(FIELD(advance_bonus));
    scalar(FIELD(bishop_pair));
    scalar(FIELD(rook_open_file));
    scalar(FIELD(rook_bonus));
    scalar(FIELD(rook_loss_per_pawn));
    scalar(FIELD(knight_gain_per_pawn));
    scalar(FIELD(captain_heavy_weight));
    scalar(FIELD(captain_loss_per_pawn));
    scalar(FIELD(captain_penalty));
    scalar(FIELD(hoplite_gain_per_pawn));
    scalar(FIELD(hoplite_penalty));
    scalar(FIELD(lieutenant_gain_per_missing_pawn));
    scalar(FIELD(few_pieces_pawn_weight));
    scalar(FIELD(few_pieces_piece_weight));
    scalar(FIELD(missing_pawn_penalty));
    scalar(FIELD(no_pawn_penalty));
    scalar(FIELD(passed_per_advance));
    scalar(FIELD(passed_offset));
    scalar(FIELD(protected_passer_bonus));
    scalar(FIELD(pawn_neighbour));
    scalar(FIELD(king_safety_percent));
    scalar(FIELD(threat_percent));
    scalar(FIELD(safe_mobility_scale));
#undef FIELD
    if (n != NUM_EVAL_WEIGHTS) abort();
  }
};

}  // namespace

const eval_weight_slot_t *eval_weight_slots() {
  static const slot_table_t table;
  return table.slot;
}

int32_t &eval_weight(eval_weights_t &w, int n) {
  const eval_weight_slot_t &slot = eval_weight_slots()[n];
  return slot.index < 0 ? w.*slot.scalar : (w.*slot.array)[slot.index];
}

int32_t eval_weight(const eval_weights_t &w, int n) { return eval_weight(const_cast<eval_weights_t &>(w), n); }
