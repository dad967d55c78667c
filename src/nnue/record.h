#pragma once
// The training record: one position of a self-play game with its search score and the
// game's result, 64 bytes, little-endian, written as the generator finds them and read
// by the trainer.

#include <cstdint>

#include "board/board.h"
#include "rules/rules.h"

// Results, from White's side.
enum record_result_t : int8_t { BLACK_WON = 0, GAME_DRAWN = 1, WHITE_WON = 2 };

struct training_record_t {
  uint64_t occupied;     // the squares with a piece
  uint64_t unmoved;      // the board's unmoved pieces: castling and gating rights
  uint8_t pieces[36];    // type | side << 4 of each piece, in the order of its square (a1 first); 0xff after the last
  uint32_t holdings;     // bit t: a piece of type t in White's hand; bit 16 + t: in Black's
  int16_t score;         // the search's score, centipawns, from White's side
  int8_t result;         // record_result_t
  uint8_t side_to_move;  // 0 White, 1 Black
  uint8_t game;          // game_kinds
  uint8_t ep;            // where a pawn capturing en passant lands; 0 for none
  uint8_t fifty;         // plies since a capture or a pawn move
  uint8_t ply;           // plies since the game's start, 255 for any later
};
static_assert(sizeof(training_record_t) == 64);

// The record of a position; `score` from the side to move's side, as the search gives it.
training_record_t make_training_record(const board_t &board, int score, record_result_t result, int ply);
// Whether a record's fields could come from make_training_record: a known game, at most
// 36 pieces (in Seirawan chess each side may gate two into a full army), each of its game's types, a side to move, a
// result.
bool training_record_is_sound(const training_record_t &record);
// The inputs on in the record's position from `viewer`'s side; returns how many.
int record_features(const training_record_t &record, sides viewer, uint16_t *features);
