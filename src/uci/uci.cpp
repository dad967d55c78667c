// The UCI front end: options, positions with their moves, "go" with its limits, the
// lines that come while the engine thinks, and the thinking output as "info" lines.
//
// The interface sends the whole game with every "position"; a bad FEN leaves the last
// good position, an illegal move ends the list where it stands. Every "go" ends in
// exactly one "bestmove", however it ends.

#include "uci/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "interface/interface.h"
#include "misc/debug_log.h"
#include "misc/input.h"
#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movegen.h"
#include "rules/perft.h"
#include "rules/playmove.h"
#include "rules/rules.h"
#include "search/search.h"
#include "search/threads.h"

namespace {

// Output: each line is written whole.
void say(const std::string &line) { write_output("%s\n", line.c_str()); }
void tell(const std::string &text) { say("info string " + text); }

// Words -----------------------------------------------------------------------------------

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  for (size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.emplace_back(line.substr(start, end - start));
    start = line.find_first_not_of(" \t", end);
  }
  return words;
}

std::string lower(std::string text) {
  for (char &c : text) c = char(tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string join(const std::vector<std::string> &words, size_t first, size_t last) {
  std::string text;
  for (size_t n = first; n < last; n++) text += (n > first ? " " : "") + words[n];
  return text;
}

// A whole number within [low, high]; false when the text is none or out of range.
bool read_number(const std::string &text, long long low, long long high, long long &value) {
  const number_read_t<int64_t> number = read_whole_number<int64_t>(text);
  if (!number.found || !number.rest.empty() || !number.in_range || number.value < low || number.value > high)
    return false;
  value = number.value;
  return true;
}

// The game ---------------------------------------------------------------------------------

void report_iteration(const uci_session_t &session, const game_t *game, const iteration_t &iteration);
void report_progress(const game_t *game, const progress_t &progress);

uint64_t hash_entries(int megabytes) { return table_entries_in_megabytes(uint64_t(megabytes)); }

// Says so when the game's table is smaller than the Hash option asks.
void report_table(const uci_session_t &session, const game_t *game) {
  if (!game->transposition_table)
    tell("no memory for a transposition table: searching without one");
  else if (game->default_hash_size < hash_entries(session.hash_mb))
    tell("transposition table of " + std::to_string(table_megabytes(game->default_hash_size)) +
         " MB: no memory for more");
}

// The Hash option: a table of the size asked when the memory is there; otherwise the
// option and the table stay as they were.
void set_hash(uci_session_t &session, int mb) {
  if (!table_fits(session.game, hash_entries(mb))) {
    tell("Hash " + std::to_string(mb) + " MB: only " + std::to_string(memory_available() >> 20) +
         " MB of memory is free; the table stays at " + std::to_string(session.hash_mb) + " MB");
    return;
  }
  session.hash_mb = mb;
  if (!session.game) return;
  set_transposition_table_size(session.game, hash_entries(mb));
  report_table(session, session.game);
}

// A new game record of the chosen variant at its start position; the last one stays
// when memory is short.
bool new_game(uci_session_t &session) {
  game_t *game = create_variant_game(rules_for(session.variant, session.variant_chess960 || session.chess960));
  if (!game) {
    tell("no memory for a new game");
    return false;
  }
  // The last game's table goes to the new game, emptied where it is when its size is the
  // one asked for; otherwise it goes first, and its memory is the new table's.
  if (session.game) game->transposition_table = std::move(session.game->transposition_table);
  end_game(session.game);
  session.game = nullptr;
  game->default_hash_size = uint32_t(hash_entries(session.hash_mb));
  game->limits.threads = session.threads;
  start_new_game(game);
  report_table(session, game);
  game->report_iteration = [&session](const game_t *searched, const iteration_t &iteration) {
    report_iteration(session, searched, iteration);
  };
  game->report_progress = report_progress;
  game->limits.move_after_draw = true;
  game->limits.vary_opening = !session.analyse_mode;
  game->limits.use_network = session.use_network;
  session.game = game;
  if (const std::string notice = network_notice(session.variant); !notice.empty()) tell(notice);
  return true;
}

// Moves as the interface writes them: e2e4, e7e8q, g1f3h (gating), e1g1 (castling as
// the king's move; e1h1, the king taking its rook, in Chess960), h1e1h (castling that
// gates on the rook's square), d2c1k.
std::string move_text(const game_t *game, move_t move) { return move_coordinates(*game->board.rules, move); }

// Thinking output --------------------------------------------------------------------------

std::string score_text(int score) {
  return is_mate_score(score) ? "mate " + std::to_string(mate_in_moves(score)) : "cp " + std::to_string(score);
}

// An "info" line for each completed iteration; one the clock cut short says nothing.
void report_iteration(const uci_session_t &session, const game_t *game, const iteration_t &iteration) {
  if (!iteration.completed) return;
  const int depth = iteration.depth, score = iteration.score;
  const uint64_t milliseconds = iteration.microseconds / 1000;
  const uint64_t nodes = iteration.nodes;
  std::string line = "info depth ";
  line += std::to_string(depth);
  line += " seldepth ";
  line += std::to_string(std::max(depth, iteration.seldepth));
  line += " multipv ";
  line += std::to_string(iteration.multipv);
  line += " score ";
  line += score_text(score);
  if (session.show_wdl) {
    const wdl_t wdl = win_draw_loss(score, material_count(game->board));
    line += " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " + std::to_string(wdl.loss);
  }
  line += " nodes ";
  line += std::to_string(nodes);
  line += " nps ";
  line += std::to_string(nodes * 1000 / std::max<uint64_t>(milliseconds, 1));
  line += " hashfull ";
  line += std::to_string(table_fill_permille(game->transposition_table.get()));
  line += " time ";
  line += std::to_string(milliseconds);
  line += " pv";
  for (const move_t move : iteration.pv) {
    line += ' ';
    line += move_text(game, move);
  }
  say(line);
}

// While an iteration runs: the root move taken up, and once a second the counts.
void report_progress(const game_t *game, const progress_t &progress) {
  std::string line = "info depth " + std::to_string(progress.depth);
  if (progress.currmove) {
    line += " currmove " + move_text(game, progress.currmove);
    line += " currmovenumber " + std::to_string(progress.currmovenumber);
  } else {
    const uint64_t milliseconds = progress.microseconds / 1000;
    line += " nodes " + std::to_string(progress.nodes);
    line += " nps " + std::to_string(progress.nodes * 1000 / std::max<uint64_t>(milliseconds, 1));
    line += " hashfull " + std::to_string(table_fill_permille(game->transposition_table.get()));
    line += " time " + std::to_string(milliseconds);
  }
  say(line);
}

// Lines while thinking ---------------------------------------------------------------------

void answer_uci();
void answer_unknown(const std::string &word) { tell("unknown command: " + word); }

enum class while_thinking { GO_ON, STOP };

// Commands that only make sense once the search is over: they wait for the loop. A
// search that would end by itself goes on; one that waits for "stop" takes them for it,
// so that they are not kept waiting for ever.
bool waits_for_the_loop(const std::string &word) {
  return word == "position" || word == "go" || word == "ucinewgame" || word == "setoption" || word == "register" ||
         word == "bench";
}

while_thinking on_line_while_thinking(uci_session_t &session, const char *line, line_status status) {
  if (status == line_status::END) {
    // The end of input is "quit": the search stops now with the move it has, and the
    // session ends after its bestmove; a line still waiting for the loop is not taken up.
    session.input_ended = true;
    return while_thinking::STOP;
  }
  if (status == line_status::TOO_LONG) {
    tell("line too long, ignored: " + std::string(line, strnlen(line, 20)) + "...");
    return while_thinking::GO_ON;
  }
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return while_thinking::GO_ON;
  const std::string &word = words[0];
  // "isready" is answered at once, always, and "quit" ends the session at once, with
  // the move the search has. Behind a line already waiting for the loop, every other
  // line but "stop" keeps its turn.
  if (word == "isready") {
    say("readyok");
  } else if (word == "quit") {
    session.quit = true;
    return while_thinking::STOP;
  } else if (word != "stop" && lines_put_aside()) {
    put_aside_line(line, status);
  } else if (word == "stop") {
    session.stopped = true;
    return while_thinking::STOP;
  } else if (word == "ponderhit") {
    if (session.pondering) {
      session.pondering = false;
      session.wait_for_stop = false;
      game_t *game = session.game;
      // From here the engine's own clock runs: the search goes on with it.
      game->limits.clock = session.clock_after_ponderhit;
      start_clock(game);
      if (game->limits.clock != clock_kind_t::NONE && get_move_time(game).limit < FAST_CLOCK_MS)
        game->search.clock_poll_mask = FAST_CLOCK_POLL_MASK;
    }
  } else if (word == "uci") {
    answer_uci();
  } else if (word == "help") {
    answer_uci_help();
  } else if (word == "debug") {
  } else if (waits_for_the_loop(word)) {
    put_aside_line(line, status);
    if (!session.limited || session.wait_for_stop) return while_thinking::STOP;
  } else {
    answer_unknown(word);
  }
  return while_thinking::GO_ON;
}

// The search's keyboard hook: every waiting line is read at once. True: stop the search.
bool uci_keyboard(uci_session_t &session) {
  std::string input;
  while (!session.quit && !session.input_ended && new_input_line_waiting()) {
    const line_status status = read_input_line(input, false);
    if (status == line_status::NONE) break;
    if (on_line_while_thinking(session, input.c_str(), status) == while_thinking::STOP) return true;
  }
  return session.quit || session.input_ended;
}

// After a search that ended by itself while the interface still owns the clock
// ("infinite", "ponder"): no bestmove until it says so.
void wait_for_stop(uci_session_t &session) {
  std::string input;
  while (session.wait_for_stop && !session.stopped && !session.quit && !session.input_ended && !lines_put_aside()) {
    if (!new_input_line_waiting()) {
      wait_for_input_line();
      continue;
    }
    const line_status status = read_input_line(input, false);
    if (status == line_status::NONE) continue;
    if (on_line_while_thinking(session, input.c_str(), status) == while_thinking::STOP) break;
  }
}

// Commands ---------------------------------------------------------------------------------

void answer_uci() {
  say("id name " + engine_identity());
  say("id author the Tolvaren developers");
  say("option name Hash type spin default " + std::to_string(DEFAULT_HASH_MB) + " min 1 max " +
      std::to_string(MAX_HASH_MB));
  say("option name Clear Hash type button");
  say("option name Ponder type check default false");
  std::string variants = "option name UCI_Variant type combo default chess";
  for (const variant_t &variant : VARIANTS) variants += std::string(" var ") + variant.uci_name;
  say(variants);
  say("option name UCI_AnalyseMode type check default false");
  say("option name UCI_Chess960 type check default false");
  say("option name Threads type spin default 1 min 1 max " + std::to_string(MAX_THREADS));
  say("option name MultiPV type spin default 1 min 1 max " + std::to_string(MAX_MULTIPV));
  say("option name Skill Level type spin default " + std::to_string(MAX_SKILL_LEVEL) + " min 0 max " +
      std::to_string(MAX_SKILL_LEVEL));
  say("option name UCI_LimitStrength type check default false");
  say("option name UCI_ShowWDL type check default false");
  say("option name UCI_Elo type spin default " + std::to_string(DEFAULT_PLAYING_ELO) + " min " +
      std::to_string(MIN_PLAYING_ELO) + " max " + std::to_string(MAX_PLAYING_ELO));
  say("option name Move Overhead type spin default " + std::to_string(DEFAULT_MOVE_OVERHEAD_MS) + " min 0 max " +
      std::to_string(MAX_MOVE_OVERHEAD_MS));
  say("option name EvalFile type string default <empty>");
  say("option name Debug Log File type string default <empty>");
  say("option name Use NNUE type check default true");
  say("uciok");
}

bool read_check(const std::string &option, const std::string &value, bool &setting) {
  const std::string v = lower(value);
  if (v != "true" && v != "false") {
    tell("option " + option + " takes true or false, not '" + value + "'");
    return false;
  }
  setting = v == "true";
  return true;
}

bool read_spin(const std::string &option, const std::string &value, long long low, long long high, int &setting) {
  long long number = 0;
  if (!read_number(value, low, high, number)) {
    tell("option " + option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", not '" + value + "'");
    return false;
  }
  setting = int(number);
  return true;
}

// "setoption name NAME [value VALUE]": names may have blanks and are read in any case.
void cmd_setoption(uci_session_t &session, const std::vector<std::string> &words) {
  size_t value_at = words.size();
  for (size_t n = 2; n < words.size(); n++)
    if (lower(words[n]) == "value") {
      value_at = n;
      break;
    }
  if (words.size() < 3 || lower(words[1]) != "name" || value_at == 2) {
    tell("setoption needs: setoption name NAME [value VALUE]");
    return;
  }
  const std::string name = join(words, 2, value_at), key = lower(name);
  const std::string value = value_at < words.size() ? join(words, value_at + 1, words.size()) : "";
  if (key == "hash") {
    int mb = 0;
    if (read_spin(name, value, 1, MAX_HASH_MB, mb)) set_hash(session, mb);
  } else if (key == "clear hash") {
    if (session.game) set_transposition_table_size(session.game, session.game->default_hash_size);
  } else if (key == "ponder") {
    read_check(name, value, session.ponder);
  } else if (key == "uci_analysemode") {
    if (read_check(name, value, session.analyse_mode) && session.game)
      session.game->limits.vary_opening = !session.analyse_mode;
  } else if (key == "threads") {
    read_spin(name, value, 1, MAX_THREADS, session.threads);
  } else if (key == "multipv") {
    read_spin(name, value, 1, MAX_MULTIPV, session.multipv);
  } else if (key == "skill level") {
    read_spin(name, value, 0, MAX_SKILL_LEVEL, session.strength.skill_level);
  } else if (key == "uci_limitstrength") {
    read_check(name, value, session.strength.limited);
  } else if (key == "uci_showwdl") {
    read_check(name, value, session.show_wdl);
  } else if (key == "uci_elo") {
    read_spin(name, value, MIN_PLAYING_ELO, MAX_PLAYING_ELO, session.strength.elo);
  } else if (key == "move overhead") {
    read_spin(name, value, 0, MAX_MOVE_OVERHEAD_MS, session.move_overhead);
  } else if (key == "evalfile") {
    // Interfaces send the default back as it was announced.
    tell(set_eval_file(session.variant, value == "<empty>" ? "" : value));
  } else if (key == "debug log file") {
    const std::string path = value == "<empty>" ? "" : value;
    const std::string reason = set_debug_log(path);
    if (!reason.empty()) tell("Debug Log File " + path + ": " + reason + "; no log");
  } else if (key == "use nnue") {
    if (read_check(name, value, session.use_network) && session.game)
      session.game->limits.use_network = session.use_network;
  } else if (key == "uci_chess960") {
    const bool before = session.chess960;
    if (read_check(name, value, session.chess960) && session.chess960 != before && !new_game(session))
      session.chess960 = before;
  } else if (key == "uci_variant") {
    // Interfaces write "normal" for chess too, as xboard does.
    if (const variant_t *variant = variant_named(lower(value))) {
      const game_kinds before = session.variant;
      const bool before_chess960 = session.variant_chess960;
      session.variant = variant->kind;
      session.variant_chess960 = variant->chess960;
      if (!new_game(session)) session.variant = before, session.variant_chess960 = before_chess960;
      return;
    }
    tell("unknown variant '" + value + "'; this engine plays chess, spartan, seirawan, berolina and chess960");
  } else {
    tell("no such option: " + name);
  }
}

// "position startpos|fen FEN [moves MOVE...]"; a bad one leaves the last good position.
void cmd_position(uci_session_t &session, const std::vector<std::string> &words) {
  if (!session.game) return;
  size_t moves_at = words.size();
  for (size_t n = 1; n < words.size(); n++)
    if (words[n] == "moves") {
      moves_at = n;
      break;
    }
  std::string fen;
  if (words.size() >= 2 && words[1] == "startpos" && (moves_at == 2 || moves_at == words.size())) {
    if (moves_at == words.size() && words.size() > 2) {
      tell("position: unexpected '" + words[2] + "' after startpos");
      return;
    }
  } else if (words.size() >= 3 && words[1] == "fen" && moves_at > 2) {
    fen = join(words, 2, moves_at);
  } else {
    tell("position needs: position startpos|fen FEN [moves MOVE...]");
    return;
  }
  game_t *game = session.game;
  const rules_t &rules = *game->board.rules;
  if (!fen.empty()) {
    if (const char *problem = fen_fault(rules, fen.c_str())) {
      tell("bad FEN (" + std::string(problem) + "): " + fen + "; the position stays as it was");
      return;
    }
  }
  // The moves are played up to the first that is not legal, which is said; the game then
  // stands where it stopped, as the interface's own board most likely does.
  setup_fen_position(game, fen.empty() ? rules.start_fen : fen.c_str());
  for (size_t n = std::min(moves_at + 1, words.size()), played = 0; n < words.size(); n++, played++) {
    if (!input_move(game, words[n].c_str())) {
      tell("illegal move " + words[n] + " after " + std::to_string(played) +
           " plies; it and the moves after it are ignored");
      break;
    }
  }
}

struct go_t {
  long long time[2] = {-1, -1}, increment[2] = {0, 0};
  long long moves_to_go = 0, move_time = -1, depth = 0, nodes = 0, mate = 0;
  bool infinite = false, ponder = false;
  std::vector<move_t> search_moves;
};

// Reads the words after "go"; an unknown word or a bad number is reported and skipped.
go_t read_go(game_t *game, const std::vector<std::string> &words) {
  go_t go;
  constexpr long long BIG = 1LL << 40;
  const auto number = [&](size_t &n, long long low, long long &field) {
    long long value = 0;
    if (n + 1 < words.size() && read_number(words[n + 1], -BIG, BIG, value)) {
      field = std::max(value, low);
      n++;
    } else {
      tell("go: " + words[n] + " needs a number");
    }
  };
  for (size_t n = 1; n < words.size(); n++) {
    const std::string &word = words[n];
    if (word == "wtime")
      number(n, 0, go.time[WHITE]);
    else if (word == "btime")
      number(n, 0, go.time[BLACK]);
    else if (word == "winc")
      number(n, 0, go.increment[WHITE]);
    else if (word == "binc")
      number(n, 0, go.increment[BLACK]);
    else if (word == "movestogo")
      number(n, 0, go.moves_to_go);
    else if (word == "movetime")
      number(n, 0, go.move_time);
    else if (word == "depth")
      number(n, 1, go.depth);
    else if (word == "nodes")
      number(n, 1, go.nodes);
    else if (word == "mate")
      number(n, 1, go.mate);
    else if (word == "infinite")
      go.infinite = true;
    else if (word == "ponder")
      go.ponder = true;
    else if (word == "searchmoves") {
      // The words after it that have a move's form; those that name no legal move are said.
      for (; n + 1 < words.size() && looks_like_move(words[n + 1].c_str()); n++) {
        if (const move_t move = legal_move_named(game, words[n + 1].c_str()))
          go.search_moves.push_back(move);
        else
          tell("searchmoves: " + words[n + 1] + " is no legal move here");
      }
    } else {
      tell("go: unknown word " + word);
    }
  }
  return go;
}

int clamp_ms(long long ms) { return int(std::clamp<long long>(ms, 1, UNLIMITED_TIME / 2)); }

// The clock for the search as "go" gives it, the Move Overhead taken off; none for an
// unlimited search. A side without a time of its own is given the mover's.
clock_setting_t clock_of_go(const uci_session_t &session, const game_t *game, const go_t &go) {
  const sides side = game->board.side_to_move;
  clock_setting_t clock = clock_setting_of(game);
  if (go.move_time >= 0) {
    clock.kind = clock_kind_t::TIME_PER_MOVE;
    clock.move_time = clamp_ms(go.move_time - session.move_overhead);
    clock.spend_whole_move_time = true;
  } else if (go.time[side] >= 0 && !go.infinite) {
    clock.kind = clock_kind_t::GAME;
    for (int s = WHITE; s <= BLACK; s++) {
      clock.time_left[s] = clamp_ms((go.time[s] >= 0 ? go.time[s] : go.time[side]) - session.move_overhead);
      clock.increment[s] = int(std::clamp<long long>(go.increment[s], 0, UNLIMITED_TIME / 2));
    }
    clock.moves_to_go = go.moves_to_go;
  } else {
    clock.kind = clock_kind_t::NONE;
  }
  return clock;
}

// "go perft N": the move paths of length N by their first move, and their sum. No search
// runs, so no "bestmove" follows.
void cmd_go_perft(uci_session_t &session, const std::vector<std::string> &words) {
  long long depth = 0;
  if (words.size() != 3 || !read_number(words[2], 1, MAX_PERFT_DEPTH, depth)) {
    tell("go perft needs a depth from 1 to " + std::to_string(MAX_PERFT_DEPTH));
    return;
  }
  uint64_t nodes = 0;
  for (const perft_count_t &count : perft_by_move(session.game, int(depth))) {
    nodes += count.paths;
    say(move_text(session.game, count.move) + ": " + std::to_string(count.paths));
  }
  say("");
  say("Nodes searched: " + std::to_string(nodes));
}

// "bench [depth]": the fixed positions searched in games of their own, with the networks
// as "Use NNUE" says; the session's game stays as it was.
void cmd_bench(const uci_session_t &session, const std::vector<std::string> &words) {
  long long depth = DEFAULT_BENCH_DEPTH;
  if (words.size() > 2 || (words.size() == 2 && !read_number(words[1], 1, MAX_ITERATIONS, depth))) {
    tell("bench takes a depth from 1 to " + std::to_string(MAX_ITERATIONS));
    return;
  }
  write_output("%s", bench_report(run_bench(int(depth), session.use_network)).c_str());
}

void cmd_go(uci_session_t &session, const std::vector<std::string> &words) {
  game_t *game = session.game;
  if (!game) {
    say("bestmove (none)");
    return;
  }
  if (words.size() > 1 && words[1] == "perft") {
    cmd_go_perft(session, words);
    return;
  }
  const go_t go = read_go(game, words);
  set_clock(game, clock_of_go(session, game, go));
  game->limits.search_moves = go.search_moves;
  game->limits.max_nodes = go.nodes > 0 ? uint32_t(std::min<long long>(go.nodes, UINT32_MAX)) : 0;
  game->limits.mate_limit = int(std::min<long long>(go.mate, MAX_ITERATIONS));
  game->limits.multipv = session.multipv;
  game->limits.threads = session.threads;
  apply_strength(game->limits, session.strength);
  game->check_keyboard = [&session](game_t *) { return uci_keyboard(session); };
  game->limits.pondering = false;
  game->limits.analysing = false;
  session.stopped = false;
  session.pondering = go.ponder;
  session.wait_for_stop = go.infinite || go.ponder;
  session.limited = game->limits.clock != clock_kind_t::NONE || go.depth > 0 || go.nodes > 0 || go.mate > 0;
  session.clock_after_ponderhit = game->limits.clock;
  if (go.ponder) game->limits.clock = clock_kind_t::NONE;

  const int depth = go.depth > 0 ? int(std::min<long long>(go.depth, MAX_ITERATIONS)) : MAX_ITERATIONS;
  const search_result_t result = computer_play(game, depth);
  const move_t best = result.best, ponder = result.ponder;
  if (!result.searched) {
    // No legal move: mated, or a stalemate, and either is certain.
    const bool mated = game->search.win_or_loss;
    std::string line = std::string("info depth 0 score ") + (mated ? "mate 0" : "cp 0");
    if (session.show_wdl) line += mated ? " wdl 0 0 1000" : " wdl 0 1000 0";
    say(line);
  }
  wait_for_stop(session);
  session.pondering = session.wait_for_stop = false;
  game->limits.search_moves.clear();
  game->limits.max_nodes = 0;
  game->limits.mate_limit = 0;
  game->limits.clock = clock_kind_t::NONE;
  if (!best) {
    say("bestmove (none)");
    return;
  }
  std::string line = "bestmove " + move_text(game, best);
  if (ponder) line += " ponder " + move_text(game, ponder);
  say(line);
}

}  // namespace

void uci_begin(uci_session_t &session) {
  end_game(session.game);
  session = uci_session_t{};
  new_game(session);
}

bool uci_line(uci_session_t &session, const char *line) {
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return true;
  const std::string &word = words[0];
  if (word == "quit") return false;
  if (word == "uci")
    answer_uci();
  else if (word == "isready")
    say("readyok");
  else if (word == "ucinewgame")
    new_game(session);
  else if (word == "setoption")
    cmd_setoption(session, words);
  else if (word == "position")
    cmd_position(session, words);
  else if (word == "go")
    cmd_go(session, words);
  else if (word == "bench")
    cmd_bench(session, words);
  else if (word == "help")
    answer_uci_help();
  else if (word == "stop" || word == "ponderhit" || word == "debug" || word == "register") {
    // Nothing runs that they could stop; nothing to register.
  } else
    answer_unknown(word);
  return !session.quit && !session.input_ended;
}

void uci_end(uci_session_t &session) {
  end_game(session.game);
  session.game = nullptr;
}

int uci_loop() {
  uci_session_t session;
  answer_uci();
  uci_begin(session);
  std::string line;
  for (;;) {
    const line_status status = next_loop_line(line, true);
    if (status == line_status::END) break;
    if (status == line_status::TOO_LONG) {
      tell("line too long, ignored: " + std::string(line.c_str(), strnlen(line.c_str(), 20)) + "...");
      continue;
    }
    if (!uci_line(session, line.c_str())) break;
  }
  uci_end(session);
  return 0;
}
