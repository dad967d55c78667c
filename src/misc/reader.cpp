// The reader of standard input: one thread, started on the first look for a line, that
// alone reads standard input, blocking in the read, and hands what it reads to the queue
// until the input ends. Nothing else touches standard input, so nothing needs to ask
// whether it is readable.

#include "misc/reader.h"

#include <cerrno>
#include <mutex>
#include <thread>

#include "misc/input.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr size_t READ_CHUNK = 4096;

// Up to `size` bytes of standard input, as many as have come (blocking until some have);
// 0 at the end of input, negative on an error.
long read_standard_input(char *bytes, size_t size) {
#ifdef _WIN32
  return _read(0, bytes, unsigned(size));
#else
  ssize_t got;
  do got = read(STDIN_FILENO, bytes, size);
  while (got < 0 && errno == EINTR);
  return long(got);
#endif
}

void read_until_end() {
  char bytes[READ_CHUNK];
  for (;;) {
    const long got = read_standard_input(bytes, sizeof bytes);
    if (got <= 0) break;
    take_input_bytes(bytes, size_t(got));
  }
  take_input_end();
}

}  // namespace

void collect_input() {
  static std::once_flag started;
  // The thread is left to run: it ends with the input, or with the program.
  std::call_once(started, [] { std::thread(read_until_end).detach(); });
}
