// A network of random weights written to a file, for loading with EvalFile where the
// engine's own tests cannot reach it (another processor, another system): the same seed
// gives the same file on every machine, so the searches it leads must agree everywhere.
//   random_network GAME SEED FILE      GAME: normal, spartan, seirawan or berolina

#include "nnue/random_network.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "interface/interface.h"
#include "nnue/network.h"

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: random_network GAME SEED FILE\n");
    return 2;
  }
  const variant_t *variant = variant_named(argv[1]);
  const number_read_t<uint64_t> seed = read_whole_number<uint64_t>(argv[2]);
  if (!variant || variant->chess960) {
    fprintf(stderr, "random_network: no game %s (normal, spartan, seirawan or berolina)\n", argv[1]);
    return 2;
  }
  if (!seed.found || !seed.in_range || !seed.rest.empty()) {
    fprintf(stderr, "random_network: the seed is a whole number: %s\n", argv[2]);
    return 2;
  }
  initialise_engine();
  random_network_shape_t shape;
  shape.game = variant->kind;
  shape.seed = seed.value;
  std::ofstream file(argv[3], std::ios::binary);
  file << encode_network(*make_random_network(shape));
  if (!file.flush()) {
    fprintf(stderr, "random_network: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
