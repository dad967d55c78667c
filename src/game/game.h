#pragma once
// The game record (position and per-ply history), the search worker that searches it, the
// search's limits and the hooks through which the search reaches its front end.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "hash/hashtable.h"
#include "nnue/accumulator.h"
#include "rules/movelist.h"
#include "timer/timer.h"

inline constexpr int MAX_SEARCH_DEPTH = 80;          // entries of the per-ply search tables
inline constexpr uint32_t INITIAL_MAX_MOVES = 1000;  // first size of the per-ply history; it grows
inline constexpr uint32_t DEFAULT_HASH_SIZE = (24 << 20) / sizeof(hash_bucket_t) * HASH_BUCKET_SLOTS;  // 24 MB
inline constexpr int REPETITION_TABLE_SIZE = 65536;
inline constexpr int KILLERS_PER_PLY = 2;
inline constexpr int MAX_SKILL_LEVEL = 20;
// Progress is first reported this long after the search started, then at most this often.
inline constexpr uint64_t PROGRESS_INTERVAL_US = 1000000;
// The accumulators: the root, a root move, and a ply for each node of the search's tables.
static_assert(ACCUMULATOR_STACK_SIZE >= MAX_SEARCH_DEPTH + 2);

// The clock is asked once every 32768 evaluated positions; with little time for the move,
// every 1024, so that a fast game is not lost on time between two looks at the clock.
inline constexpr uint32_t CLOCK_POLL_MASK = 0x7fff;
inline constexpr uint32_t FAST_CLOCK_POLL_MASK = 0x3ff;
// A helper thread publishes its node count once every so many nodes: a store to a line
// other threads read costs them a miss, and at every node it cost the threads a third of
// their speed.
inline constexpr uint64_t NODES_PER_PUBLICATION = 1024;
inline constexpr int FAST_CLOCK_MS = 1000;

// The root moves of a search, with their scores and the order the next iteration takes
// them in (perm).
struct root_t {
  movelist_t movelist;
  int perm[MAX_MOVES];
  int score[MAX_MOVES];
  int eval[MAX_MOVES];
  int node_count[MAX_MOVES];
  bool checking[MAX_MOVES];
  int legal_moves = 0;
  int best_move = 0;
  // The best move has been searched past the quick scores: false until an iteration has
  // searched its first move.
  bool best_searched = false;
  // With several lines, each move's line from the iteration that last found it best of
  // the moves the lines before it left; by the move's index in the list.
  std::vector<std::vector<move_t>> line;
};

// What one search owns: its root moves, its move-ordering tables, its principal variation,
// its statistics and flags. The statistics and flags but the poll mask are reset at the
// start of every search; the tables carry over from one search to the next.
// A move's mover (side and piece) and square, as a row or column of the continuation table.
inline constexpr int CONTINUATION_ROWS = 32 * 64;
// Pawn structures the static score's correction is kept for, a side each.
inline constexpr int CORRECTION_ENTRIES = 16384;

struct search_t {
  root_t root;
  move_t killer[KILLERS_PER_PLY][MAX_SEARCH_DEPTH];
  move_t mate_killer[MAX_SEARCH_DEPTH];
  move_t excluded_move[MAX_SEARCH_DEPTH];  // the move a singular search leaves out, by ply
  int32_t history[2][16][64];
  move_t counter_move[2][16][64];  // the quiet reply that refuted a move, by its mover and square
  // How each quiet reply (mover and square) fared after a move a ply back and after one two
  // plies back, by that move's mover and square: CONTINUATION_ROWS rows of as many entries,
  // allocated by the first search.
  std::vector<int16_t> continuation;
  move_t principle_variation[MAX_SEARCH_DEPTH][MAX_SEARCH_DEPTH];
  int32_t length_of_variation[MAX_SEARCH_DEPTH];
  int32_t quiescence_depth_of_variation[MAX_SEARCH_DEPTH];
  bool hash_hit[MAX_SEARCH_DEPTH];
  // How far searches found the static score off, by side to move and pawn structure, in
  // 1/256ths of a centipawn: added to the static score where the structure comes again.
  int32_t correction[2][CORRECTION_ENTRIES];
  int32_t static_score[MAX_SEARCH_DEPTH];  // of the node at each ply of the current line; NO_SCORE in check
  uint32_t positions_evaluated;
  uint64_t moves_searched;  // wide: a long analysis on one thread passes 2^32
  int32_t positions_in_hashtable;
  int32_t branches_pruned;
  int32_t seldepth;             // the deepest ply from the root any search or quiescence node reached
  int32_t shown_depth;          // the running iteration's depth as shown to the interface
  uint64_t last_progress;       // when the counts were last reported, from the search's start
  move_t current_move;          // the root move being searched, and its place in the order (1 for the
  int32_t current_move_number;  // first); none before the first
  uint64_t progress_interval = PROGRESS_INTERVAL_US;
  bool abort_search;
  bool first_iteration;  // the quick scores of the root moves: only a node limit stops them
  bool win_or_loss;      // the search found no move: the side to move is mated
  bool pause_analysis;   // the analysis has said all it can and waits for input
  bool abandon_move;     // the interface left the game while the engine thought: play nothing
  uint32_t clock_poll_mask = CLOCK_POLL_MASK;
  // A helper thread's links to the main search: what the main search tells it (go on,
  // hold, stop) and where its node count goes. Both none in the main search.
  const std::atomic<int> *helper_signal = nullptr;
  std::atomic<uint64_t> *published_nodes = nullptr;
  uint64_t nodes_published = 0;  // a helper's count when it last published it
  // The main search's last reading of its helpers' counts, for a node limit, and its own
  // count then.
  uint64_t helper_nodes_seen = 0;
  uint64_t helper_nodes_read_at = 0;
  int helper_index = 0;   // 0 for the main search, 1 and up for the helpers
  uint32_t root_ply = 0;  // the game's ply at the search's root
  // The network's hidden values along the line from the root, and the network in use.
  accumulator_stack_t accumulators;
};

// What taking back a move needs of the position at one ply of the game, and the move
// played from it.
struct ply_record_t {
  move_t move;
  uint64_t hash_key;
  bitboard_t init;
  int8_t ep;
  int8_t ep_capture;
  bool ep_in_key;
  int8_t fifty_counter;
  uint8_t in_check;
};

struct game_t;

// One iteration as the search reports it, read at the root position while the report is
// made.
struct iteration_t {
  int depth;          // as shown to the interface
  int score;          // of the best move, from the side to move
  bool completed;     // false: the clock cut the iteration short (its best move so far)
  bool single_reply;  // the only legal move, reported without iterating
  int seldepth;       // the deepest ply from the root the search reached
  uint64_t nodes;
  uint64_t microseconds;   // since the search started
  std::vector<move_t> pv;  // from the root's best move on
  int multipv = 1;         // with several lines, which line this is: 1 for the best
};
// Progress within an iteration, reported now and then: the root move the search takes up
// (once the search has run a while), or only the counts.
struct progress_t {
  int depth;           // the iteration's, as shown to the interface
  move_t currmove;     // none when only the counts are reported
  int currmovenumber;  // 1 for the first root move searched
  uint64_t nodes;
  uint64_t microseconds;  // since the search started
};
using progress_observer_t = std::function<void(const game_t *game, const progress_t &progress)>;

// Whoever asked for the search, told of each iteration; it carries its own context.
using iteration_observer_t = std::function<void(const game_t *game, const iteration_t &iteration)>;

// What stops a search besides its depth: nothing (analysis, "go infinite"), a fixed time
// per move, the game's clock, or a line from the interface (pondering).
enum class clock_kind_t { NONE, TIME_PER_MOVE, GAME, INTERFACE };

// What the interface asked of the next search: its clock, its limits and its mode.
struct search_limits_t {
  clock_kind_t clock = clock_kind_t::NONE;
  int32_t time_left[2];
  int32_t time_inc[2];
  int32_t time_per_move;
  // A fixed time per move that is spent whole ("movetime"): iterations go on until it
  // runs out, with no margin of the engine's own (the interface took its overhead off).
  bool spend_whole_move_time;
  uint64_t start_time;
  int32_t movestogo;
  int32_t movestotc;
  int32_t running_clock;
  uint32_t max_nodes;
  // A mate in this many moves or fewer ends the search ("go mate N"); 0 for none.
  int32_t mate_limit = 0;
  // How many lines the search finds and reports per iteration, the best first.
  int32_t multipv = 1;
  // Below the top level the engine plays weaker on purpose: a shallower search, and a
  // move chosen by chance among the best few, the lower the level the more freely.
  int32_t skill_level = MAX_SKILL_LEVEL;
  // Hundredths of a level above skill_level: the search plays the next level up with this
  // chance, so that a rating between two levels plays between them.
  int32_t skill_fraction = 0;
  // The root moves a search may choose from; every legal move when empty.
  std::vector<move_t> search_moves;
  bool pondering;  // on the opponent's time: until the interface says how the game goes on
  bool analysing;  // until the interface stops it; no move is played and none expected
  // Whether the first plies' root order gets a little randomness, to vary the games.
  bool vary_opening = true;
  // The threads the search runs on: this one and threads - 1 helpers.
  int32_t threads = 1;
  // Whether a move is wanted even where the rules have drawn the game (repetition, the
  // fifty moves): an interface that leaves claims to itself plays on.
  bool move_after_draw = false;
  // Whether the search evaluates with the game's network when it has one ("Use NNUE").
  bool use_network = true;
};

// The helper threads of a game's searches and their workers (threads.h).
struct helper_pool_t;
struct helper_pool_release_t {
  void operator()(helper_pool_t *pool) const;
};

struct game_t {
  board_t board;  // its rules give the game's name and start position
  uint32_t moves_played;
  // One record per ply from the game's start position, with room beyond moves_played
  // for the search's plies.
  std::vector<ply_record_t> ply;
  uint32_t default_hash_size;
  std::unique_ptr<hash_table_t> transposition_table;
  // A helper's game searches with the main game's table and owns none.
  hash_table_t *shared_table = nullptr;
  // Positions seen so far per value of the low 16 bits of their key. Wide counters:
  // a long game may revisit a position many hundreds of times.
  int32_t repetition_hash_table[REPETITION_TABLE_SIZE];
  search_limits_t limits;
  // The reply the engine expects to its last move, for pondering and hints; none when
  // it has none.
  move_t ponder_move;
  search_t search;  // the search's worker
  // The front end's reading of the interface's lines while the engine thinks; true stops
  // the search. It carries its own context.
  std::function<bool(game_t *game)> check_keyboard;
  iteration_observer_t report_iteration;                          // none: the search reports nothing
  progress_observer_t report_progress;                            // none: no progress within an iteration
  std::unique_ptr<helper_pool_t, helper_pool_release_t> helpers;  // none until a search has more threads
};

// The table the game's searches use: its own, or a helper's main game's.
inline hash_table_t *search_table(const game_t *game) {
  return game->shared_table ? game->shared_table : game->transposition_table.get();
}

// Lifecycle ----------------------------------------------------------------------------
// A game record of the given rules, not yet started; none when memory is short.
game_t *create_variant_game(const rules_t &rules);
void start_new_game(game_t *game);
// A fresh, zeroed per-ply history of the first size.
void allocate_history(game_t *game);
void end_game(game_t *game);
// Sizes the game's table to `nelem` entries, exactly. When the machine has not the memory
// for it (what the present table frees counted in), the table stays as it was; when the
// allocation fails, it is the largest smaller one that can be had. True when the table
// has the size asked for.
bool set_transposition_table_size(game_t *game, uint64_t nelem);
// Whether memory is there for a table of `nelem` entries in place of the game's (none).
bool table_fits(const game_t *game, uint64_t nelem);
// Bytes of memory that can be had now.
uint64_t memory_available();
// Table sizes in the interfaces' units: the entries of a table of so many megabytes (any
// number, however large), and the megabytes a number of entries takes.
uint64_t table_entries_in_megabytes(uint64_t megabytes);
uint64_t table_megabytes(uint64_t entries);
