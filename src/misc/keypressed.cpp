// Whether a line (or the end of input) waits on standard input, without reading it.

#include "keypressed.h"

#include <sys/select.h>
#include <unistd.h>

bool keyboard_input_waiting() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(STDIN_FILENO, &readfds);
  timeval timeout = {0, 0};
  return select(STDIN_FILENO + 1, &readfds, nullptr, nullptr, &timeout) > 0 && FD_ISSET(STDIN_FILENO, &readfds);
}

bool wait_for_input(int milliseconds) {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(STDIN_FILENO, &readfds);
  timeval timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000};
  return select(STDIN_FILENO + 1, &readfds, nullptr, nullptr, &timeout) > 0;
}
