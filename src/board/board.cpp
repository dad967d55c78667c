// The board record and the making and unmaking of moves.

#include "board/board.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

#include "board/square.h"
#include "hash/hashkey.h"
#include "hash/hashtable.h"
#include "rules/movegen.h"
#include "rules/rules.h"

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

// The key's share of the rights unmoved pieces give: each castling whose king and rook
// have not moved and, while a side has a piece in hand, each of its unmoved back-rank
// pieces, on whose square a piece may still be gated. An unmoved piece that gives
// neither (a knight in a game without hands) leaves the key alone. `init` and
// `holdings` may be those on either side of a move: the pieces still marked unmoved
// stand where they stood.
// Chess960: an unmoved king castles with each unmoved rook of its back rank, short with
// the one on its right, long with the one on its left; the position marks at most one
// on each side.
uint64_t chess960_rights_key(const board_t &board, bitboard_t init) {
  uint64_t key = 0;
  for (int side = WHITE; side <= BLACK; side++) {
    const bitboard_t back = board_rank[side == WHITE ? 0 : 7] & board.bbc[side] & init;
    const bitboard_t kings = back & board.bbp[KING];
    if (!kings) continue;
    const int king = bitscan(kings);
    for (bitboard_t rooks = back & board.bbp[ROOK]; rooks; rooks &= rooks - 1)
      key ^= castling_key[side][bitscan(rooks) > king ? 0 : 1];
  }
  return key;
}

uint64_t rights_key(const board_t &board, bitboard_t init, const int16_t *holdings) {
  if (board.rules && board.rules->chess960) return chess960_rights_key(board, init);
  uint64_t key = 0;
  const bitboard_t kings = init & board.bbp[KING];
  for (int side = WHITE; side <= BLACK; side++) {
    const int shift = side == WHITE ? 0 : BLACK_RANK_SHIFT;
    const bitboard_t unmoved = init & board.bbc[side];
    const bitboard_t short_marks = SHORT_CASTLE_MARKS << shift, long_marks = LONG_CASTLE_MARKS << shift;
    if ((unmoved & short_marks) == short_marks && (kings & short_marks)) key ^= castling_key[side][0];
    if ((unmoved & long_marks) == long_marks && (kings & long_marks)) key ^= castling_key[side][1];
    if (holdings[side])
      for (bitboard_t bb = unmoved & board_rank[side == WHITE ? 0 : 7]; bb; bb &= bb - 1)
        key ^= gating_key[bitscan(bb)];
  }
  return key;
}

bitboard_t pickup_squares(move_t move) {
  bitboard_t squares = 0;
  for (int n = 0; n < get_move_pickups(move); n++)
    squares |= square_bitboards[get_record_square(get_move_pickup(move, n))];
  return squares;
}

// Only a move that lifts an unmoved piece can take a right away; every gating does.
bool changes_rights(const board_t &board, move_t move, bitboard_t lifted) {
  return (board.init & lifted) || is_gate_move(move);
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
  const bitboard_t lifted = pickup_squares(move);
  const bool rights = changes_rights(board, move, lifted);
  if (rights) board.hash ^= rights_key(board, board.init, board.holdings);
  for (int n = 0; n < pickups; n++) toggle_record(board, get_move_record(move, n));
  board.init &= ~lifted;
  for (int n = pickups; n < pickups + drops; n++) {
    const uint32_t record = get_move_record(move, n);
    toggle_record(board, record);
    board.piece[get_record_square(record)] = uint8_t(get_record_piece(record));
  }
  if (is_gate_move(move)) toggle_gate(board, move);
  if (rights) board.hash ^= rights_key(board, board.init, board.holdings);
  board.side_to_move = next_side[board.side_to_move];
  board.hash ^= side_to_move_key;
  board.in_check = false;
  assert(board_is_ok(board));
}

void unmakemove(board_t &board, move_t move, bitboard_t init) {
  const int pickups = get_move_pickups(move), drops = get_move_drops(move);
  const bool rights = board.init != init || is_gate_move(move);
  if (rights) board.hash ^= rights_key(board, board.init, board.holdings);
  board.side_to_move = next_side[board.side_to_move];
  board.hash ^= side_to_move_key;
  for (int n = pickups; n < pickups + drops; n++) toggle_record(board, get_move_record(move, n));
  for (int n = 0; n < pickups; n++) {
    const uint32_t record = get_move_record(move, n);
    toggle_record(board, record);
    board.piece[get_record_square(record)] = uint8_t(get_record_piece(record));
  }
  if (is_gate_move(move)) toggle_gate(board, move);
  board.init = init;
  if (rights) board.hash ^= rights_key(board, board.init, board.holdings);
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

uint64_t update_hash_from_move(const board_t &board, move_t move) {
  uint64_t hash = board.hash;
  const int records = get_move_pickups(move) + get_move_drops(move);
  for (int n = 0; n < records; n++) {
    const uint32_t record = get_move_record(move, n);
    hash ^= piece_key[get_record_piece(record)][get_record_side(record)][get_record_square(record)];
  }
  int16_t holdings[NUM_SIDES] = {board.holdings[WHITE], board.holdings[BLACK]};
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    hash ^= holding_key[get_record_side(gate)][get_record_piece(gate)];
    holdings[get_record_side(gate)] ^= int16_t(1 << get_record_piece(gate));
  }
  const bitboard_t lifted = pickup_squares(move);
  if (changes_rights(board, move, lifted))
    hash ^= rights_key(board, board.init, board.holdings) ^ rights_key(board, board.init & ~lifted, holdings);
  return hash ^ side_to_move_key;
}

void set_en_passant(board_t &board, int ep, int ep_capture) {
  if (board.ep_in_key) board.hash ^= en_passant_key[board.ep];
  board.ep = uint8_t(ep);
  board.ep_capture = uint8_t(ep_capture);
  board.ep_in_key = en_passant_capture_is_legal(board);
  if (board.ep_in_key) board.hash ^= en_passant_key[board.ep];
}

uint64_t compute_hash(const board_t &board) {
  uint64_t hash = board.side_to_move == BLACK ? side_to_move_key : 0;
  for (int side = WHITE; side <= BLACK; side++) {
    for (bitboard_t bb = board.bbc[side]; bb; bb &= bb - 1) {
      const int square = bitscan(bb);
      hash ^= piece_key[board.piece[square]][side][square];
    }
    for (uint16_t types = uint16_t(board.holdings[side]); types; types &= types - 1)
      hash ^= holding_key[side][bitscan16(types)];
  }
  hash ^= rights_key(board, board.init, board.holdings);
  if (en_passant_capture_is_legal(board)) hash ^= en_passant_key[board.ep];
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
