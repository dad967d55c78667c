#pragma once
// Lines from the interface: standard input read without blocking the search, split
// into lines, and the lines put aside while the engine thought, which the command loop
// takes before anything new.

#include <cstddef>
#include <string>

#include "keypressed.h"

inline constexpr size_t LINE_BUFFER_SIZE = 65536;  // the longest line taken is one less

enum class line_status { NONE, LINE, TOO_LONG, END };

// Whether a whole line, or the end of input, is ready to be read: a line put aside
// counts, and so does a complete line on standard input. Never blocks.
bool input_line_waiting();
// Whether a whole line is ready on standard input itself (lines put aside not counted).
bool new_input_line_waiting();
// The next line of standard input (never a line put aside), its line end and trailing
// blanks stripped, into `line` (at most LINE_BUFFER_SIZE - 1 characters). When `wait` is
// false it answers NONE rather than wait for a line. A line longer than the buffer is
// answered TOO_LONG once, with its first characters, and the rest of it is skipped.
// Readers take the line as the text before its first NUL byte, if it has one.
line_status read_input_line(std::string &line, bool wait);
// Whether standard input has ended.
bool input_ended();

// Lines kept for the command loop while the engine thought, oldest first.
void put_aside_line(const char *line, line_status status);
bool lines_put_aside();
line_status take_aside_line(std::string &line);
// The next line for a command loop: a line put aside while the engine thought, else one
// from standard input (waiting for it when `wait`). NONE when `wait` is false and none is
// there.
line_status next_loop_line(std::string &line, bool wait);
// Forgets the reader's state: the buffered bytes, the end of input and the lines put
// aside (for a new input stream).
void reset_input();
