#pragma once
// What both front ends stand on: the program's name, the output primitive, start-up, the
// variant registry and the reading of the interface's moves. The xboard and UCI front
// ends include this and the engine's core, never each other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "rules/rules.h"

inline constexpr const char *PROGRAM_NAME = "Tolvaren";
// The build's own version, written by the build into a source of their own
// (cmake/build_version.cmake): the number CMakeLists.txt gives, the day it was built (UTC)
// and the target it was built for.
extern const char *const ENGINE_VERSION;  // "0.9.0"
extern const char *const BUILD_DATE;      // "2027-01-03"
extern const char *const BUILD_ARCH;      // "x86-64-v2", or the processor on another target
// "Tolvaren 0.9.0 2027-01-03 x86-64-v2": the banner, the UCI name and the bench's header.
std::string engine_identity();

// Output ---------------------------------------------------------------------------------
// Every answer is written whole, however long, with the line ends the format gives.
[[gnu::format(printf, 1, 2)]] void write_output(const char *fmt, ...);

// Start-up -------------------------------------------------------------------------------
// The program-wide tables, built once before anything else; standard output unbuffered.
void initialise_engine();
// The bench's summary: "bench N nodes T ms S nps", then "N nodes S nps", the line
// distributed testers read.
struct bench_result_t;
std::string bench_report(const bench_result_t &result);
// The first lines on the terminal, before the first line is read: the banner and the
// prompt of a session without a game.
void write_greeting();

// The games ------------------------------------------------------------------------------
// Each game with the names the two protocols give it.
struct variant_t {
  game_kinds kind;
  const char *xboard_name;  // "normal", "spartan", ...
  const char *uci_name;     // "chess", "spartan", ...
  bool chess960;            // the orthodox game with Chess960's castling
};
inline constexpr variant_t VARIANTS[] = {
    {STANDARD_GAME, "normal", "chess", false},         {SPARTAN_GAME, "spartan", "spartan", false},
    {SEIRAWAN_GAME, "seirawan", "seirawan", false},    {BEROLINA_GAME, "berolina", "berolina", false},
    {STANDARD_GAME, "fischerandom", "chess960", true},
};
// The game either protocol calls `name`, exactly; none for any other name.
const variant_t *variant_named(std::string_view name);

// Numbers in the interfaces' lines ----------------------------------------------------------
// The number a text starts with, read as the C library reads one: blanks (space, tab,
// line ends, form feed) before it are skipped and one '+' or '-' may lead it. A whole
// number is decimal digits; a decimal may also have a point and an exponent (1.5, .5,
// 2e3), be hexadecimal (0x1p4) or infinite ("inf"), but "nan" is no number. A whole number
// beyond 64 bits reads as the nearest that fits, a decimal beyond a double as infinite, or
// as zero when too small; neither is then in range.
template <typename number_t>
struct number_read_t {
  bool found = false;  // the text starts with a number
  bool in_range = true;
  number_t value = 0;
  std::string_view rest;  // the text after the number; all of it when none was found
};
// Whole numbers as int64_t or uint64_t: strtoll's rules or strtoull's, which takes a
// minus sign too ("-1" is the largest).
template <typename whole_t>
number_read_t<whole_t> read_whole_number(std::string_view text);
number_read_t<double> read_decimal_number(std::string_view text);

// The largest transposition table either protocol's options offer, in megabytes.
inline constexpr int MAX_HASH_MB = 65536;

// Playing strength ---------------------------------------------------------------------
// What people choose: a skill level from 0 to 20 (20 plays at full strength), or, with the
// strength limited, a rating on the Elo scale the engine's levels were measured on, which
// plays between the two levels around it.
inline constexpr int MIN_PLAYING_ELO = 720;   // level 0
inline constexpr int MAX_PLAYING_ELO = 2600;  // full strength
inline constexpr int DEFAULT_PLAYING_ELO = 1500;
struct strength_t {
  int skill_level = MAX_SKILL_LEVEL;
  bool limited = false;  // play at `elo` rather than at `skill_level`
  int elo = DEFAULT_PLAYING_ELO;
};
// The level a rating plays at, in hundredths of a level.
int skill_for_elo(int elo);
void apply_strength(search_limits_t &limits, const strength_t &strength);

// Win, draw and loss ----------------------------------------------------------------------
// The chances, per mille and summing to 1000, that the side a score is for wins, draws
// and loses, by a model of the engine's own games; a mate is a sure win or loss.
struct wdl_t {
  int win, draw, loss;
};
wdl_t win_draw_loss(int score, int material);
// The material the model takes: the pieces on the board other than pawns and kings.
int material_count(const board_t &board);

// The clock ------------------------------------------------------------------------------
// The clock of the engine's searches in the numbers both protocols give, in milliseconds
// and with the protocol's own margin taken off: none, a fixed time for each move, or the
// two sides' clocks with their increments and the moves to the next control.
inline constexpr int64_t MAX_MOVES_TO_GO = 100000;  // more moves to go count as this many
struct clock_setting_t {
  clock_kind_t kind = clock_kind_t::NONE;
  int32_t move_time = 0;               // TIME_PER_MOVE
  bool spend_whole_move_time = false;  // TIME_PER_MOVE: to the end, no margin of the engine's
  int32_t time_left[2] = {0, 0};       // GAME, and kept otherwise
  int32_t increment[2] = {0, 0};
  int64_t moves_to_go = 0;        // 0: the rest of the game
  int64_t moves_per_control = 0;  // 0: one control for the whole game
};
// The game's clock as it is, for a protocol that changes only some of it.
clock_setting_t clock_setting_of(const game_t *game);
// Gives the game the clock: every number of the setting, then its kind.
void set_clock(game_t *game, const clock_setting_t &clock);

// The learned evaluation's options -------------------------------------------------------
// "EvalFile": loads the file as the network of `game` (the game being played), or with an
// empty path goes back to the embedded network. The answer, without the protocol's prefix:
// "EvalFile PATH: loaded, a network for GAME", or "EvalFile PATH: REASON; the network in use
// is kept" with the game's network as it was.
std::string set_eval_file(game_kinds game, const std::string &path);
// What the interface is told once when a game is chosen whose embedded network was
// refused; empty otherwise.
std::string network_notice(game_kinds game);

// Move texts for people ------------------------------------------------------------------
// Short algebraic text (Nf3, exd5, e8Q, O-O, Nf3/Hg1; "(null)" for no move).
std::string short_move_string(const rules_t &rules, move_t move);

// Moves from the interface ---------------------------------------------------------------
// Plays the move the text names (e2e4, e7e8q, g1f3h, h1e1h, H@b1, O-O); false, with the
// game as it was, when it names no legal move.
bool input_move(game_t *game, const char *move);
// The move a text names in the game's position, or none when it names no legal move.
move_t legal_move_named(game_t *game, const char *text);
// Every legal move in the game's position.
std::vector<move_t> legal_moves(game_t *game);
// Whether the text has the form of a move ("e2e4", "g1f3h", "H@b1", "O-O", "Nf3").
bool looks_like_move(const char *text);
