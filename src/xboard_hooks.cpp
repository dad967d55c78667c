// Input while thinking: the keyboard hooks the search calls while the engine thinks on
// its own move or analyses, and the test that stops a ponder search.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "search.h"
#include "tolvaren.h"

bool input_closed = false;

namespace {

char ponder_input[LINE_BUFFER_SIZE];

// Reads one waiting line into ponder_input, stripped of its line end; false when no
// line waits or the input has ended.
bool read_waiting_line() {
  if (input_closed || !keyboard_input_waiting()) return false;
  if (!fgets(ponder_input, sizeof ponder_input, stdin)) {
    input_closed = true;
    return false;
  }
  chomp(ponder_input);
  pause_analysis = false;
  return true;
}

[[noreturn]] void quit_now(game_t *game) {
  end_game(game);
  exit(0);
}

// Holds the search until a line with "resume" arrives; the time paused is not charged.
// False when the input ends first.
bool pause_search(game_t *game) {
  const uint64_t paused = get_timer();
  char line[LINE_BUFFER_SIZE];
  for (;;) {
    if (!fgets(line, sizeof line, stdin)) {
      input_closed = true;
      return false;
    }
    if (strstr(line, "resume")) break;
  }
  game->start_time += get_timer() - paused;
  return true;
}

bool contains(const char *word) { return strstr(ponder_input, word) != nullptr; }

}  // namespace

bool interrupt_ponder(game_t *) { return keyboard_input_waiting(); }

// While the engine thinks on its own move. True: stop and play the best move now.
bool keyboard_input_on_move(game_t *game) {
  // With the input gone and no clock to end it, a search would never stop: stop it.
  if (!read_waiting_line()) return input_closed && !game->check_clock;
  if (strncmp(ponder_input, "result", 6) == 0) return false;  // its comment is free text
  if (contains("random"))
    sgenrand(uint32_t(time(nullptr)));
  else if (contains("easy"))
    may_ponder = false;
  else if (contains("hard"))
    may_ponder = true;
  else if (contains("nopost"))
    set_xboard_output_function(nullptr);
  else if (contains("post"))
    set_xboard_output_function(log_xboard_output);
  else if (ponder_input[0] == '?')
    return true;
  else if (contains("otim"))
    return false;
  else if (contains("ping"))
    log_xboard_output("pong %s\n", strlen(ponder_input) >= 5 ? ponder_input + 5 : "");
  else if (contains("result") || contains("time"))
    return false;
  else if (contains("pause"))
    return !pause_search(game);
  else if (strcmp(ponder_input, "quit") == 0)
    quit_now(game);
  return false;
}

// While the engine analyses. True: the position or the mode changed, start over.
bool keyboard_input_analyse(game_t *game) {
  if (!read_waiting_line()) return false;
  const char *line = ponder_input;
  if (contains("undo")) {
    takeback(game);
  } else if (contains("new")) {
    start_new_game(game);
    game->analysing = true;
  } else if (contains("exit")) {
    game->analysing = false;
  } else if (contains("setboard")) {
    const char *text = strchr(line, ' ');
    if (text) {
      while (*text == ' ' || *text == '\t') text++;
      setup_fen_position(game, text);
    }
  } else if (line[0] == '.' || contains("bk")) {
    return false;
  } else if (contains("hint")) {
    if (game->ponder_move) log_xboard_output("Hint: %s\n", move_string(game->ponder_move, nullptr));
    return false;
  } else if (strcmp(line, "quit") == 0) {
    quit_now(game);
  } else if (line[0] != '\0') {
    if (input_move(game, line)) return true;
    log_xboard_output("Illegal move: %s\n", line);
  }
  return true;
}
