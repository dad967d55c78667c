#pragma once
// Shared test helpers: the engine's tables, games of each variant, and the engine
// run as a process.

#include <string>

#include "game/game.h"
#include "xboard/xboard.h"

// The bench's node count at depth 4: the search's fingerprint, the same in every build.
// A change of search behaviour changes it; the commit says so.
inline constexpr uint64_t BENCH_DEPTH_4_NODES = 17744;
// The same with the hand-written evaluation in every game: a new network leaves it as it is.
inline constexpr uint64_t BENCH_DEPTH_4_HAND_WRITTEN_NODES = 18707;

// Builds the program-wide tables once, as start-up does.
void ensure_engine_initialised();

enum class variant { standard, spartan, seirawan, berolina, chess960 };

// A started game of the variant (its constructor also installs the variant's tables),
// optionally set up from a FEN text. Release it with end_game.
game_t *make_game(variant v, const char *fen = nullptr);

// Squares by name ("e4"), sets written as names and rectangles ("a1 c3", "b2-f6"), and
// sets written back as names.
int sq(const char *name);
inline int sq_of(const std::string &name) { return sq(name.c_str()); }
bitboard_t squares(const std::string &text);
std::string names(bitboard_t set);

// The coordinate texts (e2e4, g1f3h, ...) of the game's generated moves, in list order.
std::string move_texts(const game_t *game, const movelist_t &list);

// The engine's first two lines, as the build names itself: "Tolvaren VERSION DATE ARCH",
// then "Welcome.".
std::string banner();

struct process_result_t {
  std::string out;
  std::string err;
  int status;
};

// Runs the engine binary with `input` on standard input and returns what it wrote. The
// input ends with the file, and the end of input is "quit": a search still running then
// stops at once. `arguments` go on its command line as they are, through the shell.
process_result_t run_engine(const std::string &input, const std::string &arguments = "");
// Runs the engine as an interface does: the input is written at once and kept open until
// the output holds `until` `times` times (or 30 s pass), then closed.
process_result_t run_engine_until(const std::string &input, const std::string &until, int times = 1);

// The engine as a live process: lines go in one at a time and the output is read as it
// comes, so a test can speak to it while it thinks.
class engine_process_t {
 public:
  engine_process_t();
  ~engine_process_t();
  engine_process_t(const engine_process_t &) = delete;
  engine_process_t &operator=(const engine_process_t &) = delete;

  void send(const std::string &line);
  // Reads until the output after `from` holds `text`; false on timeout or end of output.
  bool wait_for(const std::string &text, int timeout_ms, size_t from = 0);
  // Closes the engine's input (unless told not to: the engine is to end by itself) and
  // waits for it to exit; its status, or -1 on timeout.
  int finish(int timeout_ms, bool close_input = true);
  bool running() const { return pid_ > 0; }
  // Processor time the engine has used so far, in seconds.
  double cpu_seconds() const;

  std::string output;  // everything the engine wrote so far

 private:
  bool read_some(int timeout_ms);
  int pid_ = -1, to_engine_ = -1, from_engine_ = -1;
};
