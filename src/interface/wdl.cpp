// The chances of a win, a draw and a loss that a score stands for, from a model fitted to
// the engine's own games (tools/wdl/fit-wdl.js; the fit and its data are in the README).

#include <algorithm>
#include <cmath>

#include "board/bits.h"
#include "interface/interface.h"
#include "search/search.h"

namespace {

// The score at which a win is as likely as not, and the spread of the curve around it,
// in centipawns, each linear in the material on the board: {constant, per piece}. Fitted
// to 104 games at full strength, 9,819 scored moves: 64 self-play games in the four games
// at 5 s + 0.05 s and 40 against Sjaak II at 10 s + 0.1 s. With the pieces off the board
// the curve is steeper, but a win wants a larger edge to be likelier than not.
constexpr double EVEN_SCORE[2] = {177.3, -5.91};
constexpr double SPREAD[2] = {48.9, 12.79};

}  // namespace

int material_count(const board_t &board) { return popcount(board.occ & ~all_pawns(board) & ~all_kings(board)); }

wdl_t win_draw_loss(int score, int material) {
  if (is_mate_score(score)) return score > 0 ? wdl_t{1000, 0, 0} : wdl_t{0, 0, 1000};
  const double even = std::max(1.0, EVEN_SCORE[0] + EVEN_SCORE[1] * material);
  const double spread = std::max(1.0, SPREAD[0] + SPREAD[1] * material);
  const auto chance = [&](double s) { return 1000.0 / (1.0 + std::exp((even - s) / spread)); };
  const int win = int(std::lround(chance(score))), loss = int(std::lround(chance(-score)));
  return {win, 1000 - win - loss, loss};
}
