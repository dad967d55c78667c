// Fuzz target: the UCI front end fed any sequence of lines.
//
// The target plays the interface. The input is split at newlines; each line goes to
// the session's idle handler (uci_line), which runs the command and, for "go", its
// search. While the engine searches or waits for "stop"/"ponderhit" and asks whether
// input waits, the next line is sent through the pipe that is its standard input, so
// the search meets every kind of line while it thinks: lines it answers at once
// ("isready"), lines that end it ("stop", "quit", and "position" or "go" for a search
// without a limit), lines it keeps for later. Lines it kept come back to the loop
// part first, as in the real loop. After the last line the input is closed.
//
// Lines are changed only to keep a run short and small: every "go" gets a node budget
// ("nodes 300" appended; the last number given wins), a "Hash" above 64 megabytes is
// set as 64, and a "quit" the engine would read while searching closes the input
// instead (the process would exit).
//
// Checks after every line: the session's position is consistent (check_position) and
// its history replays (check_history); the search left no root-move restriction and no
// node limit behind.

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "genrand.h"
#include "input.h"
#include "uci.h"

namespace {

constexpr size_t MAX_LINE = 4096;
constexpr const char *NODE_BUDGET = " nodes 300";
constexpr long MEMORY_CAP_MB = 64;

// Shortens a line to what the harness hands over (see above); the buffer has room
// for MAX_LINE + 32 characters.
void admit(char *line) {
  const char *word = line + strspn(line, " \t");
  if (strncmp(word, "go", 2) == 0 && (word[2] == '\0' || word[2] == ' ' || word[2] == '\t')) {
    strcat(line, NODE_BUDGET);
    return;
  }
  if (strncmp(word, "setoption", 9) != 0) return;
  // "... Hash value N": a big N becomes the cap.
  char *value = strstr(line, "value ");
  const char *hash = strcasestr(line, "hash");
  if (!value || !hash || hash > value) return;
  const long megabytes = strtol(value + 6, nullptr, 10);
  if (megabytes > MEMORY_CAP_MB) snprintf(value, MAX_LINE, "value %ld", MEMORY_CAP_MB);
}

struct interface_t {
  const uint8_t *data = nullptr;
  size_t size = 0, at = 0;
  int write_fd = -1;
  bool closed = false;
  bool engine_busy = false;

  void open(const uint8_t *bytes, size_t count) {
    data = bytes;
    size = count;
    at = 0;
    closed = false;
    int fds[2];
    FUZZ_CHECK(pipe(fds) == 0, "no pipe");
    FUZZ_CHECK(dup2(fds[0], STDIN_FILENO) == STDIN_FILENO, "no dup2");
    ::close(fds[0]);
    write_fd = fds[1];
  }

  void close_input() {
    if (write_fd >= 0) ::close(write_fd);
    write_fd = -1;
    closed = true;
  }

  size_t pending() const {
    int count = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &count) != 0) return 0;
    return count > 0 ? size_t(count) : 0;
  }

  // The next line of the input, without its newline, cut to MAX_LINE; false at the end.
  bool next_line(char *buffer) {
    if (at >= size) return false;
    const uint8_t *end = static_cast<const uint8_t *>(memchr(data + at, '\n', size - at));
    const size_t length = (end ? size_t(end - data) : size) - at;
    const size_t kept = std::min(length, MAX_LINE);
    memcpy(buffer, data + at, kept);
    buffer[kept] = '\0';
    at += length + 1;
    return true;
  }

  // The engine asks while it searches: the next line, or the end of input.
  void deliver() {
    static char buffer[MAX_LINE + 32];
    if (!next_line(buffer)) {
      close_input();
      return;
    }
    const char *word = buffer + strspn(buffer, " \t");
    if (strncmp(word, "quit", 4) == 0 && (word[4] == '\0' || isspace(static_cast<unsigned char>(word[4])))) {
      close_input();
      return;
    }
    admit(buffer);
    const size_t length = strlen(buffer);
    buffer[length] = '\n';
    FUZZ_CHECK(write(write_fd, buffer, length + 1) == ssize_t(length + 1), "pipe write");
  }
};

interface_t the_interface;

bool interface_input_waiting() {
  interface_t &interface = the_interface;
  if (interface.closed || interface.pending() > 0) return true;
  if (!interface.engine_busy) return false;
  interface.deliver();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_initialise();
  reset_input();
  sgenrand(1);
  interface_t &interface = the_interface;
  interface.open(data, size);
  fuzz_input_waiting = interface_input_waiting;
  uci_begin();

  static char line[LINE_BUFFER_SIZE];
  unsigned line_number = 0;
  for (;;) {
    if (lines_put_aside() || interface.pending() > 0 || interface.closed) {
      const line_status status = next_loop_line(line, false);
      if (status == line_status::END) break;
      if (status != line_status::LINE) continue;
    } else if (interface.next_line(line)) {
      admit(line);
    } else {
      break;
    }
    line_number++;
    interface.engine_busy = true;
    const bool going_on = quietly([&] { return uci_line(line); });
    interface.engine_busy = false;
    if (!going_on) break;

    game_t *game = uci_game();
    FUZZ_CHECK(game, "line %u: the session has no game", line_number);
    FUZZ_CHECK(game->search_moves.empty() && game->max_nodes == 0, "line %u: a search left its limits behind",
               line_number);
    char where[64];
    snprintf(where, sizeof where, "line %u", line_number);
    const bool legal_start = check_history(game, where);
    check_position(game, where, legal_start);
  }
  fuzz_input_waiting = nullptr;
  interface.close_input();
  uci_end();
  return 0;
}
