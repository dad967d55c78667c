#pragma once
// The interface played by the targets fed lines (commands, uci): the fuzz input, split
// at newlines, goes to the engine's input queue as its reader would queue it. The target
// takes lines for its loop part with next_line; while the engine handles a line and
// asks whether input waits, input_waiting sends it the next line, or closes the input
// after the last. A "quit" the engine would read that way (it exits the process) closes
// the input instead, which ends the session the same way.

#include <cstddef>
#include <cstdint>

inline constexpr size_t FUZZ_MAX_LINE = 4096;

struct fuzz_interface_t {
  const uint8_t *data = nullptr;
  size_t size = 0, at = 0;
  bool closed = false;
  bool engine_busy = false;  // inside a line's handling: the engine asks while it thinks
  unsigned deliveries = 0;
  // Changes a line before it is sent: the text with its newline and the length of both;
  // returns the new length. The buffer has room for FUZZ_MAX_LINE + 32 characters.
  size_t (*rewrite)(char *line, size_t length) = nullptr;

  void open(const uint8_t *bytes, size_t count);
  void close_input();
  // Whether a line sent waits in the queue, not yet read by the engine.
  bool pending() const;
  // The next line of the input with its newline, cut to FUZZ_MAX_LINE characters before
  // it, NUL-terminated into a buffer of FUZZ_MAX_LINE + 2 at least; its length with the
  // newline (it may hold NUL bytes), 0 at the end.
  size_t next_line(char *buffer);
  // The engine's question whether input waits, answered by sending a line while it is
  // busy with one.
  bool input_waiting();

 private:
  void deliver();
};
