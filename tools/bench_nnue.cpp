// Search speed with and without the learned evaluation, in one run on one core: the bench
// positions searched to a depth with the hand-written evaluation in every game, with the
// built-in networks (as the engine plays: a game without one keeps the hand-written
// evaluation), and with a random test network for every game; prints the nodes per second
// of each and their ratio to the first.
//   bench_nnue [depth]

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "interface/interface.h"
#include "nnue/inference.h"
#include "nnue/networks.h"
#include "nnue/random_network.h"
#include "search/search.h"

namespace {

constexpr int DEFAULT_DEPTH = 9;

uint64_t nodes_per_second(const bench_result_t &result) {
  return result.milliseconds ? result.nodes * 1000 / result.milliseconds : result.nodes;
}

// A random network for every game, loaded as EvalFile loads one.
bool load_test_networks() {
  char dir[] = "/tmp/bench-nnue-XXXXXX";
  if (!mkdtemp(dir)) return false;
  bool loaded = true;
  for (int game = 0; game < NUM_GAMES; game++) {
    random_network_shape_t shape;
    shape.game = game_kinds(game);
    shape.seed = 1 + uint64_t(game);
    const std::string path = std::string(dir) + "/net" + std::to_string(game) + ".tvnn";
    std::ofstream(path, std::ios::binary) << encode_network(*make_random_network(shape));
    const std::string problem = load_game_network(game_kinds(game), path);
    if (!problem.empty()) {
      fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
      loaded = false;
    }
    remove(path.c_str());
  }
  rmdir(dir);
  return loaded;
}

}  // namespace

int main(int argc, char **argv) {
  initialise_engine();
  const int depth = argc > 1 ? atoi(argv[1]) : DEFAULT_DEPTH;
  for (int game = 0; game < NUM_GAMES; game++) unload_game_network(game_kinds(game));
  const bench_result_t hand_written = run_bench(depth, false);
  const bench_result_t built_in = run_bench(depth, true);
  if (!load_test_networks()) return 1;
  const bench_result_t test_networks = run_bench(depth, true);
  const uint64_t without = nodes_per_second(hand_written);
  printf("depth %d, inference %s\n", depth, inference_instructions());
  const struct {
    const char *name;
    const bench_result_t &result;
  } runs[] = {{"hand-written", hand_written}, {"built-in networks", built_in}, {"test networks", test_networks}};
  for (const auto &run : runs) {
    const uint64_t nps = nodes_per_second(run.result);
    printf("%-18s %10llu nodes %6llu ms %9llu nps  %.3f\n", run.name, (unsigned long long)run.result.nodes,
           (unsigned long long)run.result.milliseconds, (unsigned long long)nps,
           without ? double(nps) / double(without) : 0.0);
  }
  return 0;
}
