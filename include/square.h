#pragma once
// Square numbering: square = 8 * rank + file, a1 = 0, h1 = 7, a8 = 56, h8 = 63.

inline constexpr int get_file(int square) { return square & 7; }
inline constexpr int get_rank(int square) { return square >> 3; }
inline constexpr int pack_rank_file(int rank, int file) { return 8 * rank + file; }
inline constexpr int get_a1h8_diagonal(int square) { return 7 + get_rank(square) - get_file(square); }
inline constexpr int get_a8h1_diagonal(int square) { return get_file(square) + get_rank(square); }

// Square texts ---------------------------------------------------------------------------
// "a1" to "h8", indexed by square; filled once at start-up.
extern char *square_names[64];
void load_square_names(int files, int ranks);
// The square a file letter and a rank digit name ("e4"), or -1 when the text names no
// square of the board: "i1" must not turn into a2.
int read_square(const char *text);
