// Piece letters.

#include "board/pieces.h"

#include <cstring>

// A letter's position in the string is its piece type.
int piece_type_of_letter(const char *piece_string, char letter) {
  // strchr would match '\0' at the terminator and return the string's length.
  if (letter == ' ' || letter == '\0') return -1;
  const char *p = strchr(piece_string, letter);
  return p ? int(p - piece_string) : -1;
}
