// Attack queries and check detection.

#include <cstring>

#include "rules/movegen.h"

namespace {

bitboard_t get_wpawn_attacks(const rules_t &rules, int where, bitboard_t) { return rules.pawn.attack[where]; }
bitboard_t get_knight_attacks(const rules_t &, int where, bitboard_t) { return knight_attack[where]; }
bitboard_t get_bishop_attacks_fn(const rules_t &, int where, bitboard_t occ) { return get_bishop_attacks(where, occ); }
bitboard_t get_rook_attacks_fn(const rules_t &, int where, bitboard_t occ) { return get_rook_attacks(where, occ); }
bitboard_t get_queen_attacks(const rules_t &, int where, bitboard_t occ) {
  return get_rook_attacks(where, occ) | get_bishop_attacks(where, occ);
}
bitboard_t get_king_attacks(const rules_t &, int where, bitboard_t) { return king_attack[where]; }
bitboard_t get_bhoplite_attacks(const rules_t &rules, int where, bitboard_t) { return rules.hoplite.attack[where]; }
bitboard_t get_lieutenant_attacks(const rules_t &, int where, bitboard_t) { return lieutenant_attack[where]; }
bitboard_t get_captain_attacks(const rules_t &, int where, bitboard_t) { return captain_attack[where]; }
bitboard_t get_general_attacks(const rules_t &, int where, bitboard_t occ) {
  return get_rook_attacks(where, occ) | king_attack[where];
}
bitboard_t get_warlord_attacks(const rules_t &, int where, bitboard_t occ) {
  return get_bishop_attacks(where, occ) | knight_attack[where];
}
bitboard_t get_marshal_attacks(const rules_t &, int where, bitboard_t occ) {
  return get_rook_attacks(where, occ) | knight_attack[where];
}

// Whether any piece of `attackers` (all of one side) attacks `square` with occupancy `occ`,
// visiting the candidates type by type.
bool any_attacks(const board_t &board, bitboard_t attackers, int square, bitboard_t occ) {
  const bitboard_t target = square_bitboards[square];
  while (attackers) {
    const int type = board.piece[bitscan(attackers)];
    bitboard_t group = attackers & board.bbp[type];
    attackers &= ~group;
    for (; group; group &= group - 1)
      if (atk[type](*board.rules, bitscan(group), occ) & target) return true;
  }
  return false;
}

// Whether the royal piece on `k` is attacked by the pieces of `enemy`, using the
// short-range tables first and the sliding lookups only when a slider could see it.
bool royal_is_attacked(const board_t &board, int k, bitboard_t enemy, bitboard_t occ) {
  if (!(super[k] & enemy)) return false;
  if (knight_attack[k] & enemy & pieces_of_types(board, KNIGHT_MOVERS)) return true;
  if (king_attack[k] & enemy & all_kings(board)) return true;
  if (lieutenant_attack[k] & enemy & board.bbp[LIEUTENANT]) return true;
  if (ferz_attack[k] & enemy & board.bbp[GENERAL]) return true;
  if (captain_attack[k] & enemy & board.bbp[CAPTAIN]) return true;
  if (board.rules->pawn.attacker[k] & enemy & board.bbp[PAWN]) return true;
  if (board.rules->hoplite.attacker[k] & enemy & board.bbp[HOPLITE]) return true;
  const bitboard_t rooks = enemy & pieces_of_types(board, ROOK_MOVERS);
  const bitboard_t bishops = enemy & pieces_of_types(board, BISHOP_MOVERS);
  if (!(super[k] & (rooks | bishops))) return false;
  if ((rook_empty[k] & rooks) && (get_rook_attacks(k, occ) & rooks)) return true;
  if ((bishop_empty[k] & bishops) && (get_bishop_attacks(k, occ) & bishops)) return true;
  return false;
}

// In check when every royal piece is attacked; a side without royal pieces never is.
bool player_in_check_occ(const board_t &board, sides side, bitboard_t occ) {
  bitboard_t kings = royal_pieces(board, side);
  if (!kings) return false;
  const bitboard_t enemy = board.bbc[next_side[side]];
  for (; kings; kings &= kings - 1)
    if (!royal_is_attacked(board, bitscan(kings), enemy, occ)) return false;
  return true;
}

}  // namespace

const attack_function_t atk[NUM_PIECE_TYPES] = {
    get_wpawn_attacks,   get_knight_attacks,   get_bishop_attacks_fn,  get_rook_attacks_fn, get_queen_attacks,
    get_king_attacks,    get_bhoplite_attacks, get_lieutenant_attacks, get_captain_attacks, get_general_attacks,
    get_warlord_attacks, get_king_attacks,     get_marshal_attacks};

bitboard_t royal_pieces(const board_t &board, sides side) { return all_kings(board) & board.bbc[side]; }

bool masked_square_is_attacked_by_side(const board_t &board, int square, bitboard_t mask, sides side) {
  const bitboard_t candidates =
      board.bbc[side] & ((rook_empty[square] & pieces_of_types(board, ROOK_MOVERS)) |
                         (bishop_empty[square] & pieces_of_types(board, BISHOP_MOVERS)) | king_attack2[square] |
                         (knight_attack[square] & pieces_of_types(board, KNIGHT_MOVERS)));
  return any_attacks(board, candidates, square, mask | square_bitboards[square]);
}

bool square_is_attacked_by_side(const board_t &board, int square, sides side) {
  return masked_square_is_attacked_by_side(board, square, board.occ, side);
}

bitboard_t generate_attack_bitboard(const board_t &board, bitboard_t /*test_squares*/, bitboard_t source_mask,
                                    sides side_to_move) {
  bitboard_t attacked = 0;
  bitboard_t pieces = board.bbc[side_to_move] & source_mask;
  while (pieces) {
    const int type = board.piece[bitscan(pieces)];
    bitboard_t group = pieces & board.bbp[type];
    pieces &= ~group;
    for (; group; group &= group - 1) attacked |= atk[type](*board.rules, bitscan(group), board.occ);
  }
  return attacked;
}

bitboard_t get_pinned_pieces(const board_t &board, bitboard_t kings, sides side) {
  const bitboard_t enemy = board.bbc[next_side[side]];
  const bitboard_t rooks = enemy & pieces_of_types(board, ROOK_MOVERS);
  const bitboard_t bishops = enemy & pieces_of_types(board, BISHOP_MOVERS);
  bitboard_t pinned = 0;
  for (; kings; kings &= kings - 1) {
    const int k = bitscan(kings);
    for (bitboard_t sliders = (rook_empty[k] & rooks) | (bishop_empty[k] & bishops); sliders; sliders &= sliders - 1) {
      const int s = bitscan(sliders);
      const bitboard_t between = connecting_ray[k][s] & board.occ & ~square_bitboards[k] & ~square_bitboards[s];
      if (!more_than_one_bit(between)) pinned |= between;
    }
  }
  return pinned;
}

bool player_in_check(const board_t &board, sides side) { return player_in_check_occ(board, side, board.occ); }

// Asked after `move` was made by `side` from a position where it was not in check.
// A piece gated onto the origin never shields its own king: the test sees through it.
bool move_leaves_player_in_check(const board_t &board, move_t move, sides side) {
  bitboard_t occ = board.occ;
  if (is_gate_move(move)) occ &= ~square_bitboards[get_record_square(get_move_last_drop(move))];
  if (is_royal_type(get_move_piece(move)) || is_en_passant_move(move)) return player_in_check_occ(board, side, occ);
  const bitboard_t kings = royal_pieces(board, side);
  const bitboard_t enemy = board.bbc[next_side[side]];
  const int from = get_move_from(move);
  if ((kings & rook_empty[from]) && (rook_empty[from] & enemy & pieces_of_types(board, ROOK_MOVERS)))
    return player_in_check_occ(board, side, occ);
  if ((kings & bishop_empty[from]) && (bishop_empty[from] & enemy & pieces_of_types(board, BISHOP_MOVERS)))
    return player_in_check_occ(board, side, occ);
  return false;
}
