#pragma once
// The debug log: every line the engine reads and writes, appended to a file with the time
// and the direction, ">>" for a line read and "<<" for one written, flushed line by line.

#include <string>
#include <string_view>

// Logs to the file at `path` from now on, or to none when the path is empty. The answer
// is empty when that was done, else the reason the file cannot be written, and then
// nothing is logged (the file logged to before is closed all the same).
std::string set_debug_log(const std::string &path);
// A line the engine takes, without its line end.
void log_input_line(std::string_view line);
// Text written: each whole line is logged, and the start of a line waits for its end (or
// for the next line read, which it came before).
void log_output(std::string_view text);
