#pragma once
// The UCI front end: the same game, search and clock as the xboard one, spoken to in
// UCI. The command loop hands over to it when the first line is "uci".

#include <string>
#include <vector>

#include "game/game.h"
#include "interface/interface.h"
#include "rules/rules.h"

// Answers the "uci" that started it, then runs until "quit" or the end of input; the
// exit status of the engine.
int uci_loop();
// "help": the commands of a UCI session, one "info string" line each.
void answer_uci_help();

// The options' defaults and ranges.
inline constexpr int DEFAULT_HASH_MB = 24;
inline constexpr int DEFAULT_MOVE_OVERHEAD_MS = 50;
inline constexpr int MAX_MOVE_OVERHEAD_MS = 5000;

// One session with an interface: its options, its game and the last good position, and
// while a "go" runs, how it is to end. The search's hooks refer to it, so it stays where
// it is while its game exists.
struct uci_session_t {
  game_t *game = nullptr;
  game_kinds variant = STANDARD_GAME;
  bool variant_chess960 = false;  // UCI_Variant chess960
  bool chess960 = false;          // UCI_Chess960: the orthodox game with Chess960's castling
  int hash_mb = DEFAULT_HASH_MB;
  bool ponder = false;
  bool analyse_mode = false;
  int move_overhead = DEFAULT_MOVE_OVERHEAD_MS;
  int multipv = 1;  // lines per iteration
  int threads = 1;  // search threads
  strength_t strength;
  bool show_wdl = false;    // "wdl W D L" on each info line with a score
  bool use_network = true;  // "Use NNUE": the game's network evaluates when it has one
  // While a "go" runs.
  bool wait_for_stop = false;  // "infinite" or "ponder": no bestmove before "stop"/"ponderhit"
  bool pondering = false;      // "go ponder" until "ponderhit"
  bool limited = false;        // the search ends by itself: a clock, a depth, nodes or a mate
  clock_kind_t clock_after_ponderhit = clock_kind_t::NONE;
  bool stopped = false;
  bool quit = false;
  bool input_ended = false;
};

// The session's parts, for harnesses that feed the lines themselves: a fresh session
// (default options, a chess game at its start), one line read while idle (false after
// "quit"), and its end.
void uci_begin(uci_session_t &session);
bool uci_line(uci_session_t &session, const char *line);
void uci_end(uci_session_t &session);
