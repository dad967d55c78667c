// Move path counts against reference counts from an independent rules library, one
// position a line in tests/data/perft, every listed depth.

#include "rules/perft.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "support.h"

namespace {

struct perft_case_t {
  std::string fen;
  std::vector<std::pair<int, uint64_t>> counts;  // depth, expected count
};

std::vector<perft_case_t> read_cases(const std::string &file) {
  std::vector<perft_case_t> cases;
  std::ifstream in(std::string(TOLVAREN_TEST_DATA) + "/perft/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    perft_case_t c;
    std::stringstream fields(line);
    std::string field;
    std::getline(fields, c.fen, ';');
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2) c.counts.emplace_back(depth, count);
    }
    cases.push_back(c);
  }
  return cases;
}

// The per-move breakdown, printed when a count is wrong.
std::string divide(game_t *game, int depth) {
  std::string text;
  movelist_t list;
  generate_moves(list, game->board, game->board.side_to_move);
  for (int n = 0; n < list.num_moves; n++) {
    playmove(game, list.move[n]);
    if (move_is_legal_after(game, list.move[n]))
      text += std::string(move_coordinates(*game->board.rules, list.move[n])) + " " +
              std::to_string(perft(game, depth - 1)) + "\n";
    takeback(game);
  }
  return text;
}

struct perft_file_t {
  const char *file;
  variant game_variant;
};

class PerftReference : public ::testing::TestWithParam<perft_file_t> {};

TEST_P(PerftReference, EveryPositionAtEveryDepth) {
  const perft_file_t &param = GetParam();
  const std::vector<perft_case_t> cases = read_cases(param.file);
  ASSERT_FALSE(cases.empty()) << "no positions read from " << param.file;
  for (const perft_case_t &c : cases) {
    game_t *game = make_game(param.game_variant, c.fen.c_str());
    const uint64_t key = game->board.hash;
    for (const auto &[depth, expected] : c.counts) {
      const uint64_t got = perft(game, depth);
      EXPECT_EQ(got, expected) << c.fen << " at depth " << depth << "\n" << divide(game, depth);
      ASSERT_EQ(game->moves_played, 0u);
      ASSERT_EQ(game->board.hash, key);
    }
    end_game(game);
  }
}

INSTANTIATE_TEST_SUITE_P(AllGames, PerftReference,
                         ::testing::Values(perft_file_t{"orthodox.epd", variant::standard},
                                           perft_file_t{"spartan.epd", variant::spartan},
                                           perft_file_t{"seirawan.epd", variant::seirawan},
                                           perft_file_t{"berolina.epd", variant::berolina},
                                           perft_file_t{"chess960.epd", variant::chess960}),
                         [](const auto &param) {
                           std::string name = param.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
