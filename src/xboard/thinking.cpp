// Thinking output as the interface reads it: one line per iteration the search reports.

#include <cstdio>

#include "rules/move.h"
#include "search/search.h"
#include "xboard/xboard.h"

namespace {

// Scores as the interface reads them: centipawns, or 100000 + N for a mate in N moves
// and -100000 - N when mated in N.
constexpr int XBOARD_MATE = 100000;
int xboard_score(int score) {
  if (!is_mate_score(score)) return score;
  return score > 0 ? XBOARD_MATE + mate_in_moves(score) : -XBOARD_MATE + mate_in_moves(score);
}

}  // namespace

std::string thinking_line(const game_t *game, const iteration_t &iteration) {
  const rules_t &rules = *game->board.rules;
  char text[128];
  snprintf(text, sizeof text, "% 3d % 4d %5llu %9llu ", iteration.depth, xboard_score(iteration.score),
           static_cast<unsigned long long>(iteration.microseconds / 10000),
           static_cast<unsigned long long>(iteration.nodes));
  std::string line = text;
  if (iteration.single_reply) return line + move_string(rules, iteration.pv.empty() ? 0 : iteration.pv[0]) + "\n";
  // The line of moves with move numbers, from the root's move on; Black's first move
  // is numbered as in PGN, "1... e5".
  line += "   ";
  const int black_first = game->board.side_to_move == BLACK ? 1 : 0;
  for (int n = 0; n < int(iteration.pv.size()); n++) {
    if (n == 0 && black_first) {
      snprintf(text, sizeof text, "%d... ", int(game->moves_played / 2 + 1));
      line += text;
    } else if ((black_first + n) % 2 == 0) {
      snprintf(text, sizeof text, "%d. ", int((black_first + game->moves_played + n) / 2 + 1));
      line += text;
    }
    snprintf(text, sizeof text, "%-5s ", short_move_string(rules, iteration.pv[size_t(n)]).c_str());
    line += text;
  }
  return line + "\n";
}
