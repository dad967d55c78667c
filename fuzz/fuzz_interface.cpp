#include "fuzz_interface.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "misc/input.h"

void fuzz_interface_t::open(const uint8_t *bytes, size_t count) {
  data = bytes;
  size = count;
  at = 0;
  closed = false;
  engine_busy = false;
  deliveries = 0;
}

void fuzz_interface_t::close_input() {
  if (!closed) take_input_end();
  closed = true;
}

bool fuzz_interface_t::pending() const { return !closed && new_input_line_waiting(); }

size_t fuzz_interface_t::next_line(char *buffer) {
  if (at >= size) return 0;
  const uint8_t *end = static_cast<const uint8_t *>(memchr(data + at, '\n', size - at));
  const size_t length = (end ? size_t(end - data) : size) - at;
  const size_t kept = std::min(length, FUZZ_MAX_LINE);
  memcpy(buffer, data + at, kept);
  buffer[kept] = '\n';
  buffer[kept + 1] = '\0';
  at += length + 1;
  return kept + 1;
}

bool fuzz_interface_t::input_waiting() {
  if (closed || pending()) return true;
  if (!engine_busy) return false;
  deliver();
  return true;
}

void fuzz_interface_t::deliver() {
  deliveries++;
  static char buffer[FUZZ_MAX_LINE + 32];
  size_t length = next_line(buffer);
  if (length == 0) {
    close_input();
    return;
  }
  const char *word = buffer + strspn(buffer, " \t");
  if (strncmp(word, "quit", 4) == 0 && (word[4] == '\0' || isspace(static_cast<unsigned char>(word[4])))) {
    close_input();
    return;
  }
  if (rewrite) length = rewrite(buffer, length);
  take_input_bytes(buffer, length);
}
