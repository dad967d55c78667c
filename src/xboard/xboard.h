#pragma once
// The xboard front end: version texts, the output primitives, the variant list and
// constructors, move input and announcement, the command table, the keyboard hooks and
// the command loop.

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "board/pieces.h"
#include "game/game.h"
#include "interface/interface.h"
#include "misc/input.h"
#include "rules/movelist.h"

// Output primitives --------------------------------------------------------------------
char *chomp(char *s);

// Variants -----------------------------------------------------------------------------
using variant_constructor_t = game_t *(*)();
game_t *create_standard_game();
game_t *create_seirawan_game();
game_t *create_berolina_game();
game_t *create_spartan_game();
game_t *create_chess960_game();
// The constructor of the first game named in a "variant" line, or none (also for the
// games named only to be refused).
variant_constructor_t variant_by_name(const char *line);

// Thinking output -----------------------------------------------------------------------
// The line for one iteration: ply, score (mates as 100000 + N), centiseconds, nodes and the
// line of moves, with its line end.
std::string thinking_line(const game_t *game, const iteration_t &iteration);

// Move output ---------------------------------------------------------------------------
// The text after "move " when the engine announces its move.
std::string move_announcement(const rules_t &rules, move_t move);

// The command loop ------------------------------------------------------------------------
inline constexpr int DEFAULT_SEARCH_DEPTH = 60;

struct loop_state_t {
  game_t *game;
  bool in_play;
  sides my_colour;
  int depth;
  uint64_t hash_size;
  int nps;
  int time_per_move;  // milliseconds, as last given by "st"; 0 when none
  // The time control "level" or "st" set, as it stands at the start of a game: every new
  // game starts on it.
  clock_setting_t control;
  bool control_set = false;
  int lines = 1;            // thinking lines per depth ("option MultiPV=N")
  int threads = 1;          // search threads ("cores N")
  strength_t strength;      // "option Skill Level=N", "option UCI_LimitStrength=1", "option UCI_Elo=N"
  bool use_network = true;  // "option Use NNUE=0|1": the game's network evaluates when it has one
  // Root moves left out of the analysis ("exclude MOVE", "exclude all"), for the position
  // they were named in: any other position has every move back.
  std::vector<move_t> excluded;
  uint64_t excluded_key = 0;
  uint32_t excluded_ply = 0;
  game_kinds variant;  // the game "new" and the implicit games build
  bool chess960;       // that game with Chess960's castling ("variant fischerandom")
  movelist_t movelist;
  bool prompt;      // the prompt before each line; "xboard" turns it off
  bool post;        // thinking output: "post" and "analyze" turn it on, "nopost" off
  bool may_ponder;  // "hard": think on the opponent's time
  bool paused;      // "pause": no thinking, pondering or analysis until "resume"
  // The game's end, once announced, is not announced again for the same position.
  bool result_shown;
  uint32_t result_ply;
  uint64_t result_key;
  // Edit mode: pieces placed one by one, then set up as a position.
  bool editing;
  sides edit_colour;
  char edit_board[64];  // FEN letters, '\0' for an empty square
};

// Commands: the first word of the line picks the row.
//
// What a command does when it arrives while the engine thinks on its own move:
enum while_thinking_t {
  KEPT,      // handled by the loop after the move, in the order it came
  AT_ONCE,   // its action runs at once and the search goes on
  STOPS,     // it leaves or changes the game: the search stops, no move is made, and the
             // loop then handles it as if it had come while idle
  MOVE_NOW,  // "?": the best move found so far is played at once
  PAUSES,    // "pause": the search is held, its time not charged, until "resume"
};
// What a command does when it arrives while the engine analyses:
enum class while_analysing_t {
  FOR_THE_LOOP,  // the analysis stops, the loop handles the line (a move, a new position or
                 // mode, a question the loop answers), and the analysis starts again
  ANSWERED,      // its action runs at once, inside the search, and the analysis goes on
  NOTHING,       // it asks for what analysis already is ("force", "analyze")
};
struct command_t {
  const char *word;
  const char *alternative;                                 // a second word for the same row, or none
  void (*action)(loop_state_t &state, const char *input);  // none for "quit"
  while_thinking_t while_thinking;
  while_analysing_t while_analysing;
};
const command_t *find_command(const char *input);
// Every row of the command table, in order.
std::span<const command_t> command_rows();
// "help": a line for each command word, with a few words on what it does.
void cmd_help(loop_state_t &state, const char *input);
// Ends the current game and builds the next; false (and no game) when it cannot be built.
bool replace_game(loop_state_t &state);
// The root moves an analysis searches: none named (every legal move) when nothing is
// excluded, else those not excluded; false when every move is.
bool analysis_root_moves(loop_state_t &state, std::vector<move_t> &moves);
// Tells the interface when the table had to be smaller than asked for.
void report_table_size(const game_t *game, uint64_t requested);
// Answers a line that is no command: plays it as a move or refuses it.
void answer_move_or_unknown(loop_state_t &state, const char *input);
void refuse_long_line(const char *start);
// A line of edit mode ("Pe4", "xe4", "#", "c", "."); false when the line is none.
bool edit_position_line(loop_state_t &state, const char *input);

// Input while thinking -----------------------------------------------------------------
// The hooks act on the loop whose game the engine thinks about.
bool keyboard_input_on_move(loop_state_t &state, game_t *game);
bool keyboard_input_analyse(loop_state_t &state, game_t *game);

void init_loop_state(loop_state_t &state);
void rebuild_movelist(loop_state_t &state);
void write_prompt(const loop_state_t &state);
// Handles one stripped line; answers false for "quit".
bool dispatch_line(loop_state_t &state, const char *input);
// The xboard session, from its first line to "quit" or the end of input; the greeting is
// written, and the first line may wait among the lines put aside. The exit status.
int command_loop();
