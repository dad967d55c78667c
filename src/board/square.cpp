// Square texts: the reading of a square's name.

#include "board/square.h"

int read_square(const char *text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return pack_rank_file(text[1] - '1', text[0] - 'a');
}
