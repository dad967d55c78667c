#pragma once
// What both front ends stand on: the program's name, the output primitive, start-up, the
// variant registry and the reading of the interface's moves. The xboard and UCI front
// ends include this and the engine's core, never each other.

#include <string>
#include <string_view>

#include "game.h"
#include "rules.h"

inline constexpr const char *PROGRAM_NAME = "Tolvaren";
inline constexpr const char *VERSION_NUMBER = "83";
inline constexpr const char *BUILD_LABEL = "[83 Feb  3 2013]";
inline constexpr const char *ARCH_LABEL = "(i386)";

// Output ---------------------------------------------------------------------------------
// Every answer is written whole, however long, with the line ends the format gives.
[[gnu::format(printf, 1, 2)]] void write_output(const char *fmt, ...);

// Start-up -------------------------------------------------------------------------------
// The program-wide tables, built once before anything else; standard output unbuffered.
void initialise_engine();
// The first lines on the terminal, before the first line is read: the banner and the
// prompt of a session without a game.
void write_greeting();

// The games ------------------------------------------------------------------------------
// Each game with the names the two protocols give it.
struct variant_t {
  game_kinds kind;
  const char *xboard_name;  // "normal", "spartan", ...
  const char *uci_name;     // "chess", "spartan", ...
};
inline constexpr variant_t VARIANTS[] = {
    {STANDARD_GAME, "normal", "chess"},
    {SPARTAN_GAME, "spartan", "spartan"},
    {SEIRAWAN_GAME, "seirawan", "seirawan"},
    {BEROLINA_GAME, "berolina", "berolina"},
};
// The game either protocol calls `name`, exactly; none for any other name.
const variant_t *variant_named(std::string_view name);

// Move texts for people ------------------------------------------------------------------
// Short algebraic text (Nf3, exd5, e8Q, O-O, Nf3/Hg1; "(null)" for no move).
std::string short_move_string(const rules_t &rules, move_t move);

// Moves from the interface ---------------------------------------------------------------
// Plays the move the text names (e2e4, e7e8q, g1f3h, h1e1h, H@b1, O-O); false, with the
// game as it was, when it names no legal move.
bool input_move(game_t *game, const char *move);
// Whether the text has the form of a move ("e2e4", "g1f3h", "H@b1", "O-O", "Nf3").
bool looks_like_move(const char *text);
