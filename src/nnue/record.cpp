// Training records: writing a position into one and reading its inputs back.

#include "nnue/record.h"

#include <cstring>

#include "board/bits.h"
#include "nnue/features.h"

// Packs a position into a fixed-size record, tests such a record, and lists its network inputs.
// Pieces are stored without their squares: entry n belongs to the n-th set bit of `occupied`,
// counted from the lowest, so writer and reader must walk the bits alike. The record is cleared
// first, so no byte is left undefined, and a score for Black to move is negated to White's side:
// +30 becomes -30.
training_record_t make_training_record(const board_t &board, int score, record_result_t result, int ply) {
  training_record_t record;
  memset(&record, 0, sizeof record);
  memset(record.pieces, 0xff, sizeof record.pieces);
  record.occupied = board.occ;
  int n = 0;
  for (bitboard_t bb = board.occ; bb && n < 36; bb &= bb - 1, n++) {
    const int square = bitscan(bb);
    const int side = (board.bbc[BLACK] >> square) & 1;
    record.pieces[n] = uint8_t(board.piece[square] | side << 4);
  }
  record.unmoved = board.init;
  // Going through uint16_t keeps White's half from reaching into Black's bits.
  record.holdings = uint32_t(uint16_t(board.holdings[WHITE])) | uint32_t(uint16_t(board.holdings[BLACK])) << 16;
  record.score = int16_t(board.side_to_move == WHITE ? score : -score);
  record.result = result;
  record.side_to_move = uint8_t(board.side_to_move);
  record.game = uint8_t(game_kind_of(board.rules));
  record.ep = board.ep;
  record.fifty = uint8_t(board.fifty_counter);
  record.ply = uint8_t(ply < 255 ? ply : 255);
  return record;
}

bool training_record_is_sound(const training_record_t &record) {
  if (record.game >= NUM_GAMES || record.side_to_move > 1) return false;
  if (record.result < BLACK_WON || record.result > WHITE_WON) return false;
  // Must come before the loop, which indexes the 36 entries of `pieces` by this count.
  const int count = popcount(record.occupied);
  if (count > 36) return false;
  const feature_layout_t &layout = feature_layout(game_kinds(record.game));
  for (int n = 0; n < count; n++) {
    // The type is in the low four bits and the side above them: 0x13 is type 3 of side 1. Both are
    // tested before they index the slot table.
    const int type = record.pieces[n] & 15, side = record.pieces[n] >> 4;
    if (side > 1 || type >= NUM_PIECE_TYPES || layout.slot[WHITE][side][type] < 0) return false;
  }
  for (int side = WHITE; side <= BLACK; side++)
    for (int type = 0; type < NUM_PIECE_TYPES; type++)
      if (((record.holdings >> (16 * side + type)) & 1) && layout.hand[WHITE][side][type] < 0) return false;
  // Refuses bits 13 to 15 of either half.
  return (record.holdings & ~0x1fff1fffu) == 0;
}

int record_features(const training_record_t &record, sides viewer, uint16_t *features) {
  const feature_layout_t &layout = feature_layout(game_kinds(record.game));
  int count = 0, n = 0;
  for (bitboard_t bb = record.occupied; bb && n < 36; bb &= bb - 1, n++) {
    const int square = bitscan(bb);
    features[count++] = uint16_t(board_feature(layout, viewer, record.pieces[n] & 15, record.pieces[n] >> 4, square));
  }
  for (int side = WHITE; side <= BLACK; side++)
    for (uint16_t hand = uint16_t(record.holdings >> (16 * side)); hand; hand &= uint16_t(hand - 1))
      features[count++] = uint16_t(hand_feature(layout, viewer, bitscan16(hand), side));
  return count;
}
