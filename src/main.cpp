// Tolvaren: a chess engine for orthodox, Spartan, Seirawan and Berolina chess, speaking
// the xboard protocol or UCI on standard input and output. The first line decides which.

#include <cstring>
#include <string>

#include "input.h"
#include "interface.h"
#include "uci.h"
#include "xboard.h"

int main(int, char **) {
  initialise_engine();
  write_greeting();
  std::string first;
  const line_status status = read_input_line(first, true);
  const char *line = first.c_str();
  while (*line == ' ' || *line == '\t') line++;
  if (status == line_status::LINE && strcmp(line, "uci") == 0) {
    write_output("\n");  // ends the prompt's line
    return uci_loop();
  }
  put_aside_line(first.c_str(), status);
  return command_loop();
}
