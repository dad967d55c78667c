// The front end: start-up, the command loop and its command table.

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "evaluate.h"
#include "movegen.h"
#include "search.h"
#include "tolvaren.h"

bool prompt = true;
bool may_ponder = false;

namespace {

// The formatting buffer lives in static storage, so start-up cannot fail for want of it.
char buf[OUTPUT_BUFFER_SIZE];

constexpr int DEFAULT_DEPTH = 60;
constexpr int DEFAULT_BENCH_DEPTH = 7;
constexpr int MINIMUM_MOVE_TIME = 1;  // "st 0": move at once with what the quick scores found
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

// A decimal number (12, 0.5, 1e3); false when there is none.
bool read_decimal(const char *text, double &value) {
  char *end = nullptr;
  value = strtod(text, &end);
  return end != text && value == value;
}

// Milliseconds from a decimal number of seconds, within what an int holds.
int seconds_to_ms(double seconds) {
  const double ms = seconds * 1000.0;
  return ms >= 2e9 ? 2000000000 : ms <= 0 ? 0 : int(ms + 0.5);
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

void cmd_sd(loop_state_t &state, const char *input) {
  long depth = 0;
  if (sscanf(input, "sd %ld", &depth) == 1 && depth > 0) state.depth = int(std::min<long>(depth, MAX_ITERATIONS));
}

// The moves still to make until the time control, counted from the engine's moves so far.
void set_moves_to_go(game_t *game, sides engine) {
  if (game->movestotc == 0) return;
  const int m = int(game->moves_played);
  const int made = engine == BLACK ? m / 2 : m / 2 + m % 2;
  game->movestogo = game->movestotc - made % game->movestotc;
}

void cmd_go(loop_state_t &state, const char *) {
  if (!state.game) return;
  state.my_colour = state.game->board.side_to_move;
  state.in_play = true;
  set_moves_to_go(state.game, state.my_colour);
}

void cmd_st_inf(loop_state_t &state, const char *) {
  if (state.game) set_infinite_time(state.game);
}

// Fixed time per move in seconds, decimals allowed; "st 0" moves at once.
void cmd_st(loop_state_t &state, const char *input) {
  double seconds = 0;
  if (!state.game || !read_decimal(argument_at(input, 3), seconds) || seconds < 0) return;
  state.time_per_move = seconds_to_ms(seconds);
  set_time_per_move(state.game, std::max(state.time_per_move, MINIMUM_MOVE_TIME));
  if (state.nps > 0) state.game->max_nodes = uint32_t(uint64_t(state.nps) * uint64_t(state.time_per_move) / 1000);
}

void cmd_random(loop_state_t &, const char *) { sgenrand(uint32_t(time(nullptr))); }
void cmd_nopost(loop_state_t &, const char *) { set_xboard_output_function(nullptr); }
void cmd_post(loop_state_t &, const char *) { set_xboard_output_function(log_xboard_output); }

void cmd_hint(loop_state_t &state, const char *) {
  if (state.game && state.game->ponder_move) log_xboard_output("Hint: %s\n", move_string(state.game->ponder_move, nullptr));
}

void cmd_nothing(loop_state_t &, const char *) {}

// "time N": the engine's clock in centiseconds, less a safety margin.
void cmd_time(loop_state_t &state, const char *input) {
  double centiseconds = 0;
  if (!state.game || !read_decimal(argument_at(input, 5), centiseconds)) return;
  int milliseconds = seconds_to_ms(centiseconds / 100.0);
  if (milliseconds > 200) milliseconds -= 200;
  else if (milliseconds > 100) milliseconds -= 100;
  state.game->time_left[WHITE] = state.game->time_left[BLACK] = milliseconds;
  set_time_for_game(state.game);
}

void cmd_nps(loop_state_t &state, const char *input) {
  long nps = 0;
  if (!state.game || !read_int(argument_at(input, 4), nps)) return;
  state.nps = int(std::clamp<long>(nps, -1, 1000000000));
  state.game->max_nodes = 0;
  if (state.time_per_move > 0 && state.nps > 0)
    state.game->max_nodes = uint32_t(uint64_t(state.nps) * uint64_t(state.time_per_move) / 1000);
}

void cmd_maxnodes(loop_state_t &state, const char *input) {
  if (!state.game) return;
  const char *text = argument_at(input, 9);
  char *end = nullptr;
  const unsigned long long nodes = strtoull(text, &end, 10);
  if (end != text && *text != '-') state.game->max_nodes = uint32_t(std::min<unsigned long long>(nodes, UINT32_MAX));
  else if (end == text) state.game->max_nodes = 0;
}

// "level MPS BASE INC": BASE in minutes or minutes:seconds, INC in seconds; decimals allowed.
void cmd_level(loop_state_t &state, const char *input) {
  if (!state.game) return;
  const char *text = argument_at(input, 6);
  char *end = nullptr;
  const long moves = strtol(text, &end, 10);
  if (end == text || moves < 0) return;
  double minutes = 0, seconds = 0, increment = 0;
  text = end;
  if (!read_decimal(text, minutes) || minutes < 0) return;
  strtod(text, &end);
  text = end;
  if (*text == ':') {
    text++;
    if (!read_decimal(text, seconds) || seconds < 0) return;
    strtod(text, &end);
    text = end;
  }
  if (!read_decimal(text, increment) || increment < 0) return;

  game_t *game = state.game;
  set_time_per_move(game, 5000);
  game->movestotc = game->movestogo = 0;
  game->time_inc[WHITE] = game->time_inc[BLACK] = 0;
  int milliseconds = seconds_to_ms(minutes * 60 + seconds);
  const int increment_ms = seconds_to_ms(increment);
  if (milliseconds > 200 && increment_ms == 0) milliseconds -= 200;
  game->movestotc = game->movestogo = int(std::min<long>(moves, 100000));
  game->time_inc[WHITE] = game->time_inc[BLACK] = increment_ms;
  game->time_left[WHITE] = game->time_left[BLACK] = milliseconds;
  set_time_for_game(game);
}

void cmd_bench(loop_state_t &state, const char *input) {
  long depth = DEFAULT_BENCH_DEPTH;
  if (!read_int(argument_at(input, 6), depth) || depth < 1 || depth > MAX_ITERATIONS) depth = DEFAULT_BENCH_DEPTH;
  const bench_result_t result = run_bench(int(depth));
  // The bench builds games of every variant: put back the tables of the game in play.
  end_game(state.new_variant_game());
  const uint64_t nps = result.milliseconds ? result.nodes * 1000 / result.milliseconds : result.nodes;
  log_xboard_output("bench %llu nodes %llu ms %llu nps\n", static_cast<unsigned long long>(result.nodes),
                    static_cast<unsigned long long>(result.milliseconds), static_cast<unsigned long long>(nps));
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
    {CONTAINS, "accepted", nullptr, cmd_nothing},
    {CONTAINS, "rejected", nullptr, cmd_nothing},
    {CONTAINS, "option", nullptr, cmd_nothing},
    {CONTAINS, "variants", nullptr, cmd_variants},
    {CONTAINS, "variant", nullptr, cmd_variant},
    {EQUALS, "new", nullptr, cmd_new},
    {CONTAINS, "force", nullptr, cmd_force},
    {CONTAINS, "undo", nullptr, cmd_undo},
    {CONTAINS, "remove", nullptr, cmd_remove},
    {CONTAINS, "setboard", nullptr, cmd_setboard},
    {CONTAINS, "eval", nullptr, cmd_eval},
    {CONTAINS, "sd ", nullptr, cmd_sd},
    {CONTAINS, "go", nullptr, cmd_go},
    {CONTAINS, "st inf", nullptr, cmd_st_inf},
    {CONTAINS, "st ", nullptr, cmd_st},
    {CONTAINS, "computer", nullptr, cmd_nothing},
    {BEGINS_WITH, "prompt on", nullptr, cmd_prompt_on},
    {BEGINS_WITH, "prompt off", nullptr, cmd_prompt_off},
    {CONTAINS, "random", nullptr, cmd_random},
    {CONTAINS, "nopost", nullptr, cmd_nopost},
    {CONTAINS, "post", nullptr, cmd_post},
    {CONTAINS, "hint", nullptr, cmd_hint},
    {CONTAINS, "otim", nullptr, cmd_nothing},
    {CONTAINS, "result", nullptr, cmd_nothing},
    {CONTAINS, "time", nullptr, cmd_time},
    {CONTAINS, "nps", nullptr, cmd_nps},
    {CONTAINS, "maxnodes", nullptr, cmd_maxnodes},
    {CONTAINS, "level", nullptr, cmd_level},
    {BEGINS_WITH, "perft", nullptr, cmd_perft_only},
    {BEGINS_WITH, "divide", nullptr, cmd_divide},
    {BEGINS_WITH, "bench", nullptr, cmd_bench},
    {EQUALS, "quit", nullptr, nullptr},
    {EQUALS, "board", nullptr, cmd_board},
    {EQUALS, "moves", nullptr, cmd_moves},
};

void announce_result(const game_t *game) {
  if (win_or_loss)
    log_xboard_output("%s\n", game->board.side_to_move == WHITE ? "0-1 {Black mates}" : "1-0 {White mates}");
  else if (game->fifty_counter[game->moves_played] > 99)
    log_xboard_output("1/2-1/2 {Draw by 50 move rule}\n");
  else if (count_repetition(game) > 2)
    log_xboard_output("1/2-1/2 {Draw by repetition rule}\n");
  else
    log_xboard_output("1/2-1/2 {Stalemate}\n");
}

void engine_turn(loop_state_t &state) {
  game_t *game = state.game;
  if (state.nps >= 0 && state.time_per_move == 0) {
    log_xboard_output("telluser Warning: specifying NPS without fixed time per move is not implemented\n");
    game->max_nodes = uint32_t(state.nps);
  }
  game->pondering = false;
  if (!computer_play(game, state.depth)) {
    announce_result(game);
    return;
  }
  char text[64];
  log_xboard_output("move %s\n", move_announcement(game->move_list[game->moves_played - 1], text));
  if (game->movestogo != 0 && --game->movestogo == 0) game->movestogo = game->movestotc;
}

// What the loop does after every line once a game exists: the engine's turn in play
// mode (pondering and analysis hook in here too).
void loop_tail(loop_state_t &state) {
  if (!state.game) return;
  if (state.in_play && state.game->board.side_to_move == state.my_colour) engine_turn(state);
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

// The engine's move as the interface reads it: e2e4 (with a trailing blank), e7e8q,
// g1f3h, castling as O-O, gated castling as e1g1h or h1e1h.
char *move_announcement(move_t move, char *buffer) {
  const size_t size = 64;
  const int from = get_move_from(move), to = get_move_to(move);
  char letter = ' ';
  if (is_promotion_move(move)) letter = char(tolower(piece_symbol_string[get_record_piece(get_move_drop(move, 0))]));
  if (is_gate_move(move)) {
    const uint32_t gate = get_move_last_drop(move);
    letter = char(tolower(piece_symbol_string[get_record_piece(gate)]));
    if (is_castle_move(move) && get_record_square(gate) != from) {
      // Gated on the corner: written from the corner to the king's square.
      const int corner = from < to ? to + 1 : to - 2, king = from < to ? to - 2 : to + 2;
      snprintf(buffer, size, "%s%s%c", square_names[corner], square_names[king], letter);
      return buffer;
    }
  } else if (is_castle_move(move) || is_drop_move(move)) {
    snprintf(buffer, size, "%s", move_string(move, nullptr));
    return buffer;
  }
  snprintf(buffer, size, "%s%s%c", square_names[from], square_names[to], letter);
  return buffer;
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
