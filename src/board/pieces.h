#pragma once
// Sides, piece types and the piece tables each variant installs.

#include <cstdint>

enum sides { NONE = -1, WHITE = 0, BLACK = 1, NUM_SIDES = 2 };

inline constexpr sides next_side[2] = {BLACK, WHITE};

// Piece types. Type 0 is White's pawn-like piece, type 6 Black's; 5 and 11 are royal.
enum piece_types {
  PAWN = 0,
  KNIGHT = 1,
  BISHOP = 2,
  ROOK = 3,
  QUEEN = 4,
  KING = 5,
  HOPLITE = 6,
  LIEUTENANT = 7,
  CAPTAIN = 8,
  GENERAL = 9,
  WARLORD = 10,
  SKING = 11,
  MARSHAL = 12,
  NUM_PIECE_TYPES = 13
};

// Sets of piece types, bit n for type n.
inline constexpr uint16_t ROOK_MOVERS = (1 << ROOK) | (1 << QUEEN) | (1 << GENERAL) | (1 << MARSHAL);
inline constexpr uint16_t BISHOP_MOVERS = (1 << BISHOP) | (1 << QUEEN) | (1 << WARLORD);
inline constexpr uint16_t KNIGHT_MOVERS = (1 << KNIGHT) | (1 << WARLORD) | (1 << MARSHAL);
inline constexpr uint16_t ROYAL_PIECES = (1 << KING) | (1 << SKING);
inline constexpr uint16_t PAWN_PIECES = (1 << PAWN) | (1 << HOPLITE);

inline constexpr bool is_royal_type(int type) { return (ROYAL_PIECES >> type) & 1; }
inline constexpr bool is_pawn_type(int type) { return (PAWN_PIECES >> type) & 1; }

// Type of a FEN letter for a side, or -1 when the side has no such letter.
int piece_type_of_letter(const char *piece_string, char letter);
