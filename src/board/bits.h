#pragma once
// Bit operations on sets of squares and sets of piece types.

#include <bit>
#include <cstdint>

using bitboard_t = uint64_t;

// Index of the lowest member; never called with the empty set.
inline int bitscan(bitboard_t bb) { return std::countr_zero(bb); }
inline int bitscan16(uint16_t x) { return std::countr_zero(x); }
inline bool more_than_one_bit(bitboard_t bb) { return (bb & (bb - 1)) != 0; }
inline int popcount(bitboard_t bb) { return std::popcount(bb); }
