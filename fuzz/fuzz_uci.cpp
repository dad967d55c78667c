// Fuzz target: the UCI front end fed any sequence of lines.
//
// The target plays the interface. The input is split at newlines; each line goes to
// the session's idle handler (uci_line), which runs the command and, for "go", its
// search. While the engine searches or waits for "stop"/"ponderhit" and asks whether
// input waits, the next line is queued as its reader of standard input would, so
// the search meets every kind of line while it thinks: lines it answers at once
// ("isready"), lines that end it ("stop", "quit", and "position" or "go" for a search
// without a limit), lines it keeps for later. Lines it kept come back to the loop
// part first, as in the real loop. After the last line the input is closed.
//
// Lines are changed only to keep a run short and small: every "go" gets a node budget
// ("nodes 300" appended; the last number given wins), a "Hash" above 64 megabytes is
// set as 64, "Threads" above 2 as 2, and a "quit" the engine would read while searching closes the input
// instead (the process would exit).
//
// Checks after every line: the session's position is consistent (check_position) and
// its history replays (check_history); the search left no root-move restriction and no
// node limit behind.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_interface.h"
#include "fuzz_support.h"
#include "misc/genrand.h"
#include "misc/input.h"
#include "uci/uci.h"

namespace {

constexpr const char *NODE_BUDGET = " nodes 300";
constexpr long MEMORY_CAP_MB = 64;
constexpr int THREADS_CAP = 2;

// Shortens a line to what the harness hands over (see above); the buffer has room
// for FUZZ_MAX_LINE + 32 characters.
void admit(char *line) {
  const char *word = line + strspn(line, " \t");
  if (strncmp(word, "go", 2) == 0 && (word[2] == '\0' || word[2] == ' ' || word[2] == '\t')) {
    strcat(line, NODE_BUDGET);
    return;
  }
  if (strncmp(word, "setoption", 9) != 0) return;
  // "... Hash value N" and "... Threads value N": a big N becomes the cap.
  char *value = strstr(line, "value ");
  if (!value) return;
  const int64_t number = read_whole_number<int64_t>(value + 6).value;
  const char *hash = strcasestr(line, "hash"), *threads = strcasestr(line, "threads");
  if (hash && hash < value && number > MEMORY_CAP_MB) snprintf(value, FUZZ_MAX_LINE, "value %ld", MEMORY_CAP_MB);
  if (threads && threads < value && number > THREADS_CAP) snprintf(value, FUZZ_MAX_LINE, "value %d", THREADS_CAP);
}

// A line the engine would read while it searches is shortened as the loop part's are.
size_t rewrite_for_engine(char *line, size_t length) {
  line[length - 1] = '\0';
  admit(line);
  length = strlen(line);
  line[length] = '\n';
  line[length + 1] = '\0';
  return length + 1;
}

fuzz_interface_t the_interface;

bool interface_input_waiting() { return the_interface.input_waiting(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  reset_input();
  sgenrand(1);
  fuzz_interface_t &interface = the_interface;
  interface.open(data, size);
  interface.rewrite = rewrite_for_engine;
  fuzz_input_waiting = interface_input_waiting;
  uci_session_t session;
  uci_begin(session);

  static char line[LINE_BUFFER_SIZE];
  std::string taken;
  unsigned line_number = 0;
  for (;;) {
    if (lines_put_aside() || interface.pending() || interface.closed) {
      const line_status status = next_loop_line(taken, false);
      snprintf(line, sizeof line, "%s", taken.c_str());
      if (status == line_status::END) break;
      if (status != line_status::LINE) continue;
    } else if (const size_t length = interface.next_line(line)) {
      line[length - 1] = '\0';
      admit(line);
    } else {
      break;
    }
    line_number++;
    interface.engine_busy = true;
    const bool going_on = quietly([&] { return uci_line(session, line); });
    interface.engine_busy = false;
    if (!going_on) break;

    game_t *game = session.game;
    FUZZ_CHECK(game, "line %u: the session has no game", line_number);
    FUZZ_CHECK(game->limits.search_moves.empty() && game->limits.max_nodes == 0,
               "line %u: a search left its limits behind", line_number);
    char where[64];
    snprintf(where, sizeof where, "line %u", line_number);
    const bool legal_start = check_history(game, where);
    check_position(game, where, legal_start);
  }
  fuzz_input_waiting = nullptr;
  interface.close_input();
  uci_end(session);
  return 0;
}
