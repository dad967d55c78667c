// Square texts: the names of the squares and the reading of one.

#include "square.h"

#include <cstdio>
#include <cstdlib>

char *square_names[64];

void load_square_names(int files, int ranks) {
  for (char *&name : square_names) {
    free(name);
    name = nullptr;
  }
  for (int f = 0; f < files && f < 8; f++) {
    for (int r = 1; r <= ranks && r <= 8; r++) {
      char *name = static_cast<char *>(malloc(10));
      if (!name) continue;
      snprintf(name, 10, "%c%d", 'a' + f, r);
      square_names[f + 8 * (r - 1)] = name;
    }
  }
}

int read_square(const char *text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
  return pack_rank_file(text[1] - '1', text[0] - 'a');
}
