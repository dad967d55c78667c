// Lines from the interface. Standard input is read with read(2) into a buffer of our
// own, so a poll never blocks and no line is split or lost: a line the search has seen
// waiting is complete when it is taken, and one too long for the buffer is refused whole.

#include "input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace {

struct reader_t {
  char bytes[LINE_BUFFER_SIZE];
  size_t start = 0, end = 0;  // unread bytes are bytes[start, end)
  bool ended = false;
  bool skipping = false;  // inside an over-long line already answered
};

reader_t reader;

struct aside_t {
  std::string text;
  line_status status;
};
std::deque<aside_t> aside;

const char *newline_in_buffer() {
  return static_cast<const char *>(memchr(reader.bytes + reader.start, '\n', reader.end - reader.start));
}

// Reads what standard input holds into the buffer; blocks only when `wait` is true.
void fill(bool wait) {
  if (reader.ended) return;
  if (!wait && !keyboard_input_waiting()) return;
  if (reader.start > 0) {
    memmove(reader.bytes, reader.bytes + reader.start, reader.end - reader.start);
    reader.end -= reader.start;
    reader.start = 0;
  }
  if (reader.end == sizeof reader.bytes) return;
  ssize_t got;
  do got = read(STDIN_FILENO, reader.bytes + reader.end, sizeof reader.bytes - reader.end);
  while (got < 0 && errno == EINTR);
  if (got <= 0)
    reader.ended = true;
  else
    reader.end += size_t(got);
}

// Drops the rest of an over-long line once its end is in the buffer.
void skip_over_long_rest() {
  while (reader.skipping) {
    if (const char *newline = newline_in_buffer()) {
      reader.start = size_t(newline - reader.bytes) + 1;
      reader.skipping = false;
      return;
    }
    reader.start = reader.end = 0;
    if (reader.ended) {
      reader.skipping = false;
      return;
    }
    if (!keyboard_input_waiting()) return;
    fill(false);
  }
}

bool line_ready() {
  skip_over_long_rest();
  if (reader.skipping) return false;
  return newline_in_buffer() || reader.end - reader.start == sizeof reader.bytes || reader.ended;
}

void copy_stripped(char *buffer, const char *text, size_t length) {
  if (length > LINE_BUFFER_SIZE - 1) length = LINE_BUFFER_SIZE - 1;
  memcpy(buffer, text, length);
  while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '\t' || buffer[length - 1] == '\r'))
    length--;
  buffer[length] = '\0';
}

}  // namespace

bool new_input_line_waiting() {
  if (line_ready()) return true;
  fill(false);
  return line_ready();
}

bool input_line_waiting() { return !aside.empty() || new_input_line_waiting(); }

bool input_ended() { return reader.ended && reader.start == reader.end; }

line_status read_input_line(char *buffer, bool wait) {
  buffer[0] = '\0';
  for (;;) {
    skip_over_long_rest();
    if (!reader.skipping) {
      const char *start = reader.bytes + reader.start;
      if (const char *newline = newline_in_buffer()) {
        copy_stripped(buffer, start, size_t(newline - start));
        reader.start = size_t(newline - reader.bytes) + 1;
        return line_status::LINE;
      }
      const size_t held = reader.end - reader.start;
      if (held == sizeof reader.bytes) {
        copy_stripped(buffer, start, held);
        reader.start = reader.end = 0;
        reader.skipping = true;
        return line_status::TOO_LONG;
      }
      if (reader.ended) {
        if (held == 0) return line_status::END;
        copy_stripped(buffer, start, held);  // a last line without its line end
        reader.start = reader.end;
        return line_status::LINE;
      }
    }
    if (!wait && !keyboard_input_waiting()) return line_status::NONE;
    fill(true);
  }
}

void put_aside_line(const char *line, line_status status) { aside.push_back({line, status}); }

bool lines_put_aside() { return !aside.empty(); }

line_status take_aside_line(char *buffer) {
  if (aside.empty()) return line_status::NONE;
  copy_stripped(buffer, aside.front().text.data(), aside.front().text.size());
  const line_status status = aside.front().status;
  aside.pop_front();
  return status;
}

line_status next_loop_line(char *buffer, bool wait) {
  const line_status kept = take_aside_line(buffer);
  return kept != line_status::NONE ? kept : read_input_line(buffer, wait);
}

void reset_input() {
  reader.start = reader.end = 0;
  reader.ended = reader.skipping = false;
  aside.clear();
}
