#pragma once
// The 960 start positions of Chess960, by their standard numbers.

#include <string>

inline constexpr int CHESS960_POSITIONS = 960;
// The orthodox start position's number.
inline constexpr int CHESS960_ORTHODOX_START = 518;

// White's back rank of start position `n` (0 to 959) as eight letters from a1 to h1
// ("RNBQKBNR" for 518), or an empty text for a number out of range.
std::string chess960_back_rank(int n);
// The FEN of start position `n`, castling written KQkq, or an empty text out of range.
std::string chess960_start(int n);
