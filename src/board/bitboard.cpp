// Printing sets of squares.

#include "bitboard.h"

#include <cstdio>

const char out_char[2] = {'.', '1'};

void print_uint8(uint8_t b) {
  for (int bit = 0; bit < 8; bit++) putchar(out_char[(b >> bit) & 1]);
}
