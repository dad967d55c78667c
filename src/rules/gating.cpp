// Seirawan gating: a piece leaving an unmoved back-rank square may bring a piece from
// the hand onto the square it leaves; a castling may gate on the king's or the rook's square.

#include "rules/movegen.h"

void generate_gate_moves(movelist_t &movelist, const board_t &board, sides side_to_move) {
  const bitboard_t back = side_to_move == WHITE ? board_rank[0] : board_rank[7];
  const bitboard_t gates = board.init & back & board.bbc[side_to_move];
  if (!gates) return;
  const uint16_t hand = uint16_t(board.holdings[side_to_move]);
  const int n = movelist.num_moves;
  for (int i = 0; i < n; i++) {
    const move_t move = movelist.move[i];
    const int from = get_move_from(move);
    if (gates & square_bitboards[from]) {
      for (uint16_t types = hand; types; types &= types - 1)
        add_move(movelist, add_gate_drop(move, bitscan16(types), side_to_move, from));
    }
    if (is_castle_move(move)) {
      const int corner = get_record_square(get_move_pickup(move, 1));
      if (gates & square_bitboards[corner]) {
        for (uint16_t types = hand; types; types &= types - 1)
          add_move(movelist, add_gate_drop(move, bitscan16(types), side_to_move, corner));
      }
    }
  }
}
