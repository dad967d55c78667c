// Input while thinking: the keyboard hooks the search calls while the engine thinks on
// its own move or analyses, and the test that stops a ponder search. No line is lost:
// what a hook does not handle itself it puts aside for the command loop.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/playmove.h"
#include "search/search.h"
#include "search/threads.h"
#include "xboard/xboard.h"

namespace {

const char *skip_blanks(const char *line) {
  while (*line == ' ' || *line == '\t') line++;
  return line;
}

enum class verdict { GO_ON, MOVE_NOW, STOP };

// One line that came while the engine thinks on its own move.
verdict on_move_line(loop_state_t &state, game_t *game, const char *line, line_status status, bool paused);

// Holds the search until "resume"; the time paused is not charged. Lines that come
// meanwhile are treated as while thinking.
verdict pause_search(loop_state_t &state, game_t *game) {
  const uint64_t paused = get_timer();
  hold_helpers(game, true);
  std::string input;
  verdict result = verdict::GO_ON;
  while (result == verdict::GO_ON) {
    const line_status status = read_input_line(input, true);
    if (status == line_status::END) {
      result = verdict::MOVE_NOW;
      break;
    }
    const char *line = skip_blanks(input.c_str());
    if (status == line_status::LINE && strcmp(line, "resume") == 0) break;
    result = on_move_line(state, game, line, status, true);
  }
  hold_helpers(game, false);
  if (result == verdict::GO_ON) game->limits.start_time += get_timer() - paused;
  return result;
}

verdict on_move_line(loop_state_t &state, game_t *game, const char *line, line_status status, bool paused) {
  const command_t *command = status == line_status::LINE ? find_command(line) : nullptr;
  switch (command ? command->while_thinking : KEPT) {
    case MOVE_NOW: return verdict::MOVE_NOW;
    case STOPS:
      put_aside_line(line, status);
      game->search.abandon_move = true;
      return verdict::STOP;
    case PAUSES: return paused ? verdict::GO_ON : pause_search(state, game);
    case AT_ONCE: command->action(state, line); return verdict::GO_ON;
    case KEPT: put_aside_line(line, status); return verdict::GO_ON;
  }
  return verdict::GO_ON;
}

}  // namespace

// While the engine thinks on its own move: every waiting line is read at once. True:
// stop the search (with the best move on "?", with none when the game was left).
bool keyboard_input_on_move(loop_state_t &state, game_t *game) {
  std::string input;
  while (new_input_line_waiting()) {
    const line_status status = read_input_line(input, false);
    // The end of input is "quit": the move found so far is played, and the loop ends.
    if (status == line_status::END) return true;
    if (status == line_status::NONE) break;
    if (on_move_line(state, game, skip_blanks(input.c_str()), status, false) != verdict::GO_ON) return true;
  }
  return false;
}

// While the engine analyses, from inside its search and between its searches: the waiting
// lines that leave the analysis as it is (".", "post", "time", an unknown word) are
// answered at once, and the analysis goes on undisturbed. The first line that changes the
// position or the mode, or that the command loop answers, is put aside for the loop, the
// lines after it wait behind it, and the answer is true: the running search must stop.
bool keyboard_input_analyse(loop_state_t &state, game_t *game) {
  std::string input;
  while (!lines_put_aside()) {
    const line_status status = read_input_line(input, false);
    if (status == line_status::NONE || status == line_status::END) return false;
    if (status == line_status::TOO_LONG) {
      refuse_long_line(input.c_str());
      continue;
    }
    const char *line = skip_blanks(input.c_str());
    const command_t *command = find_command(line);
    if (!command && !looks_like_move(line)) {
      answer_move_or_unknown(state, line);
      continue;
    }
    switch (command ? command->while_analysing : while_analysing_t::FOR_THE_LOOP) {
      case while_analysing_t::FOR_THE_LOOP: put_aside_line(line, status); break;
      case while_analysing_t::ANSWERED:
        command->action(state, line);
        set_ponder_timer(game);  // a clock command must not put a clock on the analysis
        break;
      case while_analysing_t::NOTHING: break;
    }
  }
  return true;
}
