// Counting the legal move paths of a given length: the move generator's proof.

#include "rules/perft.h"

#include "game/game.h"
#include "rules/movegen.h"
#include "rules/playmove.h"

namespace {

// Legality at the last ply without the full bookkeeping of playmove: most moves are
// settled by the quick filter, the rest made and tested on the board.
bool leaf_move_is_legal(board_t &board, move_t move, sides side) {
  const int piece = get_move_piece(move);
  if (!is_royal_type(piece) && !is_en_passant_move(move)) {
    const int from = get_move_from(move);
    const bitboard_t kings = royal_pieces(board, side);
    if (!(kings & super[from])) return true;
  }
  const bitboard_t init = board.init;
  makemove(board, move);
  const bool illegal = move_leaves_player_in_check(board, move, side);
  unmakemove(board, move, init);
  board.in_check = false;
  return !illegal;
}

}  // namespace

uint64_t perft(game_t *game, int depth) {
  if (depth <= 0) return 1;
  board_t &board = game->board;
  movelist_t list;
  generate_moves(list, board, board.side_to_move);
  if (board.in_check && depth == 1) return uint64_t(list.num_moves);

  uint64_t nodes = 0;
  const sides side = board.side_to_move;
  if (depth == 1) {
    for (int n = 0; n < list.num_moves; n++) nodes += leaf_move_is_legal(board, list.move[n], side);
    return nodes;
  }
  for (int n = 0; n < list.num_moves; n++) {
    playmove(game, list.move[n]);
    if (move_is_legal_after(game, list.move[n])) nodes += perft(game, depth - 1);
    takeback(game);
  }
  return nodes;
}

std::vector<perft_count_t> perft_by_move(game_t *game, int depth) {
  std::vector<perft_count_t> counts;
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++) {
    const move_t move = list.move[n];
    playmove(game, move);
    if (move_is_legal_after(game, move)) counts.push_back({move, perft(game, depth - 1)});
    takeback(game);
  }
  return counts;
}
