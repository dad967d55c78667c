// Fits the evaluation weights of one game to game results:
//
//   tune --game GAME [--passes N] [--prior P] [--only NAMES] [--fold F] [--patience N] [--limit N]
//        [--weights FILE] [--out FILE] POSITIONS...
//
// POSITIONS are files of lines "FEN|RESULT" (tools/tune/pgn-to-positions.js). Each
// position is resolved to a quiet one by the quiescence search's best line; every tenth
// game is held out. The scaling constant K is fitted first, then a local search moves one
// weight at a time, as long as the error on the other nine games goes down. --only takes
// a comma-separated list of weight names or their beginnings ("piece_value,bishop_pair")
// and leaves the other weights as they are; --fold F holds out games n with n % 10 == F
// (default 9), to see whether what one split shows holds for the others; --patience N
// (default 2, 0: never) is the number of passes without a lower held-out error after
// which the search stops. Each pass
// prints both errors; the search stops when the held-out error has not fallen for two
// passes, and the weights of the pass where it was lowest go to FILE (or standard output)
// as the initialiser of the game's set in src/eval/weights.cpp.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/weights.h"
#include "interface/interface.h"
#include "tuner.h"

namespace {

constexpr int HELD_OUT_EVERY = 10;  // game numbers n with n % 10 == fold (9 unless told) are held out
constexpr int MAX_STEPS_IN_A_ROW = 8;
constexpr int PATIENCE = 2;  // passes without a lower held-out error before the search stops

int usage() {
  fprintf(stderr,
          "usage: tune --game normal|spartan|seirawan|berolina [--passes N] [--prior P] [--only NAMES]\n"
          "            [--fold F] [--patience N] [--limit N] [--weights FILE] [--out FILE] POSITIONS...\n");
  return 2;
}

void write_weights(const std::string &out, const eval_weights_t &w, const char *title) {
  const std::string text = tune::format_weights(w, title);
  if (out.empty()) {
    fputs(text.c_str(), stdout);
    return;
  }
  std::ofstream file(out);
  file << text;
}

}  // namespace

int main(int argc, char **argv) {
  std::string game_name, weights_file, out;
  int passes = 30;
  double prior = 0;
  int fold = HELD_OUT_EVERY - 1;
  int patience = PATIENCE;
  std::vector<std::string> only;
  size_t limit = 0;
  std::vector<std::string> files;
  for (int n = 1; n < argc; n++) {
    const std::string a = argv[n];
    const bool has_value = n + 1 < argc;
    if (a == "--game" && has_value)
      game_name = argv[++n];
    else if (a == "--passes" && has_value)
      passes = atoi(argv[++n]);
    else if (a == "--limit" && has_value)
      limit = size_t(atol(argv[++n]));
    else if (a == "--weights" && has_value)
      weights_file = argv[++n];
    else if (a == "--only" && has_value) {
      std::stringstream list(argv[++n]);
      for (std::string name; std::getline(list, name, ',');) only.push_back(name);
    } else if (a == "--patience" && has_value)
      patience = atoi(argv[++n]);
    else if (a == "--fold" && has_value)
      fold = atoi(argv[++n]) % HELD_OUT_EVERY;
    else if (a == "--prior" && has_value)
      prior = atof(argv[++n]);
    else if (a == "--out" && has_value)
      out = argv[++n];
    else if (a.rfind("--", 0) == 0)
      return usage();
    else
      files.push_back(a);
  }
  game_kinds kind;
  if (!tune::game_of_name(game_name, kind) || files.empty()) return usage();

  initialise_engine();
  static rules_t rules;
  rules = rules_of(kind);
  if (!weights_file.empty()) {
    std::ifstream in(weights_file);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || !tune::parse_weights(text.str(), rules.weights)) {
      fprintf(stderr, "tune: no weights in %s\n", weights_file.c_str());
      return 1;
    }
    build_evaluation_table(rules);
  }

  size_t dropped = 0;
  const std::vector<tune::sample_t> samples = tune::load_samples(files, rules, dropped, limit);
  std::vector<const tune::sample_t *> train, held_out;
  for (const tune::sample_t &s : samples) (s.game % HELD_OUT_EVERY == fold ? held_out : train).push_back(&s);
  const int games = samples.empty() ? 0 : samples.back().game + 1;
  fprintf(stderr, "%s: %zu quiet positions from %d games (%zu dropped), %zu to fit, %zu held out\n", rules.name,
          samples.size(), games, dropped, train.size(), held_out.size());
  if (train.empty() || held_out.empty()) return 1;

  const double k = tune::fit_scale(train, rules);
  double train_error = tune::mean_error(train, rules, k);
  double best = train_error;
  fprintf(stderr, "K %.4f; start: train %.6f held-out %.6f\n", k, best, tune::mean_error(held_out, rules, k));

  std::vector<tune::parameter_t> parameters = tune::parameters_of(rules);
  // The prior: each weight's squared distance from where it started, in units of its
  // start (at least 10), times PRIOR, is added to the error the search lowers.
  const eval_weights_t start = rules.weights;
  const auto objective = [&](double error) {
    double sum = 0;
    for (const tune::parameter_t &p : parameters) {
      const double w0 = eval_weight(start, p.weights[0]);
      const double d = (tune::get_parameter(rules, p) - w0) / std::max(10.0, std::abs(w0));
      sum += d * d;
    }
    return error + prior * sum;
  };
  // Weights that change no position's evaluation are left alone.
  std::vector<tune::parameter_t> live;
  for (const tune::parameter_t &p : parameters) {
    bool chosen = only.empty();
    for (const std::string &prefix : only) chosen |= p.name.rfind(prefix, 0) == 0;
    if (!chosen) continue;
    const int v = tune::get_parameter(rules, p);
    tune::set_parameter(rules, p, v + p.step);
    const double up = tune::mean_error(train, rules, k);
    tune::set_parameter(rules, p, v - p.step);
    const double down = tune::mean_error(train, rules, k);
    tune::set_parameter(rules, p, v);
    if (up != best || down != best) live.push_back(p);
  }
  fprintf(stderr, "%zu of %zu parameters change the evaluation of these positions\n", live.size(), parameters.size());

  // The weights kept are those of the pass with the lowest held-out error.
  eval_weights_t kept = rules.weights;
  double kept_error = tune::mean_error(held_out, rules, k);
  int kept_pass = 0;
  for (int pass = 1; pass <= passes; pass++) {
    const double before = best;
    int moved = 0;
    for (tune::parameter_t &p : live) {
      bool improved = false;
      for (int direction : {+1, -1}) {
        for (int steps = 0; steps < MAX_STEPS_IN_A_ROW; steps++) {
          const int v = tune::get_parameter(rules, p);
          tune::set_parameter(rules, p, v + direction * p.step);
          const double error = tune::mean_error(train, rules, k), e = objective(error);
          if (e < best) {
            best = e;
            train_error = error;
            improved = true;
            continue;
          }
          tune::set_parameter(rules, p, v);
          break;
        }
        if (improved) break;
      }
      if (improved)
        moved++;
      else if (p.step > 1)
        p.step /= 2;
    }
    const double held_out_error = tune::mean_error(held_out, rules, k);
    fprintf(stderr, "pass %d: train %.6f held-out %.6f, %d moved\n", pass, train_error, held_out_error, moved);
    if (held_out_error < kept_error) {
      kept = rules.weights, kept_error = held_out_error, kept_pass = pass;
      if (!out.empty()) write_weights(out, kept, rules.name);
    }
    if (patience > 0 && pass - kept_pass >= patience) break;
    bool smallest_steps = true;
    for (const tune::parameter_t &p : live) smallest_steps &= p.step == 1;
    if (moved == 0 || (smallest_steps && before - best < 1e-7)) break;
  }
  rules.weights = kept;
  build_evaluation_table(rules);
  fprintf(stderr, "kept pass %d: train %.6f held-out %.6f\n", kept_pass, tune::mean_error(train, rules, k), kept_error);
  write_weights(out, kept, rules.name);
  return 0;
}
