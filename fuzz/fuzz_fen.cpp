// Fuzz target: the FEN reader, then move generation, perft 2 and a tiny search.
//
// Input: the first byte chooses the game (its value modulo 4: normal, spartan,
// seirawan, berolina), the rest is the position text.
//
// Checks, for whatever the reader made of the text:
// - the position is consistent (board_is_ok, key from pieces and side, check flag,
//   unmoved marks on occupied back-rank squares, en-passant squares, counters);
// - every generated move is well formed, and playing and taking it back restores the
//   position, its key and the repetition count;
// - perft and a tiny search run to the end on any position, and leave it as it was.
// The reader accepts positions without kings, with extra kings, or where the side that
// has just moved is in check; the checks below hold for legal positions only (see
// position_is_legal):
// - the moves the engine deems legal (all evasions when in check, otherwise those that
//   pass move_is_legal_after) are exactly the moves of the full generator that leave
//   the mover out of check on a copy of the board, no more, no fewer, no duplicates;
// - castling never starts from, crosses or ends on an attacked square;
// - perft(1) and perft(2) equal counts made by that independent test without shortcuts;
// - the quiescence moves are generated moves; the evaluation stays within EVAL_LIMIT;
// - a search of a few dozen nodes plays a legal move and leaves a consistent game.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "eval/eval.h"
#include "fuzz_support.h"
#include "rules/fen.h"
#include "rules/perft.h"
#include "rules/playmove.h"
#include "search/search.h"

namespace {

constexpr size_t MAX_TEXT = 2048;
constexpr uint32_t SEARCH_NODES = 48;
constexpr size_t PERFT2_LIMIT = 160;  // legal moves beyond which perft 2 is left out (time)

// Any position: every move well formed, played and taken back cleanly; perft runs.
void check_generation_weakly(game_t *game) {
  static movelist_t generated;
  board_t &board = game->board;
  generate_moves(generated, board, board.side_to_move);
  for (int n = 0; n < generated.num_moves; n++) {
    const move_t move = generated.move[n];
    FUZZ_CHECK(move_is_well_formed(board, move), "generated move %s is malformed", text_of(*board.rules, move));
    check_play_and_takeback(game, move, false);
    if (is_capture_move(move)) (void)static_exchange_evaluation(board, move);
  }
  const board_t before = board;
  if (generated.num_moves <= int(PERFT2_LIMIT)) (void)perft(game, 2);
  FUZZ_CHECK(same_position(before, game->board) && game->moves_played == 0, "perft changed the position");
}

void check_generation(game_t *game) {
  static movelist_t generated, all, quiet;
  board_t &board = game->board;
  generate_moves(generated, board, board.side_to_move);

  std::vector<move_t> engine_legal;
  for (int n = 0; n < generated.num_moves; n++) {
    const move_t move = generated.move[n];
    FUZZ_CHECK(move_is_well_formed(board, move), "generated move %s is malformed", text_of(*board.rules, move));
    check_play_and_takeback(game, move);
    if (board.in_check) {
      engine_legal.push_back(move);
    } else {
      playmove(game, move);
      const bool legal = move_is_legal_after(game, move);
      takeback(game);
      if (legal) engine_legal.push_back(move);
    }
    if (is_castle_move(move))
      FUZZ_CHECK(castling_path_safe(board, move), "castling %s through an attacked square",
                 text_of(*board.rules, move));
    if (is_capture_move(move)) (void)static_exchange_evaluation(board, move);
  }

  generate_all_moves(all, board);
  std::vector<move_t> full(all.move, all.move + all.num_moves), oracle;
  std::sort(full.begin(), full.end());
  FUZZ_CHECK(std::adjacent_find(full.begin(), full.end()) == full.end(), "the generator lists %s twice",
             text_of(*board.rules, *std::adjacent_find(full.begin(), full.end())));
  for (move_t move : full)
    if (oracle_legal(board, move)) oracle.push_back(move);
  std::sort(engine_legal.begin(), engine_legal.end());
  if (engine_legal != oracle) {
    std::vector<move_t> extra, missing;
    std::set_difference(engine_legal.begin(), engine_legal.end(), oracle.begin(), oracle.end(),
                        std::back_inserter(extra));
    std::set_difference(oracle.begin(), oracle.end(), engine_legal.begin(), engine_legal.end(),
                        std::back_inserter(missing));
    fuzz_fail("%s: %zu moves deemed legal, %zu are; first wrongly legal: %s; first missing: %s",
              board.in_check ? "in check" : "not in check", engine_legal.size(), oracle.size(),
              extra.empty() ? "none" : text_of(*board.rules, extra[0]),
              missing.empty() ? "none" : text_of(*board.rules, missing[0]));
  }

  if (!board.in_check) {
    generate_quiescence_moves(quiet, board, board.side_to_move);
    for (int n = 0; n < quiet.num_moves; n++)
      FUZZ_CHECK(std::binary_search(full.begin(), full.end(), quiet.move[n]),
                 "quiescence move %s is not a generated move", text_of(*board.rules, quiet.move[n]));
  }

  const uint64_t one = perft(game, 1);
  FUZZ_CHECK(one == oracle.size(), "perft 1 is %llu, legal moves %zu", static_cast<unsigned long long>(one),
             oracle.size());
  if (oracle.size() <= PERFT2_LIMIT) {
    const uint64_t two = perft(game, 2), expected = oracle_perft(game, 2);
    FUZZ_CHECK(two == expected, "perft 2 is %llu, counted %llu", static_cast<unsigned long long>(two),
               static_cast<unsigned long long>(expected));
    // Per move: perft 2 is the sum of perft 1 after each legal move.
    uint64_t sum = 0;
    for (move_t move : oracle) {
      playmove(game, move);
      sum += perft(game, 1);
      takeback(game);
    }
    FUZZ_CHECK(sum == two, "perft 2 is %llu, the moves' perft 1 add up to %llu", static_cast<unsigned long long>(two),
               static_cast<unsigned long long>(sum));
  }
}

void check_search(game_t *game, bool legal_position) {
  const board_t before = game->board;
  std::vector<move_t> legal;
  legal_moves(legal, before);
  game->limits.max_nodes = SEARCH_NODES;
  const search_result_t result = computer_play(game, 4);
  FUZZ_CHECK(game->moves_played == 0, "the search left %u moves played", game->moves_played);
  FUZZ_CHECK(same_position(before, game->board), "the search changed the position");
  if (!result.searched) return;
  const move_t chosen = result.best;
  playmove(game, chosen);
  if (legal_position)
    FUZZ_CHECK(std::find(legal.begin(), legal.end(), chosen) != legal.end(), "the search played %s, not a legal move",
               text_of(*game->board.rules, chosen));
  check_position(game, "after the search", legal_position);
  check_history(game, "after the search");
  takeback(game);
  FUZZ_CHECK(same_position(before, game->board), "taking back the search's move does not restore the position");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  if (size < 1) return 0;
  const fuzz_variant variant = fuzz_variant(data[0] % FUZZ_VARIANTS);
  const size_t length = std::min(size - 1, MAX_TEXT);
  char text[MAX_TEXT + 1];
  memcpy(text, data + 1, length);
  text[length] = '\0';

  game_t *game = fuzz_new_game(variant);
  setup_fen_position(game, text);
  FUZZ_CHECK(game->moves_played == 0, "set-up leaves %u moves played", game->moves_played);
  FUZZ_CHECK(game->board.hash == compute_hash(game->board), "set-up key differs from pieces and side");
  check_position(game, "after set-up");
  check_history(game, "after set-up");
  const bool legal_position = position_is_legal(game->board);

  const int eval = static_evaluation(game->board, game->board.side_to_move, -MATE_SCORE, MATE_SCORE);
  FUZZ_CHECK(eval >= -EVAL_LIMIT && eval <= EVAL_LIMIT, "evaluation %d beyond the limit", eval);

  if (legal_position)
    check_generation(game);
  else
    check_generation_weakly(game);
  check_search(game, legal_position);
  end_game(game);
  return 0;
}
