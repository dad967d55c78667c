#pragma once
// Shared pieces of the fuzz targets: start-up, the games of the four variants, an
// independent legality test and the consistency checks every target applies.
//
// A violated property ends the run through fuzz_fail(), which names the property and
// aborts, so libFuzzer saves the input that broke it.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/game.h"
#include "rules/movegen.h"
#include "xboard/xboard.h"

// Builds the program-wide tables once, sends the engine's standard output to
// /dev/null (set FUZZ_VERBOSE=1 to keep it) and makes standard input unbuffered, as the
// command loop does.
void fuzz_initialise();

// The engine's look for a line (collect_input) asks this test when it is set
// (fuzz_input.cpp stands in for the engine's reader of standard input), which may queue a
// line; unset, no input ever comes.
extern bool (*fuzz_input_waiting)();

// Stops the run: the message goes to the real standard error, then abort().
[[noreturn]] void fuzz_fail(const char *fmt, ...);
#define FUZZ_CHECK(cond, ...)            \
  do {                                   \
    if (!(cond)) fuzz_fail(__VA_ARGS__); \
  } while (0)

// Runs `f` with the engine's standard error going to /dev/null (the move parser writes
// its list of legal moves there when a text matches nothing).
extern FILE *fuzz_null_stream;
template <typename F>
bool quietly(F f) {
  FILE *saved = stderr;
  stderr = fuzz_null_stream;
  const bool result = f();
  stderr = saved;
  return result;
}

enum fuzz_variant { FUZZ_STANDARD, FUZZ_SPARTAN, FUZZ_SEIRAWAN, FUZZ_BEROLINA, FUZZ_VARIANTS };
const char *variant_name(fuzz_variant v);

// A started game of the variant with a small table; its constructor installs the
// variant's tables. Release with end_game.
game_t *fuzz_new_game(fuzz_variant v);

// Text of a move for messages.
const char *text_of(const rules_t &rules, move_t move);

// Every generated move, as if the side to move were not in check (the generator's
// ordinary path, before any legality filter), gating moves included.
void generate_all_moves(movelist_t &list, const board_t &board);

// The independent legality test: the move made on a copy of the board does not leave
// the mover in check in the engine's own sense (every royal piece attacked). A piece
// gated onto the origin square does not shield the king, as in the engine's rules.
bool oracle_legal(const board_t &board, move_t move);

// Castling: the king's origin, the squares it crosses and its destination are not
// attacked before the move.
bool castling_path_safe(const board_t &board, move_t move);

// The oracle-legal moves of the position, from the full generator.
void legal_moves(std::vector<move_t> &out, const board_t &board);

// Counts of legal move paths of length 1 and 2 by the oracle, no shortcuts.
uint64_t oracle_perft(game_t *game, int depth);

// The move's records describe the position: the pickups are there, the drops land on
// squares free after the pickups, the mover is the side to move.
bool move_is_well_formed(const board_t &board, move_t move);

// Equality of everything a position is made of (piece[] only where occupied).
bool same_position(const board_t &a, const board_t &b);

// Whether the position could arise in play: each side has one king (Spartan Black one
// or two of its kings), no king waits in a hand to be gated, and the side that has
// just moved is not in check. Positions that
// break this, which the FEN reader takes, get the weaker checks only: the engine's
// incremental check flag and its legality shortcuts rely on these facts.
bool position_is_legal(const board_t &board);

// The position's own consistency: board_is_ok, the key, the unmoved pieces on the back
// ranks, the en-passant squares, the fifty-move counter; when `strict`, also the check
// flag. `where` names the caller in the message.
void check_position(const game_t *game, const char *where, bool strict = true);

// The game record: repetition counts matching the history, every move of the history
// taken back and played again restoring the same position. When the position the
// history starts from is legal and `thorough`, each move of the history must also be a
// generated move that does not leave the mover in check. Answers whether the start
// position is legal.
bool check_history(game_t *game, const char *where, bool thorough = true);

// Plays `move` and takes it back, checking the position after it (the check flag only
// when `strict`) and that everything is restored afterwards.
void check_play_and_takeback(game_t *game, move_t move, bool strict = true);
