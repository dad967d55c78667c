// The front end: start-up, the command loop and its command table.

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "evaluate.h"
#include "movegen.h"
#include "tolvaren.h"

bool prompt = true;
bool may_ponder = false;

namespace {

// The formatting buffer lives in static storage, so start-up cannot fail for want of it.
char buf[OUTPUT_BUFFER_SIZE];

constexpr int DEFAULT_DEPTH = 60;
constexpr int MAX_PERFT_DEPTH = 64;

void vformat_to_stdout(const char *prefix, const char *fmt, va_list ap) {
  vsnprintf(buf, sizeof buf, fmt, ap);
  if (prefix) fputs(prefix, stdout);
  fputs(buf, stdout);
}

// Leading number of a command argument; false when there is none.
bool read_int(const char *text, long &value) {
  char *end = nullptr;
  value = strtol(text, &end, 10);
  return end != text;
}

const char *argument_at(const char *input, size_t position) {
  return strlen(input) >= position ? input + position : input + strlen(input);
}

// Game creation -------------------------------------------------------------------------

// Ends the current game and builds the next one; false (and no game) when it cannot be built.
bool replace_game(loop_state_t &state) {
  end_game(state.game);
  state.game = state.new_variant_game ? state.new_variant_game() : nullptr;
  if (!state.game) {
    log_xboard_output("telluser Could not initialise game!\n");
    return false;
  }
  set_transposition_table_size(state.game, state.hash_size);
  start_new_game(state.game);
  return true;
}

// Commands ------------------------------------------------------------------------------

void cmd_xboard(loop_state_t &, const char *) {
  prompt = false;
  log_xboard_output("\n");
}

void cmd_variants(loop_state_t &, const char *) {
  for (const char **name = standard_variants; *name; name++) printf("%s\n", *name);
}

void cmd_variant(loop_state_t &state, const char *input) {
  variant_constructor_t chosen = variant_by_name(input);
  if (chosen) state.new_variant_game = chosen;
  if (!replace_game(state)) return;
  if (state.game->xb_setup && state.game->start_fen)
    log_xboard_output("setup %s %s\n", state.game->xb_setup, state.game->start_fen);
}

void cmd_new(loop_state_t &state, const char *) {
  if (!replace_game(state)) return;
  state.in_play = true;
  state.my_colour = BLACK;
  state.depth = DEFAULT_DEPTH;
  state.nps = -1;
}

void cmd_force(loop_state_t &state, const char *) { state.in_play = false; }

void cmd_undo(loop_state_t &state, const char *) {
  if (state.game) takeback(state.game);
}

void cmd_remove(loop_state_t &state, const char *) {
  if (!state.game) return;
  takeback(state.game);
  takeback(state.game);
}

void cmd_setboard(loop_state_t &state, const char *input) {
  const char *text = strchr(input, ' ');
  if (!state.game && !replace_game(state)) return;
  if (!text) return;
  while (*text == ' ' || *text == '\t') text++;
  setup_fen_position(state.game, text);
}

void cmd_eval(loop_state_t &state, const char *) {
  if (!state.game) return;
  const board_t &board = state.game->board;
  printf("%d\n", static_evaluation(board, board.side_to_move, -16000, 16000));
}

void cmd_prompt_on(loop_state_t &, const char *) { prompt = true; }
void cmd_prompt_off(loop_state_t &, const char *) { prompt = false; }

void cmd_perft(loop_state_t &state, const char *input, bool divide) {
  if (!state.game) return;
  long depth = 0;
  if (!read_int(argument_at(input, divide ? 7 : 6), depth) || depth < 1 || depth > MAX_PERFT_DEPTH) {
    log_xboard_output("telluser usage: %s N, with N from 1 to %d\n", divide ? "divide" : "perft", MAX_PERFT_DEPTH);
    return;
  }
  game_t *game = state.game;
  const uint64_t start = get_timer();
  uint64_t nodes = 0;
  if (divide) {
    static movelist_t list;
    generate_moves(list, game->board, game->board.side_to_move);
    for (int n = 0; n < list.num_moves; n++) {
      const move_t move = list.move[n];
      playmove(game, move);
      if (move_is_legal_after(game, move)) {
        const uint64_t count = perft(game, int(depth) - 1);
        nodes += count;
        log_xboard_output("%s %llu\n", move_coordinates(move, nullptr), static_cast<unsigned long long>(count));
      }
      takeback(game);
    }
  } else {
    nodes = perft(game, int(depth));
  }
  const double seconds = double(get_timer() - start) / 1e6;
  log_xboard_output("perft %ld %llu time %.3f nps %.0f\n", depth, static_cast<unsigned long long>(nodes), seconds,
                    seconds > 0 ? double(nodes) / seconds : 0.0);
}

void cmd_perft_only(loop_state_t &state, const char *input) { cmd_perft(state, input, false); }
void cmd_divide(loop_state_t &state, const char *input) { cmd_perft(state, input, true); }

void cmd_board(loop_state_t &state, const char *) {
  if (state.game) print_bitboards(state.game->board);
}

void cmd_moves(loop_state_t &state, const char *) {
  if (state.game) {
    printf("%d moves\n", state.movelist.num_moves);
    for (int n = 0; n < state.movelist.num_moves; n++) printf("%s ", move_string(state.movelist.move[n], nullptr));
  }
  printf("\n");
}

// The command table ---------------------------------------------------------------------

enum match_kind { EQUALS, BEGINS_WITH, CONTAINS, FIRST_CHARACTER };

struct command_t {
  match_kind kind;
  const char *word;
  const char *alternative;  // a second word with the same test, or none
  void (*action)(loop_state_t &state, const char *input);  // none for "quit"
};

bool word_matches(match_kind kind, const char *word, const char *input) {
  if (!word) return false;
  switch (kind) {
    case EQUALS: return strcmp(input, word) == 0;
    case BEGINS_WITH: return strncmp(input, word, strlen(word)) == 0;
    case CONTAINS: return strstr(input, word) != nullptr;
    case FIRST_CHARACTER: return input[0] == word[0];
  }
  return false;
}

// Tried in order; the first row whose test matches runs. Order matters where one word
// contains another ("variants" before "variant").
const command_t command_table[] = {
    {EQUALS, "xboard", nullptr, cmd_xboard},
    {CONTAINS, "variants", nullptr, cmd_variants},
    {CONTAINS, "variant", nullptr, cmd_variant},
    {EQUALS, "new", nullptr, cmd_new},
    {CONTAINS, "force", nullptr, cmd_force},
    {CONTAINS, "undo", nullptr, cmd_undo},
    {CONTAINS, "remove", nullptr, cmd_remove},
    {CONTAINS, "setboard", nullptr, cmd_setboard},
    {CONTAINS, "eval", nullptr, cmd_eval},
    {BEGINS_WITH, "prompt on", nullptr, cmd_prompt_on},
    {BEGINS_WITH, "prompt off", nullptr, cmd_prompt_off},
    {BEGINS_WITH, "perft", nullptr, cmd_perft_only},
    {BEGINS_WITH, "divide", nullptr, cmd_divide},
    {EQUALS, "quit", nullptr, nullptr},
    {EQUALS, "board", nullptr, cmd_board},
    {EQUALS, "moves", nullptr, cmd_moves},
};

// What the loop does after every line once a game exists; the engine's turn,
// pondering and analysis hook in here.
void loop_tail(loop_state_t &state) {
  if (!state.game) return;
}

}  // namespace

// Output and input primitives -------------------------------------------------------------


void log_xboard_output(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vformat_to_stdout(nullptr, fmt, ap);
  va_end(ap);
}

void log_xboard_error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vformat_to_stdout("telluser ", fmt, ap);
  va_end(ap);
}

char *chomp(char *s) {
  char *newline = strchr(s, '\n');
  if (!newline) return s;
  *newline = '\0';
  while (newline > s && isspace(static_cast<unsigned char>(newline[-1]))) *--newline = '\0';
  return s;
}

// The loop ---------------------------------------------------------------------------------

void initialise_engine() {
  initialise_movement_tables(ORTHODOX_PAWN, HOPLITE_PAWN);
  load_square_names(8, 8);
  initialise_evaluation();
  initialise_hash_keys();
  playgame_init();
  set_default_output_function(nullptr);
  set_xboard_output_function(log_xboard_output);
  set_error_output_function(log_xboard_error);
}

void init_loop_state(loop_state_t &state) {
  state.game = nullptr;
  state.in_play = true;
  state.my_colour = BLACK;
  state.depth = DEFAULT_DEPTH;
  state.hash_size = DEFAULT_HASH_SIZE;
  state.nps = -1;
  state.time_per_move = 0;
  state.new_variant_game = create_standard_game;
  state.movelist.num_moves = state.movelist.cur_move = 0;
}

void rebuild_movelist(loop_state_t &state) {
  state.movelist.num_moves = state.movelist.cur_move = 0;
  if (state.game) generate_moves(state.movelist, state.game->board, state.game->board.side_to_move);
}

void write_prompt(const loop_state_t &state) {
  if (!state.game) {
    printf("#[-]>");
    return;
  }
  const game_t *game = state.game;
  printf("#%s[%s] %u%c%s%s>", state.in_play ? "" : "(", game->name ? game->name : "", game->moves_played,
         game->board.side_to_move == WHITE ? 'w' : 'b',
         player_in_check(game->board, game->board.side_to_move) ? "+" : "", state.in_play ? "" : ")");
}

bool dispatch_line(loop_state_t &state, char *input) {
  for (const command_t &command : command_table) {
    if (!word_matches(command.kind, command.word, input) && !word_matches(command.kind, command.alternative, input))
      continue;
    if (!command.action) return false;
    command.action(state, input);
    loop_tail(state);
    return true;
  }
  if (!state.game) {
    log_xboard_output("Illegal move: %s\n", input);
    return true;
  }
  if (*input && !input_move(state.game, input)) log_xboard_output("Illegal move: %s\n", input);
  loop_tail(state);
  return true;
}

int command_loop() {
  static char buffer[LINE_BUFFER_SIZE];
  static loop_state_t state;
  initialise_engine();
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stdin, nullptr, _IONBF, 0);
  printf("%s %s %s\nWelcome.\n", PROGRAM_NAME, BUILD_LABEL, ARCH_LABEL);
  init_loop_state(state);

  for (;;) {
    rebuild_movelist(state);
    buffer[0] = '\0';
    if (prompt) write_prompt(state);
    if (!fgets(buffer, sizeof buffer, stdin)) break;
    chomp(buffer);
    char *input = buffer;
    while (isspace(static_cast<unsigned char>(*input))) input++;
    if (!dispatch_line(state, input)) break;
  }
  end_game(state.game);
  state.game = nullptr;
  return 0;
}
