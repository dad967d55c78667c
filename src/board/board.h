#pragma once
// One position: the pieces as bitboards and as a square array, the side to move,
// the en-passant squares, the fifty-move counter, the check flag, the hands and the key.

#include <cstdint>
#include <string>

#include "board/bitboard.h"
#include "board/move.h"
#include "board/pieces.h"

struct rules_t;

// Plies without a capture or a pawn move after which the game is drawn.
inline constexpr int FIFTY_MOVE_LIMIT = 100;

// Castling: the unmoved king and rook it needs and the king's destination, on White's
// back rank; Black's lie BLACK_RANK_SHIFT squares up.
inline constexpr bitboard_t SHORT_CASTLE_MARKS = 0x90ULL;  // e1, h1
inline constexpr bitboard_t LONG_CASTLE_MARKS = 0x11ULL;   // a1, e1
inline constexpr int SHORT_CASTLE_KING_DEST = 6;           // g1
inline constexpr int LONG_CASTLE_KING_DEST = 2;            // c1
inline constexpr int BLACK_RANK_SHIFT = 56;

struct board_t {
  const rules_t *rules;             // the rules of the game the position belongs to
  bitboard_t bbp[NUM_PIECE_TYPES];  // squares of each piece type, either side
  bitboard_t bbc[NUM_SIDES];        // squares of each side
  bitboard_t occ;                   // all occupied squares
  bitboard_t init;                  // pieces that have not moved: castling and gating rights
  uint8_t piece[64];                // type on each occupied square; stale elsewhere
  uint64_t hash;                    // position key
  sides side_to_move;
  uint8_t ep;          // where a pawn capturing en passant lands; 0 for none
  uint8_t ep_capture;  // the pawn that may be taken en passant
  bool ep_in_key;      // the key holds the en-passant square: a capture onto it is legal
  int8_t fifty_counter;
  bool in_check;
  int16_t holdings[NUM_SIDES];  // bit t: a piece of type t in hand
};

// Piece sets, either side ------------------------------------------------------------
inline bitboard_t all_pawns(const board_t &board) { return board.bbp[PAWN] | board.bbp[HOPLITE]; }
inline bitboard_t all_kings(const board_t &board) { return board.bbp[KING] | board.bbp[SKING]; }

// Kings with at most one knight, bishop or lieutenant between them, and nothing in hand,
// cannot mate.
inline bool insufficient_material(const board_t &board) {
  if (board.holdings[WHITE] || board.holdings[BLACK]) return false;
  if (!more_than_one_bit(board.bbc[WHITE]) && !more_than_one_bit(board.bbc[BLACK])) return true;
  const bitboard_t minors = board.bbp[KNIGHT] | board.bbp[BISHOP] | board.bbp[LIEUTENANT];
  return minors && !more_than_one_bit(minors) && (minors | all_kings(board)) == board.occ;
}
// The squares of the piece types in the bit set `types`.
inline bitboard_t pieces_of_types(const board_t &board, uint16_t types) {
  bitboard_t bb = 0;
  for (; types; types &= types - 1) bb |= board.bbp[bitscan16(types)];
  return bb;
}

// Setting up -------------------------------------------------------------------------
// Empties the board; it keeps the rules it has.
void clear_board(board_t &board);
void place_piece(board_t &board, sides side, int type, int square);

// Making moves -----------------------------------------------------------------------
// Moves the pieces, marks the lifted ones moved and flips the side to move, the key in
// step; the en-passant squares are the game record's (playmove).
void makemove(board_t &board, move_t move);
// Undoes makemove; `init` is the board's unmoved pieces before the move.
void unmakemove(board_t &board, move_t move, bitboard_t init);
void makemove_see(board_t &board, move_t move);
// The key makemove gives the board after `move`, found without making it.
uint64_t update_hash_from_move(const board_t &board, move_t move);
// Sets the en-passant squares (0 and 0 for none) and the key's share of them.
void set_en_passant(board_t &board, int ep, int ep_capture);

// Checking and debugging -------------------------------------------------------------
// The position's key from scratch: the pieces, the side to move, the hands, the
// castlings and gatings the unmoved pieces still allow, and the en-passant square
// where a capture onto it is legal.
uint64_t compute_hash(const board_t &board);
bool board_is_ok(const board_t &board);
// The board's bitboards as text, for debugging.
std::string bitboards_text(const board_t &board);
