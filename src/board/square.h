#pragma once
// Square numbering: square = 8 * rank + file, a1 = 0, h1 = 7, a8 = 56, h8 = 63.

inline constexpr int get_file(int square) { return square & 7; }
inline constexpr int get_rank(int square) { return square >> 3; }
inline constexpr int pack_rank_file(int rank, int file) { return 8 * rank + file; }
inline constexpr int get_a1h8_diagonal(int square) { return 7 + get_rank(square) - get_file(square); }
inline constexpr int get_a8h1_diagonal(int square) { return get_file(square) + get_rank(square); }

// Square texts ---------------------------------------------------------------------------
// "a1" to "h8", indexed by square.
inline constexpr const char *square_names[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8"};
// The square a file letter and a rank digit name ("e4"), or -1 when the text names no
// square of the board: "i1" must not turn into a2.
int read_square(const char *text);
