#pragma once
// Lines from the interface: the queue the reader of standard input fills, the lines put
// aside while the engine thought, which the command loop takes before anything new, and
// the waits for a line.

#include <cstddef>
#include <string>

inline constexpr size_t LINE_BUFFER_SIZE = 65536;  // the longest line taken is one less

enum class line_status { NONE, LINE, TOO_LONG, END };

// Filling the queue (the reader) ----------------------------------------------------------
// Bytes of standard input as they come: each whole line is queued in order. A line longer
// than the buffer is queued TOO_LONG once, with its first characters, and the rest of it
// is skipped.
void take_input_bytes(const char *bytes, size_t count);
// The end of standard input: a last line without its line end is queued, then the end.
void take_input_end();

// Taking lines -----------------------------------------------------------------------------
// Whether a whole line, or the end of input, is ready to be read: a line put aside
// counts, and so does a queued line. Never blocks.
bool input_line_waiting();
// Whether a queued line, or the end of input, is ready (lines put aside not counted).
bool new_input_line_waiting();
// The next queued line (never a line put aside), its line end and trailing blanks
// stripped, into `line` (at most LINE_BUFFER_SIZE - 1 characters). When `wait` is false
// it answers NONE rather than wait for a line. Readers take the line as the text before
// its first NUL byte, if it has one.
line_status read_input_line(std::string &line, bool wait);
// Whether standard input has ended and every line of it has been taken.
bool input_ended();
// Blocks until a line or the end of input is queued.
void wait_for_input_line();

// Lines kept for the command loop while the engine thought, oldest first.
void put_aside_line(const char *line, line_status status);
bool lines_put_aside();
line_status take_aside_line(std::string &line);
// The next line for a command loop: a line put aside while the engine thought, else one
// from the queue (waiting for it when `wait`). NONE when `wait` is false and none is
// there.
line_status next_loop_line(std::string &line, bool wait);
// Forgets the queue's state: the lines queued, the part of a line read, the end of input
// and the lines put aside (for a new input stream).
void reset_input();
