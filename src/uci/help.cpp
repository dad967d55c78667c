// "help" in a UCI session: every command the session takes, one "info string" line each
// with a few words on what it does, so that an interface reading the answer sees nothing
// but lines of the protocol.

#include "interface/interface.h"
#include "uci/uci.h"

namespace {

struct command_help_t {
  const char *usage;  // the command's words and what follows them
  const char *what;
};

constexpr command_help_t UCI_HELP[] = {
    {"uci", "the engine's name and options, then uciok"},
    {"debug on|off", "taken; the engine has no debugging output"},
    {"isready", "answered readyok, at once, also while searching"},
    {"setoption name NAME [value VALUE]", "set an option that uci lists"},
    {"register", "nothing to register"},
    {"ucinewgame", "a new game: the table and the search's memory emptied"},
    {"position startpos|fen FEN [moves ...]", "set up the position, then play the moves"},
    {"go [LIMITS]",
     "search, to one bestmove; LIMITS: wtime btime winc binc movestogo movetime"
     " depth nodes mate infinite ponder searchmoves"},
    {"go perft N", "count the legal move paths of length N by first move"},
    {"stop", "end the search: its bestmove now"},
    {"ponderhit", "the move pondered on was played: the search goes on, on the clock"},
    {"bench [DEPTH]", "search the fixed bench positions: nodes, time and speed"},
    {"help", "this list"},
    {"quit", "leave"},
};

}  // namespace

void answer_uci_help() {
  write_output("info string help: the engine's commands\n");
  for (const command_help_t &line : UCI_HELP) write_output("info string   %-38s %s\n", line.usage, line.what);
}
