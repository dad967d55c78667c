// Playing and taking back moves on the game record, keeping the per-ply history,
// the check flag, the fifty-move counter and the repetition counts in step.

#include "rules/playmove.h"

#include <cassert>

#include "game/game.h"
#include "hash/hashkey.h"
#include "rules/movegen.h"

namespace {

constexpr int8_t FIFTY_COUNTER_MAX = 127;

}  // namespace

// The per-ply history grows with the game, so a long game in force mode never runs
// past its arrays: afterwards entry `plies` exists.
void reserve_history(game_t *game, uint32_t plies) {
  if (plies < game->ply.size()) return;
  size_t size = game->ply.empty() ? INITIAL_MAX_MOVES : game->ply.size();
  while (plies >= size) size *= 2;
  game->ply.resize(size, ply_record_t{});
}

namespace {

void save_ply(game_t *game, uint32_t n) {
  const board_t &board = game->board;
  game->ply[n].hash_key = board.hash;
  game->ply[n].init = board.init;
  game->ply[n].ep = int8_t(board.ep);
  game->ply[n].ep_capture = int8_t(board.ep_capture);
  game->ply[n].ep_in_key = board.ep_in_key;
}

inline int32_t &repetition_entry(game_t *game) { return game->repetition_hash_table[game->board.hash & 0xffff]; }

// Whether the side now to move is in check after `move`: only a piece on the
// destination or a line opened through the origin can give a new check.
bool check_after_move(const board_t &board, move_t move) {
  if (is_castle_move(move) || is_en_passant_move(move) || is_gate_move(move))
    return player_in_check(board, board.side_to_move);
  const bitboard_t royals = royal_pieces(board, board.side_to_move);
  if (!(royals & (super[get_move_from(move)] | super[get_move_to(move)]))) return false;
  return player_in_check(board, board.side_to_move);
}

}  // namespace

void playmove(game_t *game, move_t move) {
  const uint32_t n = game->moves_played;
  reserve_history(game, n + 1);
  board_t &board = game->board;
  save_ply(game, n);
  makemove(board, move);
  game->ply[n].move = move;
  game->moves_played = n + 1;

  const bool check = check_after_move(board, move);
  board.in_check = check;
  game->ply[n + 1].in_check = check;

  const int8_t previous = game->ply[n].fifty_counter;
  const int8_t counter = is_irreversible_move(move)     ? 0
                         : previous < FIFTY_COUNTER_MAX ? int8_t(previous + 1)
                                                        : previous;
  game->ply[n + 1].fifty_counter = counter;
  board.fifty_counter = counter;

  if (is_double_pawn_move(move))
    set_en_passant(board, (get_move_from(move) + get_move_to(move)) / 2, get_move_to(move));
  else
    set_en_passant(board, 0, 0);
  repetition_entry(game)++;
}

void play_null_move(game_t *game) {
  const uint32_t n = game->moves_played;
  reserve_history(game, n + 1);
  board_t &board = game->board;
  save_ply(game, n);
  makemove(board, 0);
  game->ply[n].move = 0;
  game->moves_played = n + 1;
  set_en_passant(board, 0, 0);
  repetition_entry(game)++;
  game->ply[n + 1].in_check = false;
}

void takeback(game_t *game) {
  if (game->moves_played == 0) return;
  const uint32_t n = game->moves_played - 1;
  board_t &board = game->board;
  game->moves_played = n;
  repetition_entry(game)--;
  unmakemove(board, game->ply[n].move, game->ply[n].init);
  // The en-passant squares of the earlier position, and whether its key held them.
  if (board.ep_in_key) board.hash ^= en_passant_key[board.ep];
  board.ep = uint8_t(game->ply[n].ep);
  board.ep_capture = uint8_t(game->ply[n].ep_capture);
  board.ep_in_key = game->ply[n].ep_in_key;
  if (board.ep_in_key) board.hash ^= en_passant_key[board.ep];
  board.fifty_counter = game->ply[n].fifty_counter;
  board.in_check = game->ply[n].in_check;
  assert(board.hash == game->ply[n].hash_key);
}

// After `move` was played from a position of the side that made it: whether that
// side's royal pieces are safe. Evasions are generated legal.
bool move_is_legal_after(const game_t *game, move_t move) {
  const uint32_t n = game->moves_played;
  if (n > 0 && game->ply[n - 1].in_check) return true;
  return !move_leaves_player_in_check(game->board, move, next_side[game->board.side_to_move]);
}

bool move_is_legal_here(game_t *game, move_t move) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++) {
    if (list.move[n] != move) continue;
    playmove(game, move);
    const bool legal = move_is_legal_after(game, move);
    takeback(game);
    return legal;
  }
  return false;
}

bool has_legal_move(game_t *game) {
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++) {
    playmove(game, list.move[n]);
    const bool legal = move_is_legal_after(game, list.move[n]);
    takeback(game);
    if (legal) return true;
  }
  return false;
}
