// The piece tables with their defaults; variant constructors replace them.

#include "pieces.h"

#include <cstring>

char white_piece_string[14] = "PNBRQKHLCGWKM";
char black_piece_string[14] = "pnbrqkhlcgwkm";
char piece_symbol_string[14] = " NBRQK LCGWKM";
const char *piece_name[NUM_PIECE_TYPES] = {"Pawn",       "Knight",  "Bishop",  "Rook",    "Queen", "King", "Hoplite",
                                           "Lieutenant", "Captain", "General", "Warlord", "King",  "R+N"};
uint16_t promotion_options[NUM_SIDES] = {0x1e, 0xf80};
uint16_t hand_options = 0;

int piece_type_of_letter(const char *piece_string, char letter) {
  if (letter == ' ' || letter == '\0') return -1;
  const char *p = strchr(piece_string, letter);
  return p ? int(p - piece_string) : -1;
}
