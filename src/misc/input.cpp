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

struct aside_line_t {
  std::string text;
  line_status status;
};

// The one reader of standard input: the bytes read and not yet taken, and the lines
// kept for the command loop while the engine thought. There is one standard input, so
// there is one of these.
struct input_reader_t {
  char bytes[LINE_BUFFER_SIZE];
  size_t start = 0, end = 0;  // unread bytes are bytes[start, end)
  bool ended = false;
  bool skipping = false;  // inside an over-long line already answered
  std::deque<aside_line_t> aside;

  const char *newline_in_buffer() const { return static_cast<const char *>(memchr(bytes + start, '\n', end - start)); }
  void fill(bool wait);
  void skip_over_long_rest();
  bool line_ready();
};

input_reader_t reader;

// Reads what standard input holds into the buffer; blocks only when `wait` is true.
void input_reader_t::fill(bool wait) {
  if (ended) return;
  if (!wait && !keyboard_input_waiting()) return;
  if (start > 0) {
    memmove(bytes, bytes + start, end - start);
    end -= start;
    start = 0;
  }
  if (end == sizeof bytes) return;
  ssize_t got;
  do got = read(STDIN_FILENO, bytes + end, sizeof bytes - end);
  while (got < 0 && errno == EINTR);
  if (got <= 0)
    ended = true;
  else
    end += size_t(got);
}

// Drops the rest of an over-long line once its end is in the buffer.
void input_reader_t::skip_over_long_rest() {
  while (skipping) {
    if (const char *newline = newline_in_buffer()) {
      start = size_t(newline - bytes) + 1;
      skipping = false;
      return;
    }
    start = end = 0;
    if (ended) {
      skipping = false;
      return;
    }
    if (!keyboard_input_waiting()) return;
    fill(false);
  }
}

bool input_reader_t::line_ready() {
  skip_over_long_rest();
  if (skipping) return false;
  return newline_in_buffer() || end - start == sizeof bytes || ended;
}

// The text without its trailing blanks and carriage return, at most a buffer's length.
void copy_stripped(std::string &line, const char *text, size_t length) {
  if (length > LINE_BUFFER_SIZE - 1) length = LINE_BUFFER_SIZE - 1;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r')) length--;
  line.assign(text, length);
}

}  // namespace

bool new_input_line_waiting() {
  if (reader.line_ready()) return true;
  reader.fill(false);
  return reader.line_ready();
}

bool input_line_waiting() { return !reader.aside.empty() || new_input_line_waiting(); }

bool input_ended() { return reader.ended && reader.start == reader.end; }

line_status read_input_line(std::string &line, bool wait) {
  line.clear();
  for (;;) {
    reader.skip_over_long_rest();
    if (!reader.skipping) {
      const char *start = reader.bytes + reader.start;
      if (const char *newline = reader.newline_in_buffer()) {
        copy_stripped(line, start, size_t(newline - start));
        reader.start = size_t(newline - reader.bytes) + 1;
        return line_status::LINE;
      }
      const size_t held = reader.end - reader.start;
      if (held == sizeof reader.bytes) {
        copy_stripped(line, start, held);
        reader.start = reader.end = 0;
        reader.skipping = true;
        return line_status::TOO_LONG;
      }
      if (reader.ended) {
        if (held == 0) return line_status::END;
        copy_stripped(line, start, held);  // a last line without its line end
        reader.start = reader.end;
        return line_status::LINE;
      }
    }
    if (!wait && !keyboard_input_waiting()) return line_status::NONE;
    reader.fill(true);
  }
}

void put_aside_line(const char *line, line_status status) { reader.aside.push_back({line, status}); }

bool lines_put_aside() { return !reader.aside.empty(); }

line_status take_aside_line(std::string &line) {
  if (reader.aside.empty()) return line_status::NONE;
  const aside_line_t &kept = reader.aside.front();
  copy_stripped(line, kept.text.data(), kept.text.size());
  const line_status status = kept.status;
  reader.aside.pop_front();
  return status;
}

line_status next_loop_line(std::string &line, bool wait) {
  const line_status kept = take_aside_line(line);
  return kept != line_status::NONE ? kept : read_input_line(line, wait);
}

void reset_input() {
  reader.start = reader.end = 0;
  reader.ended = reader.skipping = false;
  reader.aside.clear();
}
