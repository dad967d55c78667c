// Thinking outside the engine's own turn: pondering on the expected reply, and analysis
// of the current position until the interface says otherwise.

#include "misc/input.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "search/search.h"

bool interrupt_ponder(game_t *) { return input_line_waiting(); }

void computer_ponder(game_t *game) {
  const move_t ponder_move = game->ponder_move;
  if (!move_is_legal_here(game, ponder_move)) {
    game->ponder_move = 0;
    return;
  }
  const uint32_t max_nodes = game->limits.max_nodes;
  game->limits.max_nodes = 0;
  game->limits.pondering = true;
  playmove(game, ponder_move);
  const auto keyboard = game->check_keyboard;
  const clock_kind_t clock = game->limits.clock;
  game->check_keyboard = interrupt_ponder;
  set_ponder_timer(game);

  computer_play(game, MAX_ITERATIONS);

  game->check_keyboard = keyboard;
  game->limits.clock = clock;
  takeback(game);
  game->limits.pondering = false;
  game->ponder_move = ponder_move;
  game->limits.max_nodes = max_nodes;
  // A search that ended by itself leaves nothing more to ponder on.
  if (!input_line_waiting()) game->ponder_move = 0;
}

void computer_analyse(game_t *game) {
  const uint32_t max_nodes = game->limits.max_nodes;
  const auto keyboard = game->check_keyboard;
  const clock_kind_t clock = game->limits.clock;
  game->limits.pondering = true;
  game->limits.max_nodes = 0;
  set_ponder_timer(game);
  // Lines for the command loop end the analysis here; the loop comes back to it.
  while (game->limits.analysing && !input_ended() && !lines_put_aside()) {
    // A search that ended by itself (a mate, a single move, no move, the last depth) has
    // said all it can: it waits for input rather than say it again.
    if (!game->search.pause_analysis) {
      computer_play(game, MAX_ITERATIONS);
      // Ended by itself: a line that came meanwhile is answered while it waits.
      if (!lines_put_aside()) game->search.pause_analysis = true;
    }
    if (game->search.pause_analysis) wait_for_input_line();
    if (game->check_keyboard && game->check_keyboard(game)) game->search.pause_analysis = false;
  }
  game->check_keyboard = keyboard;
  game->limits.clock = clock;
  game->limits.pondering = false;
  game->ponder_move = 0;
  game->limits.max_nodes = max_nodes;
}
