// "help": every word of the command table, one line each with a few words on what it
// does. A row of the command table without its line here fails the tests.

#include <cstdio>

#include "xboard/xboard.h"

namespace {

// Prints a fixed, two-column list of commands from a constant array of text pairs. The array is
// only text to show: cmd_help walks it from first row to last and hands each pair to write_output,
// so the order of the rows is the order on screen. Nothing here runs a command or reads the
// session's state, so editing a row changes the help text and no command's behaviour.
struct command_help_t {
  // Capitals stand for a value to fill in, square brackets for an optional part, a bar for a
  // choice. A comma joins words that share one row, as in "analyze, analyse".
  const char *usage;  // the command's words and what follows them
  // Kept to one line without a line end, since the print format adds it.
  const char *what;
};

// Has no stored length: the loop takes the size from the array itself, so a new row needs no count
// changed.
constexpr command_help_t XBOARD_HELP[] = {
    {"xboard", "the interface speaks the xboard protocol: no prompt from here on"},
    {"protover N", "the interface's protocol version: answered with the engine's features"},
    {"accepted, rejected FEATURE", "the interface's answer to a feature; nothing to do"},
    {"option NAME=VALUE", "set an option the features announce (Hash, MultiPV, EvalFile, ...)"},
    {"variants", "list the games: normal, spartan, seirawan, berolina, fischerandom"},
    {"variant NAME", "start a game of that variant"},
    {"new", "a new game of orthodox chess, the engine playing Black"},
    {"memory N", "N megabytes for the transposition table"},
    {"analyze, analyse", "analyse the position, move by move, until exit"},
    {"exit", "leave analysis"},
    {"force", "take the moves given without replying to them"},
    {"undo", "take back one ply"},
    {"remove", "take back two plies"},
    {"setboard FEN", "set up a position (Seirawan: the hands in brackets, [HEhe])"},
    {"edit", "place pieces one a line: Pe4, xe4 empties, # clears, c the other colour, . ends"},
    {"result RESULT {COMMENT}", "the game is over: no more thinking about it"},
    {"readfen, readepd FILE", "set up the position on the file's first line"},
    {"eval", "the static evaluation for the side to move, in centipawns"},
    {"sd DEPTH", "search no deeper than DEPTH plies"},
    {"go", "leave force mode: the engine plays the side to move"},
    {"st SECONDS", "a fixed time for every move"},
    {"usermove MOVE", "the opponent's move (a move alone does as well: e2e4)"},
    {"prompt on|off", "show or hide the prompt"},
    {"lift SQUARE", "highlight where the piece on SQUARE may go"},
    {"put SQUARE", "a lifted piece put down; nothing to do"},
    {"random", "seed the engine's random choices from the clock"},
    {"easy", "no thinking on the opponent's time"},
    {"hard", "think on the opponent's time"},
    {"ponder on|off", "the same as hard and easy"},
    {"post", "show the thinking"},
    {"nopost", "hide the thinking"},
    {"pause", "hold the thinking and the clock until resume"},
    {"resume", "go on after pause"},
    {"?", "move now"},
    {"hint", "the reply the engine expects"},
    {"ping N", "answered pong N once every line before it is done"},
    {"time CENTISECONDS", "the engine's clock"},
    {"otim CENTISECONDS", "the opponent's clock"},
    {"nps N", "count time in nodes: N nodes a second"},
    {"maxnodes N", "stop each search at N nodes (no number: no limit)"},
    {"level MOVES BASE INC", "the time control: BASE minutes (or m:ss) for MOVES moves, INC seconds a move"},
    {"perft N", "count the legal move paths of length N"},
    {"divide N", "the same, one line per first move"},
    {"bench [DEPTH]", "search the fixed bench positions: nodes, time and speed"},
    {"board", "dump the position as bitboards"},
    {"moves", "list the moves of the side to move"},
    {"quit", "leave"},
    {".", "in analysis: where the search stands (stat01)"},
    {"bk", "book moves: the engine has no book"},
    {"exclude MOVE|all", "in analysis: leave a root move, or every one, out"},
    {"include MOVE|all", "in analysis: bring a root move, or every one, back"},
    {"draw", "the opponent offers a draw: declined by playing on"},
    {"computer, name NAME", "who the opponent is; nothing to do"},
    {"rating, ics", "the players' ratings, the server; nothing to do"},
    {"cores N", "search on N threads from the next search on"},
    {"egtpath", "endgame tables: the engine uses none"},
    {"help", "this list"},
};

}  // namespace

// Both parameters are unnamed because they are unused; they are there to fit the action pointer of
// command_t. The list therefore prints in full even before a game exists, and whatever follows the
// word on the line makes no difference.
void cmd_help(loop_state_t &, const char *) {
  write_output("help: the engine's commands\n");
  // The first column is padded to 27 characters but never cut: "go" gets 25 blanks, and its
  // description starts in column 31 after the two leading blanks and the separator. The longest
  // usage, "accepted, rejected FEATURE", has 26; one above 27 would push its own description out
  // of line.
  for (const command_help_t &line : XBOARD_HELP) write_output("  %-27s %s\n", line.usage, line.what);
}
