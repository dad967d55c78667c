// Tolvaren: a chess engine for orthodox, Spartan, Seirawan and Berolina chess,
// speaking the xboard protocol on standard input and output.

#include "xboard.h"

int main(int, char **) { return command_loop(); }
