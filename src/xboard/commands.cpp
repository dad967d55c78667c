// The command table: the words the engine recognises in a line read while it is idle,
// tried in order, the first match wins.

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "eval/eval.h"
#include "misc/debug_log.h"
#include "misc/genrand.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "search/threads.h"
#include "xboard/xboard.h"

namespace {

constexpr int MINIMUM_MOVE_TIME = 1;  // "st 0": move at once with what the quick scores found
// The clock the interface gives is cut by a margin for the time the move takes to reach
// it: 200 ms, or 100 ms of a clock under 200 ms.
constexpr int CLOCK_MARGIN_MS = 200;
constexpr int SHORT_CLOCK_MARGIN_MS = 100;
constexpr size_t FEN_LINE_SIZE = 4096;

// Leading number of a command argument; false when there is none.
bool read_int(std::string_view text, long &value) {
  const number_read_t<int64_t> number = read_whole_number<int64_t>(text);
  value = long(number.value);
  return number.found;
}

// Milliseconds from a decimal number of seconds, within what an int holds.
int seconds_to_ms(double seconds) {
  const double ms = seconds * 1000.0;
  return ms >= 2e9 ? 2000000000 : ms <= 0 ? 0 : int(ms + 0.5);
}

const char *argument_at(const char *input, size_t position) {
  return strlen(input) >= position ? input + position : input + strlen(input);
}

bool only_blanks(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The argument as one whole number, at least `low`, with nothing after it.
bool whole_argument(std::string_view text, int64_t low, int64_t &value) {
  const number_read_t<int64_t> number = read_whole_number<int64_t>(text);
  if (!number.found || !number.in_range || !only_blanks(number.rest) || number.value < low) return false;
  value = number.value;
  return true;
}

// The argument as one decimal number, with nothing after it.
bool decimal_argument(std::string_view text, double &value) {
  const number_read_t<double> number = read_decimal_number(text);
  if (!number.found || !only_blanks(number.rest)) return false;
  value = number.value;
  return true;
}

// A command whose argument is not what it takes: said, and nothing changes.
void refuse(const char *what_it_takes, const char *input) { write_output("Error (%s): %s\n", what_it_takes, input); }

// Commands ------------------------------------------------------------------------------

void cmd_xboard(loop_state_t &state, const char *) {
  state.prompt = false;
  write_output("\n");
}

// The options the handshake announces, read back through "option NAME=VALUE": spins take
// a whole number in their range, checks 0 or 1.
struct xboard_option_t {
  const char *name;
  bool check;
  int low, high;
  int (*current)(const loop_state_t &state);
  void (*set)(loop_state_t &state, int value);
};

void set_memory(loop_state_t &state, unsigned long long megabytes);

// The search's settings from the options, for the game in hand and every later one.
void apply_options(loop_state_t &state) {
  if (!state.game) return;
  state.game->limits.multipv = state.lines;
  state.game->limits.threads = state.threads;
  state.game->limits.use_network = state.use_network;
  apply_strength(state.game->limits, state.strength);
}

constexpr xboard_option_t XBOARD_OPTIONS[] = {
    {"Hash", false, 1, MAX_HASH_MB, [](const loop_state_t &state) { return int(table_megabytes(state.hash_size)); },
     [](loop_state_t &state, int value) { set_memory(state, unsigned(value)); }},
    {"MultiPV", false, 1, MAX_MULTIPV, [](const loop_state_t &state) { return state.lines; },
     [](loop_state_t &state, int value) { state.lines = value; }},
    {"Skill Level", false, 0, MAX_SKILL_LEVEL, [](const loop_state_t &state) { return state.strength.skill_level; },
     [](loop_state_t &state, int value) { state.strength.skill_level = value; }},
    {"UCI_LimitStrength", true, 0, 1, [](const loop_state_t &state) { return int(state.strength.limited); },
     [](loop_state_t &state, int value) { state.strength.limited = value != 0; }},
    {"UCI_Elo", false, MIN_PLAYING_ELO, MAX_PLAYING_ELO, [](const loop_state_t &state) { return state.strength.elo; },
     [](loop_state_t &state, int value) { state.strength.elo = value; }},
    {"Use NNUE", true, 0, 1, [](const loop_state_t &state) { return int(state.use_network); },
     [](loop_state_t &state, int value) { state.use_network = value != 0; }},
};

// The file option: a network for the game being played, or the embedded one when empty.
constexpr const char *EVAL_FILE_OPTION = "EvalFile";
// The file every line read and written is logged to; none when empty.
constexpr const char *DEBUG_LOG_OPTION = "Debug Log File";

void cmd_protover(loop_state_t &state, const char *) {
  write_output(
      "feature setboard=1 time=1 sigint=0 colors=0 highlight=1 analyze=1 ping=1 memory=1 pause=1 "
      "nps=1 exclude=1 smp=1 myname=\"%s %s\" myversion=\"%s %s %s\"\n",
      PROGRAM_NAME, ENGINE_VERSION, ENGINE_VERSION, BUILD_DATE, BUILD_ARCH);
  write_output("feature variants=\"");
  for (const variant_t &variant : VARIANTS) write_output("%s%s", &variant == VARIANTS ? "" : ",", variant.xboard_name);
  write_output("\"\n");
  for (const xboard_option_t &option : XBOARD_OPTIONS) {
    if (option.check)
      write_output("feature option=\"%s -check %d\"\n", option.name, option.current(state));
    else
      write_output("feature option=\"%s -spin %d %d %d\"\n", option.name, option.current(state), option.low,
                   option.high);
  }
  write_output("feature option=\"%s -file \"\n", EVAL_FILE_OPTION);
  write_output("feature option=\"%s -file \"\n", DEBUG_LOG_OPTION);
  write_output("feature done=1\n");
}

void cmd_nothing(loop_state_t &, const char *) {}

// "cores N": the threads of the searches from the next one on.
void cmd_cores(loop_state_t &state, const char *input) {
  const std::string_view text = argument_at(input, 6);
  const number_read_t<int64_t> number = read_whole_number<int64_t>(text);
  if (!number.found || !number.rest.empty() || number.value < 1) {
    write_output("Error (cores takes a number from 1): %.*s\n", int(text.size()), text.data());
    return;
  }
  state.threads = int(std::min<int64_t>(number.value, MAX_THREADS));  // more: as many as it can
  if (state.game) state.game->limits.threads = state.threads;
}

// "option NAME=VALUE", for the options announced in the handshake.
void cmd_option(loop_state_t &state, const char *input) {
  const std::string_view text = argument_at(input, 7);
  const size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  if (name == EVAL_FILE_OPTION && equals != std::string_view::npos) {
    const std::string path(text.substr(equals + 1));
    write_output("telluser %s\n", set_eval_file(state.variant, path).c_str());
    return;
  }
  if (name == DEBUG_LOG_OPTION && equals != std::string_view::npos) {
    const std::string path(text.substr(equals + 1));
    const std::string reason = set_debug_log(path == "<empty>" ? "" : path);
    if (!reason.empty()) write_output("telluser %s %s: %s; no log\n", DEBUG_LOG_OPTION, path.c_str(), reason.c_str());
    return;
  }
  const xboard_option_t *option = std::find_if(std::begin(XBOARD_OPTIONS), std::end(XBOARD_OPTIONS),
                                               [name](const xboard_option_t &o) { return name == o.name; });
  if (option == std::end(XBOARD_OPTIONS)) {
    write_output("Error (unknown option): %.*s\n", int(name.size()), name.data());
    return;
  }
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
  const number_read_t<int64_t> number = read_whole_number<int64_t>(value);
  if (!number.found || !number.rest.empty() || number.value < option->low || number.value > option->high) {
    write_output("Error (%s takes %d to %d): %.*s\n", option->name, option->low, option->high, int(value.size()),
                 value.data());
    return;
  }
  option->set(state, int(number.value));
  apply_options(state);
}

// The exclusions of the position in hand; those named in another position are dropped.
// (Going back by "undo", "remove", "setboard" or a new game drops them as well, even into
// the position they were named in.)
std::vector<move_t> &exclusions(loop_state_t &state) {
  const game_t *game = state.game;
  if (state.excluded_key != game->board.hash || state.excluded_ply != game->moves_played) {
    state.excluded.clear();
    state.excluded_key = game->board.hash;
    state.excluded_ply = game->moves_played;
  }
  return state.excluded;
}

// "exclude MOVE", "exclude all", "include MOVE", "include all": the root moves the
// analysis leaves out, in this position.
void change_exclusions(loop_state_t &state, const char *input, bool exclude) {
  if (!state.game) return;
  const char *text = argument_at(input, 8);
  std::vector<move_t> &excluded = exclusions(state);
  if (strcmp(text, "all") == 0) {
    excluded = exclude ? legal_moves(state.game) : std::vector<move_t>();
    return;
  }
  const move_t move = legal_move_named(state.game, text);
  if (!move) {
    write_output("Error (not a legal move here): %s\n", text);
    return;
  }
  const auto found = std::find(excluded.begin(), excluded.end(), move);
  if (exclude && found == excluded.end()) excluded.push_back(move);
  if (!exclude && found != excluded.end()) excluded.erase(found);
}

void cmd_exclude(loop_state_t &state, const char *input) { change_exclusions(state, input, true); }

void cmd_include(loop_state_t &state, const char *input) { change_exclusions(state, input, false); }

// ".": in analysis, where the search stands: "stat01: TIME NODES DEPTH LEFT TOTAL MOVE",
// the time in centiseconds, the root moves left to search and their number.
void cmd_status(loop_state_t &state, const char *) {
  const game_t *game = state.game;
  if (!game || !game->limits.analysing) return;
  const search_t &search = game->search;
  const int total = search.root.legal_moves;
  const int number = std::clamp(search.current_move_number, 0, total);
  const uint64_t centiseconds = (get_timer() - game->limits.start_time) / 10000;
  std::string move = search.current_move ? short_move_string(*game->board.rules, search.current_move) : "";
  move.erase(0, move.find_first_not_of(' '));
  write_output("stat01: %llu %llu %d %d %d %s\n", static_cast<unsigned long long>(centiseconds),
               static_cast<unsigned long long>(searched_nodes(game)), search.shown_depth, total - number, total,
               move.c_str());
}

void cmd_variants(loop_state_t &, const char *) {
  for (const variant_t &variant : VARIANTS) write_output("%s\n", variant.xboard_name);
}

// "variant NAME": one of the names we list, exactly; any other keeps the game in play.
void cmd_variant(loop_state_t &state, const char *input) {
  const char *name = argument_at(input, 8);
  const variant_t *chosen = variant_named(name);
  if (!chosen || strcmp(chosen->xboard_name, name) != 0) {
    write_output("Error (unsupported variant): %s\n", name);
    return;
  }
  state.variant = chosen->kind;
  state.chess960 = chosen->chess960;
  const bool analysing = state.game && state.game->limits.analysing;
  if (!replace_game(state)) return;
  state.game->limits.analysing = analysing;
  if (state.game->board.rules->xb_pieces) write_output("%s", state.game->board.rules->xb_pieces);
}

// "new": orthodox chess at its start, whatever was played before; interfaces name the
// variant after it when the game is another. Analysis goes on in the new game.
void cmd_new(loop_state_t &state, const char *) {
  const bool analysing = state.game && state.game->limits.analysing;
  state.variant = STANDARD_GAME;
  state.chess960 = false;
  if (!replace_game(state)) return;
  if (analysing) {
    state.game->limits.analysing = true;
    return;
  }
  state.in_play = true;
  state.my_colour = BLACK;
  state.depth = DEFAULT_SEARCH_DEPTH;
  state.nps = -1;
}

// "memory N": N megabytes for the transposition table of this and every later game.
void cmd_memory(loop_state_t &state, const char *input) {
  int64_t megabytes = 0;
  if (!whole_argument(argument_at(input, 7), 1, megabytes)) {
    refuse("memory takes megabytes, from 1", input);
    return;
  }
  set_memory(state, uint64_t(megabytes));
}

void set_memory(loop_state_t &state, unsigned long long megabytes) {
  const uint64_t entries = table_entries_in_megabytes(megabytes);
  if (!table_fits(state.game, entries)) {
    write_output("telluser Memory %llu MB: only %llu MB free; the transposition table stays as it was\n", megabytes,
                 static_cast<unsigned long long>(memory_available() >> 20));
    return;
  }
  state.hash_size = entries;
  if (!state.game) return;
  set_transposition_table_size(state.game, state.hash_size);
  report_table_size(state.game, state.hash_size);
}

void cmd_post(loop_state_t &state, const char *) { state.post = true; }

void cmd_nopost(loop_state_t &state, const char *) { state.post = false; }

void cmd_analyze(loop_state_t &state, const char *input) {
  if (!state.game) return;
  state.in_play = false;
  cmd_post(state, input);
  state.game->limits.analysing = true;
  state.game->search.pause_analysis = false;
}

// "exit" leaves analysis; outside it there is nothing to leave.
void cmd_exit(loop_state_t &state, const char *) {
  if (state.game) state.game->limits.analysing = false;
}

void cmd_force(loop_state_t &state, const char *) { state.in_play = false; }

// The game was decided outside: no more thinking or pondering about it.
void cmd_result(loop_state_t &state, const char *input) {
  const std::string_view text = argument_at(input, 7);
  const std::string_view outcome = text.substr(0, text.find_first_of(" \t"));
  if (outcome != "1-0" && outcome != "0-1" && outcome != "1/2-1/2" && outcome != "*") {
    refuse("result takes 1-0, 0-1, 1/2-1/2 or *, then a comment", input);
    return;
  }
  state.in_play = false;
  if (state.game) state.game->ponder_move = 0;
}

void take_back(loop_state_t &state, int plies) {
  if (!state.game) return;
  for (int n = 0; n < plies && state.game->moves_played > 0; n++) takeback(state.game);
  state.game->ponder_move = 0;
  state.excluded.clear();
}

void cmd_undo(loop_state_t &state, const char *) { take_back(state, 1); }

void cmd_remove(loop_state_t &state, const char *) { take_back(state, 2); }

// Sets the position up when it is one of the game's; otherwise the interface is told
// and the game stays as it was.
void set_position(loop_state_t &state, const char *fen) {
  if (fen_fault(*state.game->board.rules, fen)) {
    write_output("tellusererror Illegal position\n");
    return;
  }
  setup_fen_position(state.game, fen);
  state.game->ponder_move = 0;
  state.excluded.clear();
  state.result_shown = false;
}

void cmd_setboard(loop_state_t &state, const char *input) {
  const char *text = strchr(input, ' ');
  if (!state.game && !replace_game(state)) return;
  if (!text) {
    write_output("tellusererror Illegal position\n");
    return;
  }
  while (*text == ' ' || *text == '\t') text++;
  set_position(state, text);
}

// "edit": pieces are then placed one line each ("Pe4", "xe4" empties), "#" clears the
// board, "c" switches the colour of the pieces placed, "." sets the position up.
void cmd_edit(loop_state_t &state, const char *) {
  if (!state.game && !replace_game(state)) return;
  state.editing = true;
  state.edit_colour = WHITE;
  memset(state.edit_board, 0, sizeof state.edit_board);
  const board_t &board = state.game->board;
  for (int square = 0; square < 64; square++) {
    const bitboard_t bb = square_bitboards[square];
    if (!(board.bbc[WHITE] & bb) && !(board.bbc[BLACK] & bb)) continue;
    const int type = board.piece[square];
    state.edit_board[square] =
        (board.bbc[WHITE] & bb) ? board.rules->piece_letters[WHITE][type] : board.rules->piece_letters[BLACK][type];
  }
}

void cmd_eval(loop_state_t &state, const char *) {
  if (!state.game) return;
  begin_evaluation(state.game);
  write_output("%d\n", evaluate(state.game, -MATE_SCORE, MATE_SCORE));
}

// "readfen FILE", "readepd FILE": the position on the file's first line.
void cmd_readfen(loop_state_t &state, const char *input) {
  const char *name = argument_at(input, 8);
  FILE *file = fopen(name, "r");
  char line[FEN_LINE_SIZE];
  const bool read = file && fgets(line, sizeof line, file) != nullptr;
  if (file) fclose(file);
  if (!read) {
    write_output("Error (cannot read a position from the file): %s\n", input);
    return;
  }
  if (!state.game && !replace_game(state)) return;
  set_position(state, line);
}

// The time control the interface set: the game's clock, and the clock every new game
// starts with.
void set_control(loop_state_t &state, const clock_setting_t &clock) {
  state.control = clock;
  state.control_set = true;
  if (state.game) set_clock(state.game, clock);
}

void cmd_sd(loop_state_t &state, const char *input) {
  int64_t depth = 0;
  if (!whole_argument(argument_at(input, 2), 1, depth)) {
    refuse("sd takes a depth from 1", input);
    return;
  }
  state.depth = int(std::min<int64_t>(depth, MAX_ITERATIONS));
}

// The moves still to make until the time control, counted from the engine's moves so far.
void set_moves_to_go(game_t *game, sides engine) {
  if (game->limits.movestotc == 0) return;
  const int m = int(game->moves_played);
  const int made = engine == BLACK ? m / 2 : m / 2 + m % 2;
  game->limits.movestogo = game->limits.movestotc - made % game->limits.movestotc;
}

// "go" ends any analysis: the engine plays the side to move.
void cmd_go(loop_state_t &state, const char *) {
  if (!state.game) return;
  state.game->limits.analysing = false;
  state.my_colour = state.game->board.side_to_move;
  state.in_play = true;
  set_moves_to_go(state.game, state.my_colour);
}

// Fixed time per move in seconds, decimals allowed; "st 0" moves at once, "st inf" never
// stops by the clock.
void cmd_st(loop_state_t &state, const char *input) {
  double seconds = 0;
  clock_setting_t clock = state.game ? clock_setting_of(state.game) : state.control;
  if (strcmp(argument_at(input, 3), "inf") == 0) {
    clock.kind = clock_kind_t::NONE;
    set_control(state, clock);
    return;
  }
  if (!decimal_argument(argument_at(input, 3), seconds) || !(seconds >= 0)) {
    refuse("st takes seconds, from 0, or inf", input);
    return;
  }
  state.time_per_move = seconds_to_ms(seconds);
  clock.kind = clock_kind_t::TIME_PER_MOVE;
  clock.move_time = std::max(state.time_per_move, MINIMUM_MOVE_TIME);
  clock.spend_whole_move_time = false;
  set_control(state, clock);
  if (state.game && state.nps > 0)
    state.game->limits.max_nodes = uint32_t(uint64_t(state.nps) * uint64_t(state.time_per_move) / 1000);
}

void cmd_prompt(loop_state_t &state, const char *input) {
  const char *setting = argument_at(input, 7);
  if (strcmp(setting, "on") == 0) state.prompt = true;
  if (strcmp(setting, "off") == 0) state.prompt = false;
}

// "usermove MOVE": the move itself.
void cmd_usermove(loop_state_t &state, const char *input) {
  const char *move = argument_at(input, 9);
  if (!looks_like_move(move))
    write_output("Illegal move: %s\n", move);
  else
    answer_move_or_unknown(state, move);
}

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
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int run = 0;
    for (int file = 0; file < 8; file++) {
      const bitboard_t bb = square_bitboards[pack_rank_file(rank, file)];
      if (!(targets & bb)) {
        run++;
        continue;
      }
      if (run) text += std::to_string(run);
      run = 0;
      text += (captures & bb) ? 'R' : 'Y';
    }
    if (run) text += std::to_string(run);
    if (rank) text += '/';
  }
  write_output("highlight %s\n", text.c_str());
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

void cmd_easy(loop_state_t &state, const char *) { state.may_ponder = false; }

void cmd_hard(loop_state_t &state, const char *) { state.may_ponder = true; }

void cmd_ponder(loop_state_t &state, const char *input) {
  const char *setting = argument_at(input, 7);
  if (strcmp(setting, "on") == 0) state.may_ponder = true;
  if (strcmp(setting, "off") == 0) state.may_ponder = false;
}

void cmd_pause(loop_state_t &state, const char *) { state.paused = true; }

void cmd_resume(loop_state_t &state, const char *) { state.paused = false; }

// The move the engine expects, when it is legal here, written as the engine writes its own.
void cmd_hint(loop_state_t &state, const char *) {
  game_t *game = state.game;
  if (!game || !game->ponder_move || !move_is_legal_here(game, game->ponder_move)) return;
  std::string text = move_announcement(*game->board.rules, game->ponder_move);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  write_output("Hint: %s\n", text.c_str());
}

void cmd_ping(loop_state_t &, const char *input) { write_output("pong %s\n", argument_at(input, 5)); }

// "time N": the engine's clock in centiseconds, less a safety margin.
void cmd_time(loop_state_t &state, const char *input) {
  double centiseconds = 0;
  if (!decimal_argument(argument_at(input, 5), centiseconds)) {
    refuse("time takes centiseconds", input);
    return;
  }
  if (!state.game) return;
  int milliseconds = seconds_to_ms(centiseconds / 100.0);
  if (milliseconds > CLOCK_MARGIN_MS)
    milliseconds -= CLOCK_MARGIN_MS;
  else if (milliseconds > SHORT_CLOCK_MARGIN_MS)
    milliseconds -= SHORT_CLOCK_MARGIN_MS;
  clock_setting_t clock = clock_setting_of(state.game);
  clock.time_left[WHITE] = clock.time_left[BLACK] = milliseconds;
  // A fixed time per move from "st" stays in force: interfaces send the clocks anyway.
  const bool fixed_time = state.time_per_move > 0 && clock.kind == clock_kind_t::TIME_PER_MOVE &&
                          clock.move_time == std::max(state.time_per_move, MINIMUM_MOVE_TIME);
  if (!fixed_time) clock.kind = clock_kind_t::GAME;
  set_clock(state.game, clock);
}

// "otim N": the opponent's clock, which the engine's own time does not depend on.
void cmd_otim(loop_state_t &, const char *input) {
  double centiseconds = 0;
  if (!decimal_argument(argument_at(input, 5), centiseconds)) refuse("otim takes centiseconds", input);
}

void cmd_nps(loop_state_t &state, const char *input) {
  int64_t nps = 0;
  if (!whole_argument(argument_at(input, 4), INT64_MIN, nps)) {
    refuse("nps takes nodes a second", input);
    return;
  }
  if (!state.game) return;
  state.nps = int(std::clamp<int64_t>(nps, -1, 1000000000));
  state.game->limits.max_nodes = 0;
  if (state.time_per_move > 0 && state.nps > 0)
    state.game->limits.max_nodes = uint32_t(uint64_t(state.nps) * uint64_t(state.time_per_move) / 1000);
}

void cmd_maxnodes(loop_state_t &state, const char *input) {
  if (!state.game) return;
  // No number: no limit; a minus sign changes nothing.
  const std::string_view text = argument_at(input, 9);
  const number_read_t<uint64_t> nodes = read_whole_number<uint64_t>(text);
  if (!nodes.found)
    state.game->limits.max_nodes = 0;
  else if (text[0] != '-')
    state.game->limits.max_nodes = uint32_t(std::min<uint64_t>(nodes.value, UINT32_MAX));
}

// "level MPS BASE INC": BASE in minutes or minutes:seconds, INC in seconds; decimals allowed.
void cmd_level(loop_state_t &state, const char *input) {
  const auto refused = [input] { refuse("level takes moves, base and increment: MPS BASE INC", input); };
  const number_read_t<int64_t> moves = read_whole_number<int64_t>(argument_at(input, 6));
  if (!moves.found || !moves.in_range || moves.value < 0) return refused();
  const number_read_t<double> minutes = read_decimal_number(moves.rest);
  if (!minutes.found || !(minutes.value >= 0)) return refused();
  number_read_t<double> seconds;
  std::string_view rest = minutes.rest;
  if (!rest.empty() && rest[0] == ':') {
    seconds = read_decimal_number(rest.substr(1));
    if (!seconds.found || !(seconds.value >= 0)) return refused();
    rest = seconds.rest;
  }
  const number_read_t<double> increment = read_decimal_number(rest);
  if (!increment.found || !(increment.value >= 0) || !only_blanks(increment.rest)) return refused();

  // Both clocks start at the base; the interface's "time" then keeps the engine's up to date.
  clock_setting_t clock = state.game ? clock_setting_of(state.game) : state.control;
  clock.kind = clock_kind_t::GAME;
  int milliseconds = seconds_to_ms(minutes.value * 60 + seconds.value);
  const int increment_ms = seconds_to_ms(increment.value);
  if (milliseconds > CLOCK_MARGIN_MS && increment_ms == 0) milliseconds -= CLOCK_MARGIN_MS;
  clock.time_left[WHITE] = clock.time_left[BLACK] = milliseconds;
  clock.increment[WHITE] = clock.increment[BLACK] = increment_ms;
  clock.moves_to_go = clock.moves_per_control = moves.value;
  set_control(state, clock);
}

void cmd_perft(loop_state_t &state, const char *input, bool divide) {
  long depth = 0;
  if (!read_int(argument_at(input, divide ? 7 : 6), depth) || depth < 1 || depth > MAX_PERFT_DEPTH) {
    write_output("telluser usage: %s N, with N from 1 to %d\n", divide ? "divide" : "perft", MAX_PERFT_DEPTH);
    return;
  }
  // Before any game: the start position of the selected variant, in a game of its own.
  game_t *game = state.game;
  if (!game) {
    game = create_variant_game(rules_for(state.variant, state.chess960));
    if (!game) return;
    set_transposition_table_size(game, 1);
    start_new_game(game);
  }
  const uint64_t start = get_timer();
  uint64_t nodes = 0;
  if (divide) {
    for (const perft_count_t &count : perft_by_move(game, int(depth))) {
      nodes += count.paths;
      write_output("%s %llu\n", move_coordinates(*game->board.rules, count.move).c_str(),
                   static_cast<unsigned long long>(count.paths));
    }
  } else {
    nodes = perft(game, int(depth));
  }
  const double seconds = double(get_timer() - start) / 1e6;
  write_output("perft %ld %llu time %.3f nps %.0f\n", depth, static_cast<unsigned long long>(nodes), seconds,
               seconds > 0 ? double(nodes) / seconds : 0.0);
  if (game != state.game) end_game(game);
}

void cmd_perft_only(loop_state_t &state, const char *input) { cmd_perft(state, input, false); }

void cmd_divide(loop_state_t &state, const char *input) { cmd_perft(state, input, true); }

void cmd_bench(loop_state_t &state, const char *input) {
  long depth = DEFAULT_BENCH_DEPTH;
  if (!read_int(argument_at(input, 6), depth) || depth < 1 || depth > MAX_ITERATIONS) depth = DEFAULT_BENCH_DEPTH;
  write_output("%s", bench_report(run_bench(int(depth), state.use_network)).c_str());
}

void cmd_board(loop_state_t &state, const char *) {
  if (state.game) write_output("%s", bitboards_text(state.game->board).c_str());
}

void cmd_moves(loop_state_t &state, const char *) {
  if (state.game) {
    write_output("%d moves\n", state.movelist.num_moves);
    for (int n = 0; n < state.movelist.num_moves; n++)
      write_output("%s ", move_string(*state.game->board.rules, state.movelist.move[n]).c_str());
  }
  write_output("\n");
}

// The first word of a line and its length.
size_t first_word_length(const char *input) { return strcspn(input, " \t"); }

bool is_word(const char *word, const char *input, size_t length) {
  return word && strlen(word) == length && strncmp(word, input, length) == 0;
}

// One row per command word; the last two columns say what the word does when it comes
// while the engine thinks on its own move, and while it analyses.
using enum while_analysing_t;
const command_t command_table[] = {
    {"xboard", nullptr, cmd_xboard, KEPT, FOR_THE_LOOP},
    {"protover", nullptr, cmd_protover, KEPT, FOR_THE_LOOP},
    {"accepted", "rejected", cmd_nothing, AT_ONCE, ANSWERED},
    {"option", nullptr, cmd_option, KEPT, FOR_THE_LOOP},
    {"variants", nullptr, cmd_variants, KEPT, FOR_THE_LOOP},
    {"variant", nullptr, cmd_variant, STOPS, FOR_THE_LOOP},
    {"new", nullptr, cmd_new, STOPS, FOR_THE_LOOP},
    {"memory", nullptr, cmd_memory, KEPT, FOR_THE_LOOP},
    {"analyze", "analyse", cmd_analyze, STOPS, NOTHING},
    {"exit", nullptr, cmd_exit, STOPS, FOR_THE_LOOP},
    {"force", nullptr, cmd_force, STOPS, NOTHING},
    {"undo", nullptr, cmd_undo, STOPS, FOR_THE_LOOP},
    {"remove", nullptr, cmd_remove, STOPS, FOR_THE_LOOP},
    {"setboard", nullptr, cmd_setboard, STOPS, FOR_THE_LOOP},
    {"edit", nullptr, cmd_edit, STOPS, FOR_THE_LOOP},
    {"result", nullptr, cmd_result, STOPS, FOR_THE_LOOP},
    {"readfen", "readepd", cmd_readfen, STOPS, FOR_THE_LOOP},
    {"eval", nullptr, cmd_eval, KEPT, FOR_THE_LOOP},
    {"sd", nullptr, cmd_sd, KEPT, FOR_THE_LOOP},
    {"go", nullptr, cmd_go, KEPT, FOR_THE_LOOP},
    {"st", nullptr, cmd_st, KEPT, FOR_THE_LOOP},
    {"usermove", nullptr, cmd_usermove, KEPT, FOR_THE_LOOP},
    {"prompt", nullptr, cmd_prompt, KEPT, FOR_THE_LOOP},
    {"lift", nullptr, cmd_lift, KEPT, FOR_THE_LOOP},
    {"put", nullptr, cmd_nothing, AT_ONCE, ANSWERED},
    {"random", nullptr, cmd_random, AT_ONCE, ANSWERED},
    {"easy", nullptr, cmd_easy, AT_ONCE, ANSWERED},
    {"hard", nullptr, cmd_hard, AT_ONCE, ANSWERED},
    {"ponder", nullptr, cmd_ponder, AT_ONCE, ANSWERED},
    {"nopost", nullptr, cmd_nopost, AT_ONCE, ANSWERED},
    {"post", nullptr, cmd_post, AT_ONCE, ANSWERED},
    {"pause", nullptr, cmd_pause, PAUSES, FOR_THE_LOOP},
    {"resume", nullptr, cmd_resume, AT_ONCE, ANSWERED},
    {"?", nullptr, cmd_nothing, MOVE_NOW, FOR_THE_LOOP},
    {"hint", nullptr, cmd_hint, KEPT, ANSWERED},
    {"ping", nullptr, cmd_ping, KEPT, ANSWERED},
    {"time", nullptr, cmd_time, AT_ONCE, ANSWERED},
    {"otim", nullptr, cmd_otim, AT_ONCE, ANSWERED},
    {"nps", nullptr, cmd_nps, KEPT, FOR_THE_LOOP},
    {"maxnodes", nullptr, cmd_maxnodes, KEPT, FOR_THE_LOOP},
    {"level", nullptr, cmd_level, KEPT, FOR_THE_LOOP},
    {"perft", nullptr, cmd_perft_only, KEPT, FOR_THE_LOOP},
    {"divide", nullptr, cmd_divide, KEPT, FOR_THE_LOOP},
    {"bench", nullptr, cmd_bench, KEPT, FOR_THE_LOOP},
    {"board", nullptr, cmd_board, KEPT, FOR_THE_LOOP},
    {"moves", nullptr, cmd_moves, KEPT, FOR_THE_LOOP},
    {"help", nullptr, cmd_help, KEPT, ANSWERED},
    {"quit", nullptr, nullptr, STOPS, FOR_THE_LOOP},  // the loop ends at it
    // Lines of the protocol that ask nothing of this engine.
    {".", nullptr, cmd_status, KEPT, ANSWERED},
    {"bk", nullptr, cmd_nothing, KEPT, ANSWERED},
    {"exclude", nullptr, cmd_exclude, KEPT, FOR_THE_LOOP},
    {"include", nullptr, cmd_include, KEPT, FOR_THE_LOOP},
    {"draw", nullptr, cmd_nothing, AT_ONCE, ANSWERED},  // offers are declined by playing on
    {"computer", "name", cmd_nothing, AT_ONCE, ANSWERED},
    {"rating", "ics", cmd_nothing, AT_ONCE, ANSWERED},
    {"cores", nullptr, cmd_cores, AT_ONCE, ANSWERED},
    {"egtpath", nullptr, cmd_nothing, AT_ONCE, ANSWERED},
};

}  // namespace

bool edit_position_line(loop_state_t &state, const char *input) {
  if (strcmp(input, "#") == 0) {
    memset(state.edit_board, 0, sizeof state.edit_board);
  } else if (strcmp(input, "c") == 0) {
    state.edit_colour = state.edit_colour == WHITE ? BLACK : WHITE;
  } else if (strcmp(input, ".") == 0) {
    state.editing = false;
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
      int run = 0;
      for (int file = 0; file < 8; file++) {
        const char letter = state.edit_board[pack_rank_file(rank, file)];
        if (!letter) {
          run++;
          continue;
        }
        if (run) fen += char('0' + run);
        run = 0;
        fen += letter;
      }
      if (run) fen += char('0' + run);
      if (rank) fen += '/';
    }
    // The hands stay as they were (Seirawan); castling wherever king and rook stand at
    // home, the reader drops the rest.
    const board_t &board = state.game->board;
    fen += '[';
    for (int side = WHITE; side <= BLACK; side++)
      for (int type = 0; type < NUM_PIECE_TYPES; type++)
        if (board.holdings[side] & (1 << type)) fen += board.rules->piece_letters[side][type];
    fen += board.side_to_move == WHITE ? "] w KQkq - 0 1" : "] b KQkq - 0 1";
    set_position(state, fen.c_str());
  } else if (strlen(input) == 3 && read_square(input + 1) >= 0) {
    const int square = read_square(input + 1);
    const char letter = input[0] == 'x' ? 0 : state.edit_colour == WHITE ? input[0] : char(tolower(input[0]));
    const char *army = state.game->board.rules->piece_letters[state.edit_colour];
    if (letter && piece_type_of_letter(army, letter) < 0) {
      write_output("Error (no such piece): %s\n", input);
      return true;
    }
    state.edit_board[square] = letter;
  } else {
    return false;
  }
  return true;
}

bool analysis_root_moves(loop_state_t &state, std::vector<move_t> &moves) {
  moves.clear();
  const std::vector<move_t> &excluded = exclusions(state);
  if (excluded.empty()) return true;
  for (const move_t move : legal_moves(state.game))
    if (std::find(excluded.begin(), excluded.end(), move) == excluded.end()) moves.push_back(move);
  return !moves.empty();
}

// Ends the current game and builds the next one; false (and no game) when it cannot be built.
bool replace_game(loop_state_t &state) {
  end_game(state.game);
  state.result_shown = false;
  state.excluded.clear();
  state.game = create_variant_game(rules_for(state.variant, state.chess960));
  if (!state.game) {
    write_output("telluser Could not initialise game!\n");
    return false;
  }
  set_transposition_table_size(state.game, state.hash_size);
  start_new_game(state.game);
  apply_options(state);
  if (const std::string notice = network_notice(state.variant); !notice.empty())
    write_output("telluser %s\n", notice.c_str());
  // The time control in force, its clocks back at their start.
  if (state.control_set) set_clock(state.game, state.control);
  // The game's thinking output, while "post" is on.
  state.game->report_iteration = [&state](const game_t *game, const iteration_t &iteration) {
    if (state.post) write_output("%s", thinking_line(game, iteration).c_str());
  };
  return true;
}

void report_table_size(const game_t *game, uint64_t requested) {
  const uint64_t wanted = std::clamp<uint64_t>(requested, 1, UINT32_MAX);
  if (!game->transposition_table)
    write_output("telluser No memory for a transposition table: searching without one\n");
  else if (game->default_hash_size < wanted)
    write_output("telluser Transposition table of %u entries (%u MB): no memory for more\n", game->default_hash_size,
                 unsigned(table_megabytes(game->default_hash_size)));
}

std::span<const command_t> command_rows() { return command_table; }

const command_t *find_command(const char *input) {
  const size_t length = first_word_length(input);
  if (length == 0) return nullptr;
  for (const command_t &command : command_table)
    if (is_word(command.word, input, length) || is_word(command.alternative, input, length)) return &command;
  return nullptr;
}

void answer_move_or_unknown(loop_state_t &state, const char *input) {
  if (!*input) return;
  if (!looks_like_move(input)) {
    write_output("Error (unknown command): %.*s\n", int(first_word_length(input)), input);
    return;
  }
  if (!state.game || !input_move(state.game, input)) write_output("Illegal move: %s\n", input);
}

void refuse_long_line(const char *start) { write_output("Error (line too long): %.20s...\n", start); }
