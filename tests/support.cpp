// Shared test helpers.

#include "support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "movegen.h"

void ensure_engine_initialised() {
  static bool done = false;
  if (done) return;
  initialise_engine();
  done = true;
}

game_t *make_game(variant v, const char *fen) {
  ensure_engine_initialised();
  game_t *game = nullptr;
  switch (v) {
    case variant::standard: game = create_standard_game(); break;
    case variant::spartan: game = create_spartan_game(); break;
    case variant::seirawan: game = create_seirawan_game(); break;
    case variant::berolina: game = create_berolina_game(); break;
  }
  set_transposition_table_size(game, 1024);
  start_new_game(game);
  if (fen) setup_fen_position(game, fen);
  return game;
}

std::string move_texts(const movelist_t &list) {
  std::string text;
  for (int n = 0; n < list.num_moves; n++) {
    if (n) text += ' ';
    text += move_coordinates(list.move[n], nullptr);
  }
  return text;
}

namespace {

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

process_result_t run_engine(const std::string &input) {
  char dir_template[] = "/tmp/tolvaren-test-XXXXXX";
  const char *dir = mkdtemp(dir_template);
  process_result_t result{"", "", -1};
  if (!dir) return result;
  const std::string in_path = std::string(dir) + "/in", out_path = std::string(dir) + "/out",
                    err_path = std::string(dir) + "/err";
  {
    std::ofstream in(in_path, std::ios::binary);
    in << input;
  }
  const std::string command =
      std::string("'") + TOLVAREN_BINARY + "' < '" + in_path + "' > '" + out_path + "' 2> '" + err_path + "'";
  const int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp(out_path);
  result.err = slurp(err_path);
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  rmdir(dir);
  return result;
}
