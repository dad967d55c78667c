// The front end: start-up, the command loop, the engine's turn and its announcements.

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "eval/eval.h"
#include "hash/hashkey.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "xboard/xboard.h"

namespace {

// The game's end, once for each position it is reached in.
void announce_result(loop_state_t &state) {
  const game_t *game = state.game;
  if (state.result_shown && state.result_ply == game->moves_played && state.result_key == game->board.hash) return;
  state.result_shown = true;
  state.result_ply = game->moves_played;
  state.result_key = game->board.hash;
  if (game->search.win_or_loss)
    write_output("%s\n", game->board.side_to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}");
  else if (game->ply[game->moves_played].fifty_counter >= FIFTY_MOVE_LIMIT)
    write_output("1/2-1/2 {Draw by 50 move rule}\n");
  else if (count_repetition(game) > 2)
    write_output("1/2-1/2 {Draw by repetition rule}\n");
  else
    write_output("1/2-1/2 {Stalemate}\n");
}

// Whether the tail would ponder: play mode, the opponent to move, a move to ponder on.
// Only then does the loop go on without waiting for a line.
bool ponder_pending(const loop_state_t &state) {
  const game_t *game = state.game;
  return state.may_ponder && game && game->ponder_move && state.in_play && !state.paused && !state.editing &&
         game->board.side_to_move != state.my_colour;
}

void engine_turn(loop_state_t &state) {
  game_t *game = state.game;
  if (state.nps >= 0 && state.time_per_move == 0) {
    write_output("telluser Warning: specifying NPS without fixed time per move is not implemented\n");
    game->limits.max_nodes = uint32_t(state.nps);
  }
  game->limits.pondering = false;
  const search_result_t result = computer_play(game, state.depth);
  if (!result.searched) {
    if (!game->search.abandon_move) announce_result(state);
    return;
  }
  if (game->limits.analysing) return;  // an analysing game chooses but does not play
  playmove(game, result.best);
  game->ponder_move = result.ponder;
  write_output("move %s\n", move_announcement(*game->board.rules, result.best).c_str());
  if (game->limits.movestogo != 0 && --game->limits.movestogo == 0) game->limits.movestogo = game->limits.movestotc;
}

// What the loop does after every line once a game exists: the engine's turn in play
// mode, pondering on the opponent's time, analysis.
// Lines put aside while the engine thought are handled first, in order: until they are,
// the engine neither thinks nor ponders.
void loop_tail(loop_state_t &state) {
  game_t *game = state.game;
  if (!game || lines_put_aside() || state.paused || state.editing) return;
  if (state.in_play) {
    game->check_keyboard = [&state](game_t *searched) { return keyboard_input_on_move(state, searched); };
    if (game->board.side_to_move == state.my_colour)
      engine_turn(state);
    else if (state.may_ponder && game->ponder_move)
      computer_ponder(game);
  }
  // With every root move excluded there is nothing to analyse until the next line.
  if (game->limits.analysing && !lines_put_aside() && analysis_root_moves(state, game->limits.search_moves)) {
    game->check_keyboard = [&state](game_t *searched) { return keyboard_input_analyse(state, searched); };
    computer_analyse(game);
  }
  game->limits.search_moves.clear();
}

}  // namespace

// Output primitives ---------------------------------------------------------------------

char *chomp(char *s) {
  char *newline = strchr(s, '\n');
  if (!newline) return s;
  *newline = '\0';
  while (newline > s && isspace(static_cast<unsigned char>(newline[-1]))) *--newline = '\0';
  return s;
}

// The engine's move as the interface reads it: its coordinate text (e7e8q, g1f3h, gated
// castling e1g1h or h1e1h) with a trailing blank where no letter follows (e2e4 ), and
// castling without gating as O-O or O-O-O.
std::string move_announcement(const rules_t &rules, move_t move) {
  if ((is_castle_move(move) && !is_gate_move(move)) || is_drop_move(move)) return move_string(rules, move);
  std::string text = move_coordinates(rules, move);
  if (!is_promotion_move(move) && !is_gate_move(move)) text += ' ';
  return text;
}

// The loop ---------------------------------------------------------------------------------

void init_loop_state(loop_state_t &state) {
  state.game = nullptr;
  state.in_play = true;
  state.my_colour = BLACK;
  state.depth = DEFAULT_SEARCH_DEPTH;
  state.hash_size = DEFAULT_HASH_SIZE;
  state.nps = -1;
  state.time_per_move = 0;
  state.control = clock_setting_t{};
  state.control_set = false;
  state.variant = STANDARD_GAME;
  state.chess960 = false;
  state.movelist.num_moves = state.movelist.cur_move = 0;
  state.prompt = true;
  state.post = true;
  state.may_ponder = false;
  state.paused = false;
  state.result_shown = false;
  state.result_ply = 0;
  state.result_key = 0;
  state.editing = false;
  state.edit_colour = WHITE;
}

void rebuild_movelist(loop_state_t &state) {
  state.movelist.num_moves = state.movelist.cur_move = 0;
  if (state.game) generate_moves(state.movelist, state.game->board, state.game->board.side_to_move);
}

void write_prompt(const loop_state_t &state) {
  if (!state.game) {
    write_output("#[-]>");
    return;
  }
  const game_t *game = state.game;
  write_output("#%s[%s] %u%c%s%s>", state.in_play ? "" : "(", game->board.rules->name, game->moves_played,
               game->board.side_to_move == WHITE ? 'w' : 'b',
               player_in_check(game->board, game->board.side_to_move) ? "+" : "", state.in_play ? "" : ")");
}

bool dispatch_line(loop_state_t &state, const char *input) {
  if (state.editing && edit_position_line(state, input)) return true;
  const command_t *command = find_command(input);
  if (command && !command->action) return false;
  if (command)
    command->action(state, input);
  else
    answer_move_or_unknown(state, input);
  loop_tail(state);
  return true;
}

int command_loop() {
  loop_state_t state;
  init_loop_state(state);
  std::string line;
  for (bool first_line = true;; first_line = false) {
    rebuild_movelist(state);
    line.clear();
    if (state.prompt && !first_line) write_prompt(state);  // the greeting wrote the first
    // While a ponder move is known the loop only reads a line that is already there,
    // and otherwise goes on to ponder.
    const bool ponder_pass = ponder_pending(state) && !input_line_waiting();
    const line_status status = ponder_pass ? line_status::NONE : next_loop_line(line, true);
    if (status == line_status::END) break;
    if (status == line_status::TOO_LONG) {
      refuse_long_line(line.c_str());
      continue;
    }
    const char *input = line.c_str();
    while (isspace(static_cast<unsigned char>(*input))) input++;
    if (!dispatch_line(state, input)) break;
  }
  end_game(state.game);
  return 0;
}
