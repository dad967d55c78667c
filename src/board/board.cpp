// The board record and the making and unmaking of moves.

#include "board.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

#include "hashkey.h"
#include "hashtable.h"
#include "rules.h"
#include "square.h"

namespace {

// Lifts or drops the piece of one record; both are the same XOR.
inline void toggle_record(board_t &board, uint32_t record) {
  const int type = get_record_piece(record), side = get_record_side(record), square = get_record_square(record);
  const bitboard_t bb = square_bitboards[square];
  board.bbc[side] ^= bb;
  board.occ ^= bb;
  board.bbp[type] ^= bb;
  board.hash ^= piece_key[type][side][square];
}

inline void toggle_gate(board_t &board, move_t move) {
  const uint32_t gate = get_move_last_drop(move);
  const int type = get_record_piece(gate), side = get_record_side(gate);
  board.holdings[side] ^= int16_t(1 << type);
  board.hash ^= holding_key[side][type];
}

uint8_t rank_byte(bitboard_t bb, int rank) { return uint8_t(bb >> (8 * rank)); }

}  // namespace

void clear_board(board_t &board) {
  const rules_t *rules = board.rules;
  memset(&board, 0, sizeof board);
  board.rules = rules;
}

void place_piece(board_t &board, sides side, int type, int square) {
  const bitboard_t bb = square_bitboards[square];
  board.bbc[side] |= bb;
  board.occ |= bb;
  board.bbp[type] |= bb;
  board.init |= bb;
  board.piece[square] = uint8_t(type);
  board.hash ^= piece_key[type][side][square];
}

void makemove(board_t &board, move_t move) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  for (int n = 0; n < pickups; n++) {
    const uint32_t record = get_move_record(move, n);
    toggle_record(board, record);
    board.init &= ~square_bitboards[get_record_square(record)];
  }
  for (int n = pickups; n < pickups + drops; n++) {
    const uint32_t record = get_move_record(move, n);
    toggle_record(board, record);
    board.piece[get_record_square(record)] = uint8_t(get_record_piece(record));
  }
  if (is_gate_move(move)) toggle_gate(board, move);
  board.side_to_move = next_side[board.side_to_move];
  board.hash ^= side_to_move_key;
  board.in_check = false;
  assert(board_is_ok(board));
}

void unmakemove(board_t &board, move_t move) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  board.side_to_move = next_side[board.side_to_move];
  board.hash ^= side_to_move_key;
  for (int n = pickups; n < pickups + drops; n++) toggle_record(board, get_move_record(move, n));
  for (int n = 0; n < pickups; n++) {
    const uint32_t record = get_move_record(move, n);
    toggle_record(board, record);
    board.piece[get_record_square(record)] = uint8_t(get_record_piece(record));
  }
  if (is_gate_move(move)) toggle_gate(board, move);
  assert(board_is_ok(board));
}

void makemove_see(board_t &board, move_t move) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  for (int n = 0; n < pickups + drops; n++) {
    const uint32_t record = get_move_record(move, n);
    const int type = get_record_piece(record), side = get_record_side(record), square = get_record_square(record);
    const bitboard_t bb = square_bitboards[square];
    board.bbc[side] ^= bb;
    board.occ ^= bb;
    board.bbp[type] ^= bb;
    if (n >= pickups) board.piece[square] = uint8_t(type);
  }
  board.side_to_move = next_side[board.side_to_move];
}

uint64_t update_hash_from_move(move_t move, uint64_t hash) {
  const int records = get_move_pickups(move) + get_move_drops(move);
  for (int n = 0; n < records; n++) {
    const uint32_t record = get_move_record(move, n);
    hash ^= piece_key[get_record_piece(record)][get_record_side(record)][get_record_square(record)];
  }
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    hash ^= holding_key[get_record_side(gate)][get_record_piece(gate)];
  }
  return hash ^ side_to_move_key;
}

uint64_t compute_hash(const board_t &board) {
  uint64_t hash = board.side_to_move == BLACK ? side_to_move_key : 0;
  for (int side = WHITE; side <= BLACK; side++) {
    for (bitboard_t bb = board.bbc[side]; bb; bb &= bb - 1) {
      const int square = bitscan(bb);
      hash ^= piece_key[board.piece[square]][side][square];
    }
  }
  return hash;
}

bool board_is_ok(const board_t &board) {
  if (board.bbc[WHITE] & board.bbc[BLACK]) return false;
  if ((board.bbc[WHITE] | board.bbc[BLACK]) != board.occ) return false;
  bitboard_t seen = 0;
  for (int type = 0; type < NUM_PIECE_TYPES; type++) {
    if (board.bbp[type] & seen) return false;
    seen |= board.bbp[type];
  }
  if (seen != board.occ) return false;
  for (bitboard_t bb = board.occ; bb; bb &= bb - 1) {
    const int square = bitscan(bb);
    if (board.piece[square] >= NUM_PIECE_TYPES || !(board.bbp[board.piece[square]] & square_bitboards[square]))
      return false;
  }
  return board.side_to_move == WHITE || board.side_to_move == BLACK;
}

std::string bitboards_text(const board_t &board) {
  std::string text = board.side_to_move == WHITE ? "White to move\n" : "Black to move\n";
  text += "White pieces\tBlack pieces\tUnmoved pieces\tRoyal\t\tep\n";
  const bitboard_t royal = all_kings(board);
  const bitboard_t ep = board.ep ? square_bitboards[board.ep] : 0;
  for (int rank = 7; rank >= 0; rank--) {
    for (bitboard_t bb : {board.bbc[WHITE], board.bbc[BLACK], board.init, royal})
      text += rank_text(rank_byte(bb, rank)) + '\t';
    text += rank_text(rank_byte(ep, rank)) + '\n';
  }
  for (int first = 0; first < NUM_PIECE_TYPES; first += 6) {
    const int last = first + 6 < NUM_PIECE_TYPES ? first + 6 : NUM_PIECE_TYPES;
    text += '\n';
    for (int type = first; type < last; type++) {
      const std::string name = board.rules->piece_name[type];
      text += name + std::string(name.size() < 10 ? 10 - name.size() : 0, ' ');
    }
    text += '\n';
    for (int rank = 7; rank >= 0; rank--) {
      for (int type = first; type < last; type++) text += rank_text(rank_byte(board.bbp[type], rank)) + "  ";
      text += '\n';
    }
  }
  if (board.holdings[WHITE]) {
    text += '[';
    for (int side : {WHITE, BLACK})
      for (int type = 0; type < NUM_PIECE_TYPES; type++)
        if (board.holdings[side] & (1 << type)) text += board.rules->piece_letters[side][type];
    text += "]\n";
  }
  return text;
}
