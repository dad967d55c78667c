// The learned evaluation's options as both protocols give them: the file to load and the
// notice of a refused embedded network.

#include "nnue/networks.h"

#include "interface/interface.h"

std::string set_eval_file(game_kinds game, const std::string &path) {
  const std::string game_name = rules_of(game).name;
  if (path.empty()) {
    unload_game_network(game);
    const std::string embedded = game_network_name(game);
    return embedded.empty() ? "EvalFile: no network built in for " + game_name + "; the hand-written evaluation plays"
                            : "EvalFile: the network built in for " + game_name + ", " + embedded;
  }
  const std::string problem = load_game_network(game, path);
  if (!problem.empty()) return "EvalFile " + path + ": " + problem + "; the network in use is kept";
  return "EvalFile " + path + ": loaded, a network for " + game_name;
}

std::string network_notice(game_kinds game) {
  const char *problem = embedded_network_problem(game);
  if (!problem) return "";
  return std::string("the network built in for ") + rules_of(game).name + " is refused (" + problem +
         "); the hand-written evaluation plays";
}
