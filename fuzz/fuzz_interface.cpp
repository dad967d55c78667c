#include "fuzz_interface.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"

void fuzz_interface_t::open(const uint8_t *bytes, size_t count) {
  data = bytes;
  size = count;
  at = 0;
  closed = false;
  engine_busy = false;
  deliveries = 0;
  int fds[2];
  FUZZ_CHECK(pipe(fds) == 0, "no pipe");
  FUZZ_CHECK(dup2(fds[0], STDIN_FILENO) == STDIN_FILENO, "no dup2");
  ::close(fds[0]);
  write_fd = fds[1];
  clearerr(stdin);
}

void fuzz_interface_t::close_input() {
  if (write_fd >= 0) ::close(write_fd);
  write_fd = -1;
  closed = true;
}

size_t fuzz_interface_t::pending() const {
  int count = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &count) != 0) return 0;
  return count > 0 ? size_t(count) : 0;
}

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
  if (closed || pending() > 0) return true;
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
  FUZZ_CHECK(write(write_fd, buffer, length) == ssize_t(length), "pipe write");
}
