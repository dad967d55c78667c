// Evaluation speed: every position up to two plies from the positions of the perft
// data, evaluated repeatedly; prints evaluations per second for each game.
//   bench_eval [perft data directory]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "interface/interface.h"
#include "rules/fen.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "rules/rules.h"
#include "search/search.h"

namespace {

constexpr int ROUNDS = 20;

void collect(game_t *game, int depth, std::vector<board_t> &boards) {
  boards.push_back(game->board);
  if (depth == 0) return;
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++) {
    playmove(game, list.move[n]);
    if (move_is_legal_after(game, list.move[n])) collect(game, depth - 1, boards);
    takeback(game);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const std::string dir = argc > 1 ? argv[1] : "tests/data/perft";
  initialise_engine();
  long long total_evaluations = 0;
  double total_seconds = 0;
  long long checksum = 0;
  printf("%-10s %10s %14s %10s %14s\n", "game", "positions", "evaluations", "seconds", "evals/s");
  for (const variant_t &variant : VARIANTS) {
    // The position files name orthodox chess by its own name.
    const std::string file = variant.kind == STANDARD_GAME ? "orthodox" : variant.xboard_name;
    game_t *game = create_variant_game(rules_of(variant.kind));
    set_transposition_table_size(game, 1);
    start_new_game(game);
    std::vector<board_t> boards;
    std::ifstream in(dir + "/" + file + ".epd");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      setup_fen_position(game, line.substr(0, line.find(';')).c_str());
      collect(game, 2, boards);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < ROUNDS; round++)
      for (const board_t &board : boards) checksum += static_evaluation(board, board.side_to_move, -16000, 16000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long long evaluations = (long long)boards.size() * ROUNDS;
    printf("%-10s %10zu %14lld %10.3f %14.0f\n", file.c_str(), boards.size(), evaluations, seconds,
           evaluations / seconds);
    total_evaluations += evaluations;
    total_seconds += seconds;
    end_game(game);
  }
  printf("%-10s %10s %14lld %10.3f %14.0f\n", "all", "", total_evaluations, total_seconds,
         total_evaluations / total_seconds);
  printf("checksum %lld\n", checksum);
  return 0;
}
