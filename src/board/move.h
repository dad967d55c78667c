#pragma once
// The move word.
//
// A move is a list of pickups (pieces lifted from squares) followed by a list of
// drops (pieces put on squares), packed into 64 bits:
//
//   bits  0-1   number of pickups (0 to 2)
//   bits  2-3   number of drops (0 to 3)
//   bit   4     gate flag: the last drop is a piece brought from the mover's hand
//   bits  5-59  up to five 11-bit records, pickups first, then drops;
//               record k occupies bits 5 + 11k to 15 + 11k
//   bit   61    irreversible: the move resets the fifty-move counter
//   bit   63    double step: a pawn's two-square move (sets the en-passant squares)
//   bits 60, 62 always 0
//
// A record holds the piece type in bits 0-3, the side in bit 4 and the square in
// bits 5-10. The mover is always pickup 0; of a castling the king is pickup 0 and
// drop 0. The word 0 is "no move" and the null move.

#include <cstdint>

using move_t = uint64_t;

inline constexpr move_t MOVE_GATE_FLAG = 1ULL << 4;
inline constexpr move_t MOVE_IRREVERSIBLE = 1ULL << 61;
inline constexpr move_t MOVE_DOUBLE_STEP = 1ULL << 63;
inline constexpr int RECORD_BITS = 11;
inline constexpr int RECORD_SHIFT = 5;

// Records -------------------------------------------------------------------------

inline constexpr uint32_t make_record(int piece, int side, int square) {
  return uint32_t(piece) | uint32_t(side) << 4 | uint32_t(square) << 5;
}
inline constexpr int get_record_piece(uint32_t record) { return record & 15; }
inline constexpr int get_record_side(uint32_t record) { return (record >> 4) & 1; }
inline constexpr int get_record_square(uint32_t record) { return (record >> 5) & 63; }

inline constexpr uint32_t get_move_record(move_t move, int k) {
  return uint32_t(move >> (RECORD_SHIFT + RECORD_BITS * k)) & 0x7ff;
}

// Fields --------------------------------------------------------------------------

inline constexpr int get_move_pickups(move_t move) { return int(move & 3); }
inline constexpr int get_move_drops(move_t move) { return int((move >> 2) & 3); }
inline constexpr bool is_gate_move(move_t move) { return (move & MOVE_GATE_FLAG) != 0; }
inline constexpr uint32_t get_move_pickup(move_t move, int n) { return get_move_record(move, n); }
inline constexpr uint32_t get_move_drop(move_t move, int n) {
  return get_move_record(move, get_move_pickups(move) + n);
}
inline constexpr uint32_t get_move_last_drop(move_t move) { return get_move_drop(move, get_move_drops(move) - 1); }
inline constexpr int get_move_from(move_t move) { return get_record_square(get_move_pickup(move, 0)); }
inline constexpr int get_move_to(move_t move) { return get_record_square(get_move_drop(move, 0)); }
// A castling is long (O-O-O) when the king ends on the queen's side, on the c-file, wherever
// it started: in Chess960 a king on b1 castling long steps toward the h-file.
inline constexpr bool is_long_castling(move_t move) { return (get_move_to(move) & 7) < 4; }
inline constexpr int get_move_piece(move_t move) { return get_record_piece(get_move_pickup(move, 0)); }

// Predicates ----------------------------------------------------------------------

inline constexpr bool is_capture_move(move_t move) {
  return get_move_pickups(move) == 2 && get_move_drops(move) - int(is_gate_move(move)) == 1;
}
inline constexpr bool is_castle_move(move_t move) {
  return get_move_pickups(move) == 2 && get_move_drops(move) - int(is_gate_move(move)) == 2;
}
inline constexpr bool is_en_passant_move(move_t move) {
  return is_capture_move(move) && get_record_square(get_move_pickup(move, 1)) != get_move_to(move);
}
inline constexpr bool is_drop_move(move_t move) { return get_move_pickups(move) == 0 && get_move_drops(move) == 1; }
inline constexpr bool is_double_pawn_move(move_t move) { return (move & MOVE_DOUBLE_STEP) != 0; }
inline constexpr bool is_promotion_move(move_t move) {
  if (get_move_drops(move) > 1 || get_move_pickups(move) == 0) return false;
  return get_record_piece(get_move_drop(move, 0)) != get_move_piece(move);
}
inline constexpr bool is_irreversible_move(move_t move) {
  return (move & MOVE_IRREVERSIBLE) || is_capture_move(move) || is_promotion_move(move);
}

// Building moves ------------------------------------------------------------------

// A move with the given pickups and drops, records in order.
inline constexpr move_t encode_move(int pickups, int drops, const uint32_t *records) {
  move_t move = move_t(pickups) | move_t(drops) << 2;
  for (int k = 0; k < pickups + drops; k++) move |= move_t(records[k]) << (RECORD_SHIFT + RECORD_BITS * k);
  return move;
}
inline constexpr move_t encode_normal_move(int piece, int side, int from, int to) {
  return 1 | 1 << 2 | move_t(make_record(piece, side, from)) << 5 | move_t(make_record(piece, side, to)) << 16;
}
inline constexpr move_t encode_capture_move(int piece, int side, int from, int victim, int to) {
  return 2 | 1 << 2 | move_t(make_record(piece, side, from)) << 5 | move_t(make_record(victim, side ^ 1, to)) << 16 |
         move_t(make_record(piece, side, to)) << 27;
}
inline constexpr move_t encode_promotion_move(int piece, int side, int from, int to, int new_piece) {
  return 1 | 1 << 2 | move_t(make_record(piece, side, from)) << 5 | move_t(make_record(new_piece, side, to)) << 16 |
         MOVE_IRREVERSIBLE;
}
inline constexpr move_t encode_capture_promotion_move(int piece, int side, int from, int victim, int to,
                                                      int new_piece) {
  return 2 | 1 << 2 | move_t(make_record(piece, side, from)) << 5 | move_t(make_record(victim, side ^ 1, to)) << 16 |
         move_t(make_record(new_piece, side, to)) << 27 | MOVE_IRREVERSIBLE;
}
inline constexpr move_t encode_en_passant_move(int piece, int side, int from, int victim, int victim_square, int to) {
  return 2 | 1 << 2 | move_t(make_record(piece, side, from)) << 5 |
         move_t(make_record(victim, side ^ 1, victim_square)) << 16 | move_t(make_record(piece, side, to)) << 27;
}
inline constexpr move_t encode_castle_move(int side, int king_from, int corner_piece, int corner_from, int king_to,
                                           int corner_to) {
  return 2 | 2 << 2 | move_t(make_record(5, side, king_from)) << 5 |
         move_t(make_record(corner_piece, side, corner_from)) << 16 | move_t(make_record(5, side, king_to)) << 27 |
         move_t(make_record(corner_piece, side, corner_to)) << 38 | MOVE_IRREVERSIBLE;
}
// A castling gated on the rook's corner is written from the corner to the king's home
// square: the two squares from the king's move, and back from them its destination.
inline constexpr int castling_corner(int king_from, int king_to) {
  return king_from < king_to ? king_to + 1 : king_to - 2;
}
inline constexpr int castling_king_home(int king_from, int king_to) {
  return king_from < king_to ? king_to - 2 : king_to + 2;
}
inline constexpr int castling_king_destination(int corner, int king_home) {
  return king_home > corner ? corner + 2 : corner - 1;
}
inline constexpr move_t encode_drop_move(int piece, int side, int square) {
  return 1 << 2 | move_t(make_record(piece, side, square)) << 5;
}
// The move extended by one more drop: a piece of the mover's hand entering `square`.
inline constexpr move_t add_gate_drop(move_t move, int piece, int side, int square) {
  int slot = get_move_pickups(move) + get_move_drops(move);
  return (move + (1 << 2)) | move_t(make_record(piece, side, square)) << (RECORD_SHIFT + RECORD_BITS * slot) |
         MOVE_GATE_FLAG | MOVE_IRREVERSIBLE;
}
