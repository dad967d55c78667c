#pragma once
// One self-play game for the training data: a random opening, kept when a short search
// finds it balanced, played out by searches of a fixed node count (or depth) until the
// rules or adjudication end it. The game depends only on the settings, the seed and its
// number: its table and its search tables are cleared at its start, and its randomness
// comes from a generator of its own.

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "nnue/record.h"
#include "rules/rules.h"

namespace datagen {

// Adjudication: a win once the score has stood at this much or more for the same side
// on this many plies in a row (both sides' searches agree); a draw once it has stood
// within the draw margin on this many plies in a row, counting from the given ply on;
// and a draw at the ply cap.
inline constexpr int WIN_ADJUDICATION_SCORE = 1000;
inline constexpr int WIN_ADJUDICATION_PLIES = 4;
inline constexpr int DRAW_ADJUDICATION_SCORE = 10;
inline constexpr int DRAW_ADJUDICATION_PLIES = 8;
inline constexpr int DRAW_ADJUDICATION_FROM_PLY = 80;
inline constexpr int MAX_GAME_PLIES = 400;
// The short search that judges a random opening, and how many openings a game draws
// before it gives up (and has no positions).
inline constexpr uint32_t OPENING_CHECK_NODES = 1000;
inline constexpr int MAX_OPENING_TRIES = 100;

struct selfplay_settings_t {
  int random_plies = 8;
  int max_opening_score = 300;
  uint32_t nodes = 5000;  // per move; 0 when searching to a depth
  int depth = 0;          // per move; 0 when searching a node count
  double draw_keep = 0.5;
  bool use_network = true;  // the game's network evaluates when it has one
};

// The game's own random numbers (splitmix64), from the run's seed and the game's number.
struct game_random_t {
  uint64_t state;
};
game_random_t game_random(uint64_t seed, uint64_t game_number);
uint64_t next_random(game_random_t &random);
// A number below `n` (n > 0).
uint64_t random_below(game_random_t &random, uint64_t n);

// How a game ended.
enum game_ending_t : uint8_t {
  ENDED_BY_RULES,    // mate, stalemate, repetition, the fifty moves, insufficient material
  WIN_ADJUDICATED,   // the scores said so
  DRAW_ADJUDICATED,  // the scores said so
  PLY_CAP,           // a draw at MAX_GAME_PLIES
  NO_OPENING,        // no balanced opening was found: no game, no positions
};

// The scores of a game's searches, ply after ply, from White's side, watched for a verdict.
struct adjudication_t {
  int win_streak = 0;  // plies in a row at WIN_ADJUDICATION_SCORE or more for one side
  int winner_sign = 0;
  int draw_streak = 0;  // plies in a row within the draw margin from DRAW_ADJUDICATION_FROM_PLY on
};
// Adds the score of the search at `ply`; true with the verdict in `ending` and `result`
// once the scores decide the game.
bool adjudicate(adjudication_t &state, int white_score, int ply, game_ending_t &ending, record_result_t &result);

// What a game left: its records (the result filled in, thinned if it was an adjudicated
// draw), how it ended, and every move played from the start position.
struct selfplay_game_t {
  std::vector<training_record_t> records;
  record_result_t result = GAME_DRAWN;
  game_ending_t ending = NO_OPENING;
  std::vector<move_t> moves;
};

// A game record of the game with a table of `table_mb` megabytes; none when memory is short.
game_t *create_selfplay_game(game_kinds game, int table_mb);
// Plays game number `game_number` of the run seeded `seed` on `game` (its position and
// tables are reset first).
selfplay_game_t play_training_game(game_t *game, const selfplay_settings_t &settings, uint64_t seed,
                                   uint64_t game_number);

// Whether a searched position makes a record: not in check, a quiet best move (no
// capture, promotion or gating) and no mate score.
bool position_is_recorded(const board_t &board, move_t best, int score);
// Keeps floor(share * size) of the records, chosen by `random`, in their order.
void thin_records(std::vector<training_record_t> &records, double share, game_random_t &random);

}  // namespace datagen
