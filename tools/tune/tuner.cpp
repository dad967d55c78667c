// The tuner's pieces: reading and resolving positions, the error, the parameters of a
// game and the weights as text.

#include "tuner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "eval/eval.h"
#include "eval/weights.h"
#include "game/game.h"
#include "interface/interface.h"
#include "rules/fen.h"
#include "rules/playmove.h"
#include "search/search.h"
#include "timer/timer.h"

namespace tune {

namespace {

constexpr int MAX_RESOLVE_PLIES = 32;  // a longer line of captures is no quiet position's

// The full-move number of a FEN (its last field), or 0.
int move_number_of(const std::string &fen) {
  const size_t space = fen.find_last_of(' ');
  return space == std::string::npos ? 0 : atoi(fen.c_str() + space + 1);
}

// Walks the quiescence search's best line from the game's position to its end; false when
// the walk ends in check or does not end.
bool resolve_quiet(game_t *game) {
  for (int ply = 0; ply <= MAX_RESOLVE_PLIES; ply++) {
    game->search.abort_search = false;
    qsearch(game, -MATE_SCORE, MATE_SCORE, 0, 0);
    if (game->search.length_of_variation[1] < 1) return !game->ply[game->moves_played].in_check;
    playmove(game, game->search.principle_variation[1][1]);
  }
  return false;
}

}  // namespace

bool parse_position_line(const std::string &line, std::string &fen, float &result) {
  const size_t bar = line.rfind('|');
  if (bar == std::string::npos || bar == 0) return false;
  std::string r = line.substr(bar + 1);
  while (!r.empty() && isspace(static_cast<unsigned char>(r.back()))) r.pop_back();
  if (r == "1-0")
    result = 1.0f;
  else if (r == "0-1")
    result = 0.0f;
  else if (r == "1/2-1/2")
    result = 0.5f;
  else
    return false;
  fen = line.substr(0, bar);
  return true;
}

bool game_of_name(const std::string &name, game_kinds &kind) {
  const variant_t *variant = variant_named(name);
  if (variant) kind = variant->kind;
  return variant != nullptr;
}

std::vector<sample_t> load_samples(const std::vector<std::string> &files, const rules_t &rules, size_t &dropped,
                                   size_t limit) {
  std::vector<sample_t> samples;
  dropped = 0;
  game_t *game = create_variant_game(rules);
  if (!game) return samples;
  set_transposition_table_size(game, 1);
  start_new_game(game);
  set_infinite_time(game);
  game->limits.clock = clock_kind_t::NONE;
  game->check_keyboard = nullptr;
  game->limits.max_nodes = 0;
  int game_number = -1, last_move_number = 1 << 30;
  float last_result = -1;
  for (const std::string &file : files) {
    std::ifstream in(file);
    if (!in) {
      fprintf(stderr, "tune: cannot read %s\n", file.c_str());
      continue;
    }
    last_move_number = 1 << 30;  // a new file starts a new game
    std::string line, fen;
    while (std::getline(in, line)) {
      float result = 0;
      if (!parse_position_line(line, fen, result)) continue;
      const int move_number = move_number_of(fen);
      if (result != last_result || move_number < last_move_number) game_number++;
      last_result = result;
      last_move_number = move_number;
      setup_fen_position(game, fen.c_str());
      if (game->board.in_check || !resolve_quiet(game)) {
        dropped++;
        continue;
      }
      samples.push_back({game->board, result, game_number});
      if (limit && samples.size() >= limit) break;
    }
    if (limit && samples.size() >= limit) break;
  }
  end_game(game);
  return samples;
}

int white_evaluation(const board_t &board, const rules_t &rules) {
  board_t b = board;
  b.rules = &rules;
  return static_evaluation(b, WHITE, -MATE_SCORE, MATE_SCORE);
}

double expected_score(double k, int eval) { return 1.0 / (1.0 + std::pow(10.0, -k * eval / 400.0)); }

double mean_error(const std::vector<const sample_t *> &samples, const rules_t &rules, double k) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (const sample_t *s : samples) {
    const double d = s->result - expected_score(k, white_evaluation(s->board, rules));
    sum += d * d;
  }
  return sum / double(samples.size());
}

double fit_scale(const std::vector<const sample_t *> &samples, const rules_t &rules) {
  // The error is smooth and has one minimum in K: a golden-section search.
  std::vector<int> evals;
  evals.reserve(samples.size());
  for (const sample_t *s : samples) evals.push_back(white_evaluation(s->board, rules));
  const auto error = [&](double k) {
    double sum = 0;
    for (size_t n = 0; n < samples.size(); n++) {
      const double d = samples[n]->result - expected_score(k, evals[n]);
      sum += d * d;
    }
    return sum;
  };
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = 0.01, b = 4.0;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = error(c), fd = error(d);
  for (int n = 0; n < 60; n++) {
    if (fc < fd) {
      b = d, d = c, fd = fc;
      c = b - g * (b - a), fc = error(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + g * (b - a), fd = error(d);
    }
  }
  return (a + b) / 2;
}

std::vector<parameter_t> parameters_of(const rules_t &rules) {
  // Where White's and Black's pawns are alike, Black's pawn type shares White's weights.
  const bool alike = rules.pawn_kind[WHITE] == rules.pawn_kind[BLACK];
  const eval_weight_slot_t *slots = eval_weight_slots();
  std::vector<parameter_t> parameters;
  for (int n = 0; n < NUM_EVAL_WEIGHTS; n++) {
    if (alike && slots[n].index == HOPLITE) continue;
    parameter_t p{slots[n].name, {n}, 1};
    if (alike && slots[n].index == PAWN) {
      p.weights.push_back(n + HOPLITE - PAWN);
      p.name += "+HOPLITE";
    }
    p.step = std::clamp(abs(eval_weight(rules.weights, n)) / 25, 1, 10);
    parameters.push_back(p);
  }
  return parameters;
}

void set_parameter(rules_t &rules, const parameter_t &p, int value) {
  for (int n : p.weights) eval_weight(rules.weights, n) = value;
  build_evaluation_table(rules);
}

int get_parameter(const rules_t &rules, const parameter_t &p) { return eval_weight(rules.weights, p.weights[0]); }

std::string format_weights(const eval_weights_t &w, const char *title) {
  const eval_weight_slot_t *slots = eval_weight_slots();
  std::string text = std::string("    // ") + title + "\n    {\n";
  char buffer[64];
  for (int n = 0; n < NUM_EVAL_WEIGHTS; n++) {
    if (slots[n].index > 0) continue;
    text += std::string("        .") + slots[n].field + " = ";
    if (slots[n].index == 0) {
      text += "{";
      for (int t = 0; t < NUM_PIECE_TYPES; t++) {
        snprintf(buffer, sizeof buffer, "%s%d", t ? ", " : "", eval_weight(w, n + t));
        text += buffer;
      }
      text += "},\n";
    } else {
      snprintf(buffer, sizeof buffer, "%d,\n", eval_weight(w, n));
      text += buffer;
    }
  }
  return text + "    },\n";
}

bool parse_weights(const std::string &text, eval_weights_t &w) {
  const eval_weight_slot_t *slots = eval_weight_slots();
  const char *p = text.c_str();
  bool any = false;
  const auto skip_space = [&p] {
    while (isspace(static_cast<unsigned char>(*p))) p++;
  };
  const auto read_int = [&p](int32_t &value) {
    char *end = nullptr;
    const long v = strtol(p, &end, 10);
    if (end == p) return false;
    value = int32_t(v);
    p = end;
    return true;
  };
  while ((p = strchr(p, '.')) != nullptr) {
    p++;
    const char *start = p;
    while (isalnum(static_cast<unsigned char>(*p)) || *p == '_') p++;
    const std::string field(start, p);
    int first = -1;
    for (int n = 0; n < NUM_EVAL_WEIGHTS && first < 0; n++)
      if (field == slots[n].field) first = n;
    if (first < 0) return false;
    skip_space();
    if (*p++ != '=') return false;
    skip_space();
    if (slots[first].index < 0) {
      if (!read_int(eval_weight(w, first))) return false;
    } else {
      if (*p++ != '{') return false;
      for (int t = 0; t < NUM_PIECE_TYPES; t++) {
        skip_space();
        if (t > 0 && *p++ != ',') return false;
        skip_space();
        if (!read_int(eval_weight(w, first + t))) return false;
      }
      skip_space();
      if (*p++ != '}') return false;
    }
    any = true;
  }
  return any;
}

}  // namespace tune
