// Shared test helpers.

#include "support.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rules/fen.h"
#include "rules/move.h"
#include "rules/movegen.h"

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
    case variant::chess960: game = create_chess960_game(); break;
  }
  set_transposition_table_size(game, 1024);
  start_new_game(game);
  if (fen) setup_fen_position(game, fen);
  return game;
}

int sq(const char *name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

bitboard_t squares(const std::string &text) {
  bitboard_t set = 0;
  for (size_t p = 0; p + 1 < text.size();) {
    if (text[p] == ' ') {
      p++;
      continue;
    }
    const int first = sq(&text[p]);
    int last = first;
    p += 2;
    if (p < text.size() && text[p] == '-') {
      last = sq(&text[p + 1]);
      p += 3;
    }
    for (int r = get_rank(first); r <= get_rank(last); r++)
      for (int f = get_file(first); f <= get_file(last); f++) set |= square_bitboards[pack_rank_file(r, f)];
  }
  return set;
}

std::string names(bitboard_t set) {
  std::string text;
  for (; set; set &= set - 1) text += std::string(text.empty() ? "" : " ") + square_names[bitscan(set)];
  return text;
}

std::string move_texts(const game_t *game, const movelist_t &list) {
  std::string text;
  for (int n = 0; n < list.num_moves; n++) {
    if (n) text += ' ';
    text += move_coordinates(*game->board.rules, list.move[n]);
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

std::string banner() { return engine_identity() + "\nWelcome.\n"; }

process_result_t run_engine(const std::string &input, const std::string &arguments) {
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
  const std::string command = std::string("'") + TOLVAREN_BINARY + "' " + arguments + " < '" + in_path + "' > '" +
                              out_path + "' 2> '" + err_path + "'";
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

process_result_t run_engine_until(const std::string &input, const std::string &until, int times) {
  engine_process_t engine;
  for (size_t at = 0; at < input.size();) {
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    engine.send(input.substr(at, end - at));
    at = end + 1;
  }
  constexpr int TIMEOUT_MS = 30000;
  size_t from = 0;
  for (int n = 0; n < times && engine.wait_for(until, TIMEOUT_MS, from); n++)
    from = engine.output.find(until, from) + until.size();
  const int status = engine.finish(TIMEOUT_MS);
  return {engine.output, "", status};
}

engine_process_t::engine_process_t() {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execl(TOLVAREN_BINARY, TOLVAREN_BINARY, static_cast<char *>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  pid_ = pid;
  to_engine_ = in[1];
  from_engine_ = out[0];
}

engine_process_t::~engine_process_t() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (to_engine_ >= 0) close(to_engine_);
  if (from_engine_ >= 0) close(from_engine_);
}

void engine_process_t::send(const std::string &line) {
  if (to_engine_ < 0) return;
  const std::string text = line + "\n";
  if (write(to_engine_, text.data(), text.size()) < 0) {
    close(to_engine_);
    to_engine_ = -1;
  }
}

bool engine_process_t::read_some(int timeout_ms) {
  if (from_engine_ < 0) return false;
  pollfd fd = {from_engine_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  char chunk[4096];
  const ssize_t n = read(from_engine_, chunk, sizeof chunk);
  if (n <= 0) {
    close(from_engine_);
    from_engine_ = -1;
    return false;
  }
  output.append(chunk, size_t(n));
  return true;
}

bool engine_process_t::wait_for(const std::string &text, int timeout_ms, size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (output.size() >= from && output.find(text, from) != std::string::npos) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!read_some(int(left.count())) && from_engine_ < 0) return output.find(text, from) != std::string::npos;
  }
}

int engine_process_t::finish(int timeout_ms, bool close_input) {
  if (close_input && to_engine_ >= 0) {
    close(to_engine_);
    to_engine_ = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      while (read_some(0)) {
      }
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    read_some(10);
  }
  return -1;
}

double engine_process_t::cpu_seconds() const {
  if (pid_ <= 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; n++) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}
