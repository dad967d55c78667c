// Printing sets of squares.

#include "board/bitboard.h"

std::string rank_text(uint8_t b) {
  std::string text;
  for (int bit = 0; bit < 8; bit++) text += (b >> bit) & 1 ? '1' : '.';
  return text;
}
