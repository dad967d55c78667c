// Fuzz target: the command loop fed any sequence of lines.
//
// The target plays both the loop and the interface. The input is split at newlines.
// The loop part does what command_loop does, less the blocking read: it rebuilds the
// move list, takes a pass without reading when a ponder move waits, otherwise takes
// the next line, strips it (chomp, then leading blanks) and hands it to dispatch_line,
// which runs the command and, on the engine's turn, its search. The interface part
// answers the engine's question whether input waits (fuzz_input.cpp): whenever the
// engine asks from inside a line's handling (thinking on its own move, pondering,
// analysing, paused), by queueing the next line as the engine's reader of
// standard input would. So the search meets every kind of line while it thinks: lines it acts
// on at once, lines that stop it ("force", "new", "undo"...), lines it keeps for the
// loop, and the analysis reads its lines as they come. Lines kept or put aside by the
// engine come back to the loop part, which takes them before new ones, as the real loop
// does. After the last line the input is closed.
//
// The engine's own search is held to a small node budget, imposed again before every
// line because "maxnodes", "nps", "st", "level" and "time" change the limits
// ("nps 0" or above the budget counts as the budget).
//
// Lines the loop part does not hand over, and why:
// - "bench": a fixed search of several positions, seconds long;
// - "readfen", "readepd": they open a file named in the line;
// - "perft N", "divide N" with N from 3 to 64: too long (N of 1 or 2, and N out of
//   range, which only prints the usage, are handed over);
// - "memory N" above 64 megabytes is handed over as "memory 64", so the table stays
//   within the fuzzer's memory limit, and "cores N" above 2 as "cores 2".
// A "quit" that the engine would read while thinking or analysing (it exits the
// process) closes the input instead, and a "random" it would act on at once (it seeds
// from the clock) is sent as an empty line, so runs repeat.
//
// Checks after every line, whenever a game exists:
// - the position is consistent (check_position: board_is_ok, key from pieces, side and
//   the gated pieces of the history, check flag, unmoved marks, en passant, counters);
// - the history: repetition counts match it, and taking every move back and playing it
//   again gives the same position (check_history); each move of it is a generated
//   move that does not leave the mover in check (every line while the game is short,
//   every eighth line after 64 plies);
// - in play mode the engine never leaves its own turn unplayed unless the game is over
//   (no legal move, fifty moves, threefold repetition) or a line that stopped its search
//   waits for the loop;
// - "new" outside analysis leaves a game at its start, White to move, nothing played,
//   and the engine playing Black; "force" leaves force mode; the search depth stays within 1 to 60;
// - a pass taken for pondering either ponders (and so waits for a line) or drops the
//   ponder move: otherwise the real loop would pass again and again without reading.
// The history's legality, the engine's turn and the check flag are not checked for a
// game set up ("setboard") from a position that cannot arise in play (see
// position_is_legal): the engine accepts such positions but cannot play them by the
// rules.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_interface.h"
#include "fuzz_support.h"
#include "hash/hashtable.h"
#include "misc/genrand.h"
#include "search/search.h"

namespace {

constexpr uint32_t NODE_BUDGET = 300;
constexpr unsigned long long MEMORY_CAP_MB = 64;
constexpr int THREADS_CAP = 2;
constexpr uint64_t SESSION_TABLE_ENTRIES = 1 << 14;
constexpr uint32_t FULL_HISTORY_PLIES = 64;

const char *argument_at(const char *input, size_t position) {
  const size_t length = strlen(input);
  return length >= position ? input + position : input + length;
}

// Prepares the line for the dispatcher; false when the harness leaves it out.
bool admit(char *line, size_t room, const command_t *command) {
  if (!command || !command->word) return true;
  const char *word = command->word;
  if (!strcmp(word, "bench") || !strcmp(word, "readfen")) return false;
  if (!strcmp(word, "perft") || !strcmp(word, "divide")) {
    const number_read_t<int64_t> depth = read_whole_number<int64_t>(argument_at(line, !strcmp(word, "divide") ? 7 : 6));
    return !depth.found || depth.value <= 2 || depth.value > 64;
  }
  if (!strcmp(word, "memory")) {
    const char *text = argument_at(line, 7);
    const number_read_t<uint64_t> megabytes = read_whole_number<uint64_t>(text);
    if (megabytes.found && *text != '-' && megabytes.value > MEMORY_CAP_MB)
      snprintf(line, room, "memory %llu", MEMORY_CAP_MB);
  }
  if (!strcmp(word, "cores")) {
    const char *text = argument_at(line, 6);
    const number_read_t<uint64_t> cores = read_whole_number<uint64_t>(text);
    if (cores.found && *text != '-' && cores.value > THREADS_CAP) snprintf(line, room, "cores %d", THREADS_CAP);
  }
  return true;
}

void start_session(loop_state_t &state) {
  init_loop_state(state);
  state.hash_size = SESSION_TABLE_ENTRIES;
}

void impose_budget(loop_state_t &state) {
  if (!state.game) return;
  state.game->limits.max_nodes = NODE_BUDGET;
  // The engine's turn takes its node limit from "nps" when no fixed time is set.
  if (state.nps == 0 || state.nps > int(NODE_BUDGET)) state.nps = int(NODE_BUDGET);
}

bool game_is_over(game_t *game) {
  std::vector<move_t> legal;
  legal_moves(legal, game->board);
  return legal.empty() || game->ply[game->moves_played].fifty_counter >= FIFTY_MOVE_LIMIT || count_repetition(game) > 2;
}

// The interface (fuzz_interface.h): while the engine thinks on its own move it sends
// nothing, as the engine does not ask then; when the engine waits for the opponent
// (pondering) or analyses, its question whether input waits is answered by sending the
// next line. A "random" sent that way goes as an empty line.
size_t rewrite_for_engine(char *line, size_t length) {
  const char *word = line + strspn(line, " \t");
  if (strcspn(word, " \t\r\n") == 6 && strncmp(word, "random", 6) == 0) {
    strcpy(line, "\n");
    return 1;
  }
  return length;
}

fuzz_interface_t the_interface;

bool interface_input_waiting() { return the_interface.input_waiting(); }

// The loop's test for a pass without reading, to ponder on the expected reply: pondering
// is on, a ponder move is known, the game is in play with the opponent to move, and no
// line waits. (A copy of command_loop's test, which is not visible from here: keep the
// two alike.)
bool ponder_pass_due(const loop_state_t &state) {
  const game_t *game = state.game;
  return state.may_ponder && game && game->ponder_move && state.in_play && !state.paused && !state.editing &&
         game->board.side_to_move != state.my_colour && !input_line_waiting();
}

void check_after_line(loop_state_t &state, const command_t *command, unsigned line_number, bool was_analysing) {
  FUZZ_CHECK(state.depth >= 1 && state.depth <= MAX_ITERATIONS, "line %u: search depth %d", line_number, state.depth);
  const char *word = command ? command->word : nullptr;
  if (word && !strcmp(word, "force")) FUZZ_CHECK(!state.in_play, "line %u: force mode not entered", line_number);
  game_t *game = state.game;
  if (!game) return;
  // In analysis "new" keeps analysing, and the analysis that follows reads the lines after
  // it (moves, "exit"): only a "new" outside analysis is checked.
  if (word && !strcmp(word, "new") && !was_analysing) {
    FUZZ_CHECK(
        game->moves_played == 0 && game->board.side_to_move == WHITE && state.in_play && state.my_colour == BLACK,
        "line %u: \"new\" left %u moves played", line_number, game->moves_played);
  }
  char where[64];
  snprintf(where, sizeof where, "line %u", line_number);
  const bool legal_start = check_history(game, where, game->moves_played <= FULL_HISTORY_PLIES || line_number % 8 == 0);
  check_position(game, where, legal_start);
  if (legal_start && state.in_play && !state.paused && !state.editing && !lines_put_aside() &&
      game->board.side_to_move == state.my_colour)
    FUZZ_CHECK(game_is_over(game), "line %u: the engine's turn was left unplayed with legal moves on the board",
               line_number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  // Program-wide settings a session may have changed.
  reset_input();
  sgenrand(1);

  static loop_state_t state;
  start_session(state);
  fuzz_interface_t &interface = the_interface;
  interface.open(data, size);
  interface.rewrite = rewrite_for_engine;
  fuzz_input_waiting = interface_input_waiting;

  // The command loop, with the read done here: a line the engine asked for while it
  // waited is taken from the input queue, as the loop takes it, any other line comes
  // straight from the input.
  static char line[LINE_BUFFER_SIZE];
  std::string taken;
  unsigned line_number = 0;
  for (;;) {
    rebuild_movelist(state);
    const bool ponder_pass = ponder_pass_due(state);
    const unsigned deliveries = interface.deliveries;
    if (ponder_pass) {
      line[0] = '\0';
    } else if (lines_put_aside() || interface.pending() || interface.closed) {
      const line_status status = next_loop_line(taken, false);
      snprintf(line, sizeof line, "%s", taken.c_str());
      if (status == line_status::END) break;  // the end of input ends the loop
      if (status == line_status::NONE) continue;
      if (status == line_status::TOO_LONG) continue;
    } else if (!interface.next_line(line)) {
      break;
    }
    line_number++;

    chomp(line);
    char *input = line;
    while (isspace(static_cast<unsigned char>(*input))) input++;
    const command_t *command = find_command(input);
    if (!admit(input, sizeof line - size_t(input - line), command)) continue;
    // "memory" may have been rewritten: find the row again.
    command = find_command(input);

    impose_budget(state);
    const bool was_analysing = state.game && state.game->limits.analysing;
    interface.engine_busy = true;
    const bool going_on = quietly([&] { return dispatch_line(state, input); });
    interface.engine_busy = false;
    if (!going_on) break;  // "quit"
    if (command && command->word && !strcmp(command->word, "random")) sgenrand(1);
    check_after_line(state, command, line_number, was_analysing);
    // A pass meant for pondering that neither pondered nor dropped the ponder move
    // leaves the loop where it was: the engine would spin, taking pass after pass
    // without reading, until a line comes.
    if (ponder_pass && interface.deliveries == deliveries && !input_line_waiting())
      FUZZ_CHECK(!ponder_pass_due(state),
                 "line %u: idle with a ponder move and nothing to ponder (in play %d, engine's side %d, side to "
                 "move %d): the loop spins without reading",
                 line_number, state.in_play, state.my_colour, state.game->board.side_to_move);
  }
  fuzz_input_waiting = nullptr;
  interface.close_input();
  end_game(state.game);
  state.game = nullptr;
  return 0;
}
