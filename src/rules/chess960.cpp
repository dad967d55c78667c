// Chess960's start positions from their numbers: the number picks, in turn, the light
// bishop's file, the dark bishop's, the queen's empty square and the knights' pair of
// empty squares; the rooks and king fill the three left, king in the middle.

#include "rules/chess960.h"

#include <cctype>

namespace {

// The ten ways to put two knights on five empty squares, in the numbering's order.
constexpr int KNIGHT_PAIRS[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts `piece` on the `index`-th empty file of the rank.
void put_on_empty(std::string &rank, int index, char piece) {
  for (char &square : rank)
    if (square == ' ' && index-- == 0) {
      square = piece;
      return;
    }
}

}  // namespace

std::string chess960_back_rank(int n) {
  if (n < 0 || n >= CHESS960_POSITIONS) return "";
  std::string rank(8, ' ');
  rank[size_t(2 * (n % 4) + 1)] = 'B';
  n /= 4;
  rank[size_t(2 * (n % 4))] = 'B';
  n /= 4;
  put_on_empty(rank, n % 6, 'Q');
  n /= 6;
  // The second knight first: putting the first would shift the empty squares' indices.
  put_on_empty(rank, KNIGHT_PAIRS[n][1], 'N');
  put_on_empty(rank, KNIGHT_PAIRS[n][0], 'N');
  put_on_empty(rank, 0, 'R');
  put_on_empty(rank, 0, 'K');
  put_on_empty(rank, 0, 'R');
  return rank;
}

std::string chess960_start(int n) {
  const std::string white = chess960_back_rank(n);
  if (white.empty()) return "";
  std::string black = white;
  for (char &c : black) c = char(tolower(static_cast<unsigned char>(c)));
  return black + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}
