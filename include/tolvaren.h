#pragma once
// Program-wide names: version texts, the output primitives, the variant constructors
// and the command loop.

#include <cstddef>
#include <cstdio>

#include "game.h"
#include "movelist.h"
#include "pieces.h"

inline constexpr const char *PROGRAM_NAME = "Tolvaren";
inline constexpr const char *VERSION_NUMBER = "83";
inline constexpr const char *BUILD_LABEL = "[83 Feb  3 2013]";
inline constexpr const char *ARCH_LABEL = "(i386)";

inline constexpr size_t OUTPUT_BUFFER_SIZE = 65536;
inline constexpr size_t LINE_BUFFER_SIZE = 65536;

// Output and input primitives ----------------------------------------------------------
void log_xboard_output(const char *fmt, ...);
void log_xboard_error(const char *fmt, ...);
char *chomp(char *s);
bool keyboard_input_waiting();
// Waits at most the given time for a line (or the end of input); true when one waits.
bool wait_for_input(int milliseconds);

// Variants -----------------------------------------------------------------------------
using variant_constructor_t = game_t *(*)();
game_t *create_standard_game();
game_t *create_seirawan_game();
game_t *create_berolina_game();
game_t *create_spartan_game();
// The constructor named in a "variant" line, or none.
variant_constructor_t variant_by_name(const char *line);
extern const char *standard_variants[];

// Move input and output -----------------------------------------------------------------
bool input_move(game_t *game, const char *move);
// The text after "move " when the engine announces its move; buffer of 64 characters.
char *move_announcement(move_t move, char *buffer);

// The engine and its command loop ------------------------------------------------------
void initialise_engine();

inline constexpr int DEFAULT_SEARCH_DEPTH = 60;

struct loop_state_t {
  game_t *game;
  bool in_play;
  sides my_colour;
  int depth;
  uint64_t hash_size;
  int nps;
  int time_per_move;  // milliseconds, as last given by "st"; 0 when none
  variant_constructor_t new_variant_game;
  movelist_t movelist;
};

extern bool prompt;
extern bool may_ponder;

// Commands: a test of the line and an action, tried in the table's order.
enum match_kind { EQUALS, BEGINS_WITH, CONTAINS, FIRST_CHARACTER };
struct command_t {
  match_kind kind;
  const char *word;
  const char *alternative;                                 // a second word with the same test, or none
  void (*action)(loop_state_t &state, const char *input);  // none for "quit"
};
const command_t *find_command(const char *input);
// Ends the current game and builds the next; false (and no game) when it cannot be built.
bool replace_game(loop_state_t &state);
// Tells the interface when the table had to be smaller than asked for.
void report_table_size(const game_t *game, uint64_t requested);

// Input while thinking -----------------------------------------------------------------
extern bool input_closed;  // a hook met the end of standard input
bool interrupt_ponder(game_t *game);
bool keyboard_input_on_move(game_t *game);
bool keyboard_input_analyse(game_t *game);

void init_loop_state(loop_state_t &state);
void rebuild_movelist(loop_state_t &state);
void write_prompt(const loop_state_t &state);
// Handles one stripped line; answers false for "quit".
bool dispatch_line(loop_state_t &state, char *input);
int command_loop();
