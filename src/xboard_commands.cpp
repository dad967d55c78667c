// The command table: the words the engine recognises in a line read while it is idle,
// tried in order, the first match wins.

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "evaluate.h"
#include "movegen.h"
#include "search.h"
#include "tolvaren.h"

namespace {

constexpr int DEFAULT_BENCH_DEPTH = 7;
constexpr int MINIMUM_MOVE_TIME = 1;  // "st 0": move at once with what the quick scores found
constexpr int MAX_PERFT_DEPTH = 64;
constexpr uint64_t BYTES_PER_MEGABYTE = 1048576;
constexpr uint64_t BYTES_PER_ENTRY = 24;
constexpr size_t FEN_LINE_SIZE = 4096;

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

// Commands ------------------------------------------------------------------------------

void cmd_xboard(loop_state_t &, const char *) {
  prompt = false;
  log_xboard_output("\n");
}

void cmd_protover(loop_state_t &, const char *) {
  log_xboard_output(
      "feature setboard=1 time=1 sigint=0 colors=0 highlight=1 analyze=1 ping=1 memory=1 pause=1 "
      "nps=1 myname=\"%s %s\" myversion=\"%s %s\"\n",
      PROGRAM_NAME, VERSION_NUMBER, BUILD_LABEL, ARCH_LABEL);
  log_xboard_output("feature variants=\"");
  for (const char **name = standard_variants; *name; name++)
    log_xboard_output("%s%s", name == standard_variants ? "" : ",", *name);
  log_xboard_output("\"\n");
  log_xboard_output("feature done=1\n");
}

void cmd_nothing(loop_state_t &, const char *) {}

void cmd_variants(loop_state_t &, const char *) {
  for (const char **name = standard_variants; *name; name++) printf("%s\n", *name);
}

void cmd_variant(loop_state_t &state, const char *input) {
  variant_constructor_t chosen = variant_by_name(input);
  if (chosen) state.new_variant_game = chosen;
  if (!replace_game(state)) return;
  if (state.game->xb_pieces) log_xboard_output("%s", state.game->xb_pieces);
  if (state.game->xb_setup && state.game->start_fen)
    log_xboard_output("setup %s %s\n", state.game->xb_setup, state.game->start_fen);
}

void cmd_new(loop_state_t &state, const char *) {
  if (!replace_game(state)) return;
  state.in_play = true;
  state.my_colour = BLACK;
  state.depth = DEFAULT_SEARCH_DEPTH;
  state.nps = -1;
}

// "memory N": N megabytes for the transposition table of this and every later game.
void cmd_memory(loop_state_t &state, const char *input) {
  const char *text = argument_at(input, 7);
  char *end = nullptr;
  const unsigned long long megabytes = strtoull(text, &end, 10);
  if (end == text || *text == '-') return;
  const uint64_t bytes = megabytes > UINT64_MAX / BYTES_PER_MEGABYTE ? UINT64_MAX : megabytes * BYTES_PER_MEGABYTE;
  state.hash_size = bytes / BYTES_PER_ENTRY;
  if (!state.game) return;
  set_transposition_table_size(state.game, state.hash_size);
  report_table_size(state.game, state.hash_size);
}

void cmd_analyze(loop_state_t &state, const char *) {
  if (!state.game) return;
  state.in_play = false;
  set_xboard_output_function(log_xboard_output);
  state.game->analysing = true;
  pause_analysis = false;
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

// "readfen FILE", "readepd FILE": the position on the file's first line.
void cmd_readfen(loop_state_t &state, const char *input) {
  FILE *file = fopen(argument_at(input, 8), "r");
  if (!file) return;
  char line[FEN_LINE_SIZE];
  const bool read = fgets(line, sizeof line, file) != nullptr;
  fclose(file);
  if (!read) return;
  if (!state.game && !replace_game(state)) return;
  setup_fen_position(state.game, line);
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

void cmd_prompt_on(loop_state_t &, const char *) { prompt = true; }

void cmd_prompt_off(loop_state_t &, const char *) { prompt = false; }

// The squares the piece on `from` can move to, as a board text: "R" where it captures,
// "Y" where it moves, runs of other squares as numbers.
void send_legal_move_targets(const loop_state_t &state, int from) {
  if (!state.game) return;
  bitboard_t targets = 0, captures = 0;
  for (int n = 0; n < state.movelist.num_moves; n++) {
    const move_t move = state.movelist.move[n];
    if (get_move_from(move) != from) continue;
    const bitboard_t to = square_bitboards[get_move_to(move)];
    targets |= to;
    const int pickups = get_move_pickups(move), drops = get_move_drops(move);
    if (pickups == 2 && (drops == 1 || (drops == 2 && is_gate_move(move)))) captures |= to;
  }
  char text[FEN_LINE_SIZE];
  size_t len = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int run = 0;
    for (int file = 0; file < 8; file++) {
      const bitboard_t bb = square_bitboards[pack_rank_file(rank, file)];
      if (!(targets & bb)) {
        run++;
        continue;
      }
      if (run) len += snprintf(text + len, sizeof text - len, "%d", run);
      run = 0;
      text[len++] = (captures & bb) ? 'R' : 'Y';
    }
    if (run) len += snprintf(text + len, sizeof text - len, "%d", run);
    if (rank) text[len++] = '/';
  }
  text[len] = '\0';
  log_xboard_output("highlight %s\n", text);
}

void cmd_lift(loop_state_t &state, const char *input) {
  const char *text = argument_at(input, 5);
  for (int square = 0; square < 64; square++) {
    if (!strstr(text, square_names[square])) continue;
    send_legal_move_targets(state, square);
    return;
  }
}

void cmd_random(loop_state_t &, const char *) { sgenrand(uint32_t(time(nullptr))); }

void cmd_easy(loop_state_t &, const char *) { may_ponder = false; }

void cmd_hard(loop_state_t &, const char *) { may_ponder = true; }

void cmd_nopost(loop_state_t &, const char *) { set_xboard_output_function(nullptr); }

void cmd_post(loop_state_t &, const char *) { set_xboard_output_function(log_xboard_output); }

void cmd_hint(loop_state_t &state, const char *) {
  if (state.game && state.game->ponder_move)
    log_xboard_output("Hint: %s\n", move_string(state.game->ponder_move, nullptr));
}

void cmd_ping(loop_state_t &, const char *input) { log_xboard_output("pong %s\n", argument_at(input, 5)); }

// "time N": the engine's clock in centiseconds, less a safety margin.
void cmd_time(loop_state_t &state, const char *input) {
  double centiseconds = 0;
  if (!state.game || !read_decimal(argument_at(input, 5), centiseconds)) return;
  int milliseconds = seconds_to_ms(centiseconds / 100.0);
  if (milliseconds > 200)
    milliseconds -= 200;
  else if (milliseconds > 100)
    milliseconds -= 100;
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
  if (end != text && *text != '-')
    state.game->max_nodes = uint32_t(std::min<unsigned long long>(nodes, UINT32_MAX));
  else if (end == text)
    state.game->max_nodes = 0;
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
    // A result's comment is free text ("ran out of time and forgot to go"): no word in it
    // may be taken for a command.
    {BEGINS_WITH, "result", nullptr, cmd_nothing},
    {CONTAINS, "protover", nullptr, cmd_protover},
    {CONTAINS, "accepted", nullptr, cmd_nothing},
    {CONTAINS, "rejected", nullptr, cmd_nothing},
    {CONTAINS, "option", nullptr, cmd_nothing},
    {CONTAINS, "variants", nullptr, cmd_variants},
    {CONTAINS, "variant", nullptr, cmd_variant},
    {EQUALS, "new", nullptr, cmd_new},
    {BEGINS_WITH, "memory", nullptr, cmd_memory},
    {CONTAINS, "analyze", "analyse", cmd_analyze},
    {CONTAINS, "force", nullptr, cmd_force},
    {CONTAINS, "undo", nullptr, cmd_undo},
    {CONTAINS, "remove", nullptr, cmd_remove},
    {CONTAINS, "setboard", nullptr, cmd_setboard},
    {CONTAINS, "eval", nullptr, cmd_eval},
    {CONTAINS, "readfen", "readepd", cmd_readfen},
    {CONTAINS, "sd ", nullptr, cmd_sd},
    {CONTAINS, "go", nullptr, cmd_go},
    {CONTAINS, "st inf", nullptr, cmd_st_inf},
    {CONTAINS, "st ", nullptr, cmd_st},
    {CONTAINS, "computer", nullptr, cmd_nothing},
    {BEGINS_WITH, "prompt on", nullptr, cmd_prompt_on},
    {BEGINS_WITH, "prompt off", nullptr, cmd_prompt_off},
    {CONTAINS, "lift", nullptr, cmd_lift},
    {CONTAINS, "put", nullptr, cmd_nothing},
    {CONTAINS, "random", nullptr, cmd_random},
    {CONTAINS, "easy", "ponder off", cmd_easy},
    {CONTAINS, "hard", "ponder on", cmd_hard},
    {CONTAINS, "nopost", nullptr, cmd_nopost},
    {CONTAINS, "post", nullptr, cmd_post},
    {FIRST_CHARACTER, "?", nullptr, cmd_nothing},
    {CONTAINS, "hint", nullptr, cmd_hint},
    {CONTAINS, "otim", nullptr, cmd_nothing},
    {CONTAINS, "ping", nullptr, cmd_ping},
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

}  // namespace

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

void report_table_size(const game_t *game, uint64_t requested) {
  const uint64_t wanted = requested == 0 ? 1 : std::bit_floor(requested);
  if (!game->transposition_table)
    log_xboard_output("telluser No memory for a transposition table: searching without one\n");
  else if (game->default_hash_size < wanted)
    log_xboard_output("telluser Transposition table of %u entries (%u MB): no memory for more\n",
                      game->default_hash_size, unsigned(uint64_t(game->default_hash_size) * BYTES_PER_ENTRY >> 20));
}

const command_t *find_command(const char *input) {
  for (const command_t &command : command_table)
    if (word_matches(command.kind, command.word, input) || word_matches(command.kind, command.alternative, input))
      return &command;
  return nullptr;
}
