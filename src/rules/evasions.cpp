// The legal moves of a side in check: king steps to safe squares, captures of a single
// checker and interpositions, en passant of a checking pawn, and (with the two-king
// army) moves of one king's pieces that lift the check from the other.

#include "rules/movegen.h"

namespace {

struct evasion_state_t {
  bitboard_t pinned_all = 0;
  bitboard_t block = 0;
  bool ep_pawn_checks = false;
};

bitboard_t checkers_of(const board_t &board, int k, sides enemy_side) {
  bitboard_t checkers = 0;
  const bitboard_t target = square_bitboards[k];
  for (bitboard_t bb = board.bbc[enemy_side] & super[k]; bb; bb &= bb - 1) {
    const int s = bitscan(bb);
    if (atk[board.piece[s]](*board.rules, s, board.occ) & target) checkers |= square_bitboards[s];
  }
  return checkers;
}

bool is_slider(int type) { return ((ROOK_MOVERS | BISHOP_MOVERS) >> type) & 1; }

bool leaves_side_safe(const board_t &board, move_t move, sides side) {
  board_t after = board;
  makemove(after, move);
  return !player_in_check(after, side);
}

bool list_holds(const movelist_t &list, move_t move) {
  for (int n = 0; n < list.num_moves; n++)
    if (list.move[n] == move) return true;
  return false;
}

void add_king_steps(movelist_t &list, const board_t &board, int k, bitboard_t checkers, sides side) {
  const sides enemy_side = next_side[side];
  bitboard_t targets = king_attack[k] & ~board.bbc[side];
  const bitboard_t occ_without_king = board.occ & ~square_bitboards[k];
  for (bitboard_t bb = checkers; bb; bb &= bb - 1) {
    const int c = bitscan(bb);
    targets &= ~atk[board.piece[c]](*board.rules, c, occ_without_king);
  }
  for (bitboard_t bb = targets; bb; bb &= bb - 1) {
    const int t = bitscan(bb);
    if (masked_square_is_attacked_by_side(board, t, board.occ, enemy_side)) targets &= ~square_bitboards[t];
  }
  generate_moves_mask(list, board, square_bitboards[k], targets, side, 0);
}

// One royal piece: its checkers, the squares that would lift a single check, the
// other royal pieces' help, and its own steps.
void evade_for_royal(movelist_t &list, const board_t &board, int k, bitboard_t royals, sides side,
                     evasion_state_t &state) {
  const bitboard_t checkers = checkers_of(board, k, next_side[side]);
  const bitboard_t pinned = get_pinned_pieces(board, square_bitboards[k], side);
  state.pinned_all |= pinned;
  if (checkers && !more_than_one_bit(checkers)) {
    const int c = bitscan(checkers);
    if (board.ep && c == board.ep_capture) state.ep_pawn_checks = true;
    bitboard_t target = checkers;
    if (is_slider(board.piece[c])) target |= connecting_ray[k][c] & ~square_bitboards[k];
    state.block |= target;
    const bitboard_t other_royals = royals & ~square_bitboards[k];
    if (other_royals) {
      if (other_royals & ~pinned) generate_moves_mask(list, board, other_royals & ~pinned, target, side, 0);
      const bitboard_t p2 = get_pinned_pieces(board, other_royals, side) & ~pinned & ~royals & board.bbc[side];
      generate_moves_mask(list, board, p2, target, side, PROMOTE_ALL);
      state.pinned_all |= p2;
    }
  }
  add_king_steps(list, board, k, checkers, side);
}

void add_en_passant_evasions(movelist_t &list, const board_t &board, sides side) {
  const bitboard_t own = board.bbc[side];
  const bitboard_t capturers = own & ((board.rules->pawn.attacker[board.ep] & board.bbp[PAWN]) |
                                      (board.rules->hoplite.attacker[board.ep] & board.bbp[HOPLITE]));
  for (bitboard_t bb = capturers; bb; bb &= bb - 1) {
    const int from = bitscan(bb);
    const move_t move = encode_en_passant_move(board.piece[from], side, from, board.piece[board.ep_capture],
                                               board.ep_capture, board.ep);
    if (leaves_side_safe(board, move, side)) add_move(list, move);
  }
}

// A lone type-11 king may be joined by a second one: a hoplite promoting to a king on
// a square of its last rank where the new king stands safe lifts the check.
void add_king_promotions(movelist_t &list, const board_t &board, sides side) {
  const bitboard_t enemy = board.bbc[next_side[side]];
  const bitboard_t last_rank = side == WHITE ? board_rank[7] : board_rank[0];
  const bitboard_t seventh = side == WHITE ? board_rank[6] : board_rank[1];
  const bool white_pawns = side == WHITE;
  const bitboard_t pawns = board.bbc[side] & board.bbp[white_pawns ? PAWN : HOPLITE] & seventh;
  for (bitboard_t bb = pawns; bb; bb &= bb - 1) {
    const int h = bitscan(bb);
    const bitboard_t *step = white_pawns ? board.rules->pawn.step : board.rules->hoplite.step;
    const bitboard_t *attack = white_pawns ? board.rules->pawn.attack : board.rules->hoplite.attack;
    const bitboard_t targets = ((step[h] & ~board.occ) | (attack[h] & enemy)) & last_rank;
    for (bitboard_t tt = targets; tt; tt &= tt - 1) {
      const int t = bitscan(tt);
      const int piece = board.piece[h];
      const move_t move = (enemy & square_bitboards[t])
                              ? encode_capture_promotion_move(piece, side, h, board.piece[t], t, SKING)
                              : encode_promotion_move(piece, side, h, t, SKING);
      if (!list_holds(list, move) && leaves_side_safe(board, move, side)) add_move(list, move);
    }
  }
}

void remove_duplicates(movelist_t &list) {
  int kept = 0;
  for (int n = 0; n < list.num_moves; n++) {
    bool seen = false;
    for (int m = 0; m < kept && !seen; m++) seen = list.move[m] == list.move[n];
    if (!seen) list.move[kept++] = list.move[n];
  }
  list.num_moves = kept;
}

}  // namespace

void generate_evasion_moves(movelist_t &movelist, const board_t &board, sides side_to_move) {
  movelist.num_moves = movelist.cur_move = 0;
  const bitboard_t royals = royal_pieces(board, side_to_move);
  evasion_state_t state;
  for (bitboard_t bb = royals; bb; bb &= bb - 1)
    evade_for_royal(movelist, board, bitscan(bb), royals, side_to_move, state);

  if (state.block)
    generate_moves_mask(movelist, board, ~royals & ~(state.pinned_all & board.bbc[side_to_move]), state.block,
                        side_to_move, PROMOTE_ALL);
  if (state.ep_pawn_checks) add_en_passant_evasions(movelist, board, side_to_move);
  if (royals && !more_than_one_bit(royals) && (royals & board.bbp[SKING]) &&
      (board.rules->promotions[side_to_move] & (1 << SKING)))
    add_king_promotions(movelist, board, side_to_move);
  // With two royal pieces a king's step can also be the other king's rescue.
  if (more_than_one_bit(royals)) remove_duplicates(movelist);
}
