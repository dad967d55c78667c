// Static exchange evaluation: the material outcome of a move and the best sequence of
// recaptures on its destination, least valuable capturer first, each side free to stop.

#include <algorithm>

#include "eval/eval.h"
#include "rules/movegen.h"

namespace {

constexpr int SWAP_LIST_SIZE = 32;
constexpr int capture_order[NUM_PIECE_TYPES] = {PAWN,    HOPLITE, KNIGHT,  BISHOP, LIEUTENANT, CAPTAIN, ROOK,
                                                GENERAL, WARLORD, MARSHAL, QUEEN,  KING,       SKING};

int signed_value(const int32_t *values, uint32_t record) {
  const int value = values[get_record_piece(record)];
  return get_record_side(record) == WHITE ? value : -value;
}

// The square of the side's least valuable attacker among `attackers`, or -1.
int least_valuable_attacker(const board_t &board, bitboard_t attackers) {
  for (int type : capture_order) {
    const bitboard_t of_type = attackers & board.bbp[type];
    if (of_type) return bitscan(of_type);
  }
  return -1;
}

// Of the pieces on `candidates`, those that attack `target` on the board as it stands.
bitboard_t attackers_among(const board_t &board, int target, bitboard_t candidates) {
  const bitboard_t target_bb = square_bitboards[target];
  const bitboard_t occ = board.occ | target_bb;
  bitboard_t attackers = 0;
  for (bitboard_t bb = candidates; bb; bb &= bb - 1) {
    const int s = bitscan(bb);
    if (atk[board.piece[s]](*board.rules, s, occ) & target_bb) attackers |= square_bitboards[s];
  }
  return attackers;
}

// The pieces of either side that attack `target`, the piece on the target itself left out.
bitboard_t attackers_of(const board_t &board, int target) {
  return attackers_among(board, target, board.occ & super[target] & ~square_bitboards[target]);
}

// After a capture from `from` onto `target`: the attackers less the capturer, and any
// piece on the line from the target through `from` that now sees the target. No piece of
// these games needs a screen to attack, so an emptied square only ever adds attackers,
// and only along its line to the target.
bitboard_t attackers_after_capture(const board_t &board, int target, int from, bitboard_t attackers) {
  attackers &= ~square_bitboards[from];
  bitboard_t behind = 0;
  for (bitboard_t bb = board.occ & super[target] & ~attackers & ~square_bitboards[target]; bb; bb &= bb - 1) {
    const int s = bitscan(bb);
    if (connecting_ray[target][s] & square_bitboards[from]) behind |= square_bitboards[s];
  }
  return attackers | attackers_among(board, target, behind);
}

}  // namespace

int move_value(const int32_t *values, move_t move, sides side_to_move) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  int value = 0;
  for (int n = 0; n < pickups; n++) value -= signed_value(values, get_move_record(move, n));
  for (int n = pickups; n < pickups + drops; n++) value += signed_value(values, get_move_record(move, n));
  return side_to_move == WHITE ? value : -value;
}

int static_exchange_evaluation(const board_t &board, move_t move) {
  int score[SWAP_LIST_SIZE];
  board_t copy = board;
  score[0] = move_value(piece_value, move, board.side_to_move);
  if (piece_value[get_record_piece(get_move_record(move, 0))] < score[0]) return score[0];

  makemove_see(copy, move);
  const int target = get_record_square(get_move_drop(move, 0));
  bitboard_t attackers = attackers_of(copy, target);
  if (!attackers) return score[0];
  score[1] = piece_value[copy.piece[target]] - score[0];
  if (!(attackers & copy.bbc[copy.side_to_move])) return score[0];

  int d = 1;
  for (;;) {
    const sides side = copy.side_to_move;
    const int from = least_valuable_attacker(copy, attackers & copy.bbc[side]);
    const move_t capture = encode_capture_move(copy.piece[from], side, from, copy.piece[target], target);
    makemove_see(copy, capture);
    // The capturer has left its square: whatever stood behind it may now attack.
    attackers = attackers_after_capture(copy, target, from, attackers);
    if (d + 1 >= SWAP_LIST_SIZE) break;
    score[d + 1] = piece_value[copy.piece[target]] - score[d];
    if (!(attackers & copy.bbc[copy.side_to_move])) break;
    d++;
  }
  for (int i = d; i >= 1; i--) score[i - 1] = -std::max(-score[i - 1], score[i]);
  return score[0];
}
