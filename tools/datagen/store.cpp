// The output directory: worker files of whole games and the state that names them.

#include "store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace datagen {

namespace {

// Keeps a run's games on disk so that an interrupted run can resume. Records are appended to a
// file per worker, and state.txt holds a header identifying the run plus a line per finished game
// with the end offset of its records. open_data_store locks the directory, reads the state, makes
// files and state agree and opens them for appending; store_game then adds games, and
// keep_games_below trims the surplus once the workers are done. Throughout, a worker's `bytes`
// equals the summed size of the records of its listed games. close_data_store is needed after a
// failed open too, since descriptors may already be held.
constexpr const char *STATE_MAGIC = "datagen 1 ";
// Records are written as their bytes in memory, so the struct's size and layout are part of the
// file format.
constexpr uint64_t RECORD_BYTES = sizeof(training_record_t);

bool fail(std::string &error, const std::string &why) {
  error = why;
  return false;
}

// Reads errno, so it has to run before another call can change it.
std::string system_error(const std::string &what, const std::string &path) {
  return what + " " + path + ": " + strerror(errno);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. A size of 0 succeeds without writing, as for a game with no
// records.
bool write_all(int fd, const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

std::string game_line(const stored_game_t &game, int worker, uint64_t end) {
  char line[128];
  snprintf(line, sizeof line, "game %" PRIu64 " worker %d records %" PRIu64 " bytes %" PRIu64 "\n", game.number, worker,
           game.records, end);
  return line;
}

// The state as the store holds it, each worker's games in order and the workers' lines
// interleaved by game number.
std::string state_text(const data_store_t &store) {
  // A merge by game number: `next` is each worker's first game not yet printed, `end` its running
  // byte offset. If worker 0 holds games 0, 2, 4 and worker 1 holds game 1, the lines come out as
  // 0, 1, 2, 4.
  std::string text = store.header + "\n";
  std::vector<size_t> next(size_t(store.workers), 0);
  std::vector<uint64_t> end(size_t(store.workers), 0);
  for (;;) {
    int worker = -1;
    for (int w = 0; w < store.workers; w++)
      if (next[size_t(w)] < store.games[size_t(w)].size() &&
          (worker < 0 ||
           store.games[size_t(w)][next[size_t(w)]].number < store.games[size_t(worker)][next[size_t(worker)]].number))
        worker = w;
    if (worker < 0) return text;
    const stored_game_t &game = store.games[size_t(worker)][next[size_t(worker)]++];
    end[size_t(worker)] += game.records * RECORD_BYTES;
    text += game_line(game, worker, end[size_t(worker)]);
  }
}

// Writes the state whole, through a file put in its place at once.
bool rewrite_state(const data_store_t &store, std::string &error) {
  // The rename swaps in a new file, so a descriptor opened on the old state no longer reaches
  // state.txt; open_state has to follow before more lines are appended.
  const std::string path = state_file_path(store.dir), temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return fail(error, system_error("cannot write", temporary));
  const std::string text = state_text(store);
  const bool written = write_all(fd, text.data(), text.size());
  // close comes first in the condition so that the descriptor is released even when the write
  // failed.
  if (close(fd) != 0 || !written) return fail(error, system_error("cannot write", temporary));
  if (rename(temporary.c_str(), path.c_str()) != 0) return fail(error, system_error("cannot replace", path));
  return true;
}

// One game line, checked against what the lines before it said of its worker.
bool read_game_line(const std::string &line, data_store_t &store) {
  stored_game_t game{};
  int worker = -1;
  uint64_t end = 0;
  int consumed = 0;
  // %n is not counted in sscanf's result, hence 4; comparing it with the line's length rejects
  // trailing text.
  if (sscanf(line.c_str(), "game %" SCNu64 " worker %d records %" SCNu64 " bytes %" SCNu64 "%n", &game.number, &worker,
             &game.records, &end, &consumed) != 4 ||
      size_t(consumed) != line.size())
    return false;
  if (worker < 0 || worker >= store.workers || game.number % uint64_t(store.workers) != uint64_t(worker)) return false;
  std::vector<stored_game_t> &games = store.games[size_t(worker)];
  // A worker's games must follow without gaps: worker 1 of 4 has 1, 5, 9 and so on. The end offset
  // must likewise continue the last one: 3 records after 10 end at 13 * RECORD_BYTES. A rejected
  // line leaves the store unchanged.
  const uint64_t expected = games.empty() ? uint64_t(worker) : games.back().number + uint64_t(store.workers);
  if (game.number != expected || end != store.bytes[size_t(worker)] + game.records * RECORD_BYTES) return false;
  games.push_back(game);
  store.bytes[size_t(worker)] = end;
  return true;
}

// The games the state names, up to its first line that is not whole and sound.
bool read_state(data_store_t &store, const std::string &text, std::string &error) {
  std::istringstream lines(text);
  std::string line;
  // getline reaches the end of the text only when the line has no newline, so eof marks a line
  // that was cut short.
  const bool header_whole = std::getline(lines, line) && !lines.eof();
  if (!header_whole || line != store.header) {
    error = state_file_path(store.dir) + " belongs to another run (" +
            (header_whole ? line : std::string("unreadable")) + "); this one is: " + store.header;
    return false;
  }
  // Reading stops at the first bad line, and the games named after it are dropped as well, because
  // open_data_store then cuts the files and rewrites the state from what was accepted.
  while (std::getline(lines, line) && !lines.eof() && read_game_line(line, store)) {
  }
  return true;
}

// Drops each worker's games past what its file holds, and cuts the file after the rest.
bool fit_files_to_state(data_store_t &store, std::string &error) {
  for (int w = 0; w < store.workers; w++) {
    const std::string path = worker_file_path(store.dir, w);
    std::error_code failed;
    // A worker that has no file yet counts as holding 0 bytes.
    const uint64_t size = std::filesystem::exists(path) ? std::filesystem::file_size(path, failed) : 0;
    if (failed) return fail(error, "cannot read " + path + ": " + failed.message());
    std::vector<stored_game_t> &games = store.games[size_t(w)];
    // `bytes` is the sum over the listed games, so it reaches 0 no later than the list empties and
    // back() always has a game. With games of 10, 20 and 5 records and a file of 32, the last game
    // is dropped and the file is then cut to 30.
    while (store.bytes[size_t(w)] > size) {
      store.bytes[size_t(w)] -= games.back().records * RECORD_BYTES;
      games.pop_back();
    }
    if (size > store.bytes[size_t(w)] && truncate(path.c_str(), off_t(store.bytes[size_t(w)])) != 0)
      return fail(error, system_error("cannot cut", path));
  }
  return true;
}

// Setting -1 makes a second close do nothing.
void close_file(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool open_state(data_store_t &store, std::string &error) {
  close_file(store.state);
  const std::string path = state_file_path(store.dir);
  // There is no O_CREAT because rewrite_state has already put the file in place.
  store.state = open(path.c_str(), O_WRONLY | O_APPEND);
  return store.state >= 0 || fail(error, system_error("cannot open", path));
}

bool open_files(data_store_t &store, std::string &error) {
  for (int w = 0; w < store.workers; w++) {
    const std::string path = worker_file_path(store.dir, w);
    // O_APPEND continues at the end of the file, which fit_files_to_state has made equal to the
    // worker's `bytes`.
    store.files[size_t(w)] = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (store.files[size_t(w)] < 0) return fail(error, system_error("cannot open", path));
  }
  return open_state(store, error);
}

// One run at a time writes a directory.
bool lock_directory(data_store_t &store, std::string &error) {
  // The lock lasts as long as this descriptor stays open, so it is kept in the store until
  // close_data_store.
  store.lock = open(store.dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (store.lock < 0) return fail(error, system_error("cannot open", store.dir));
  if (flock(store.lock, LOCK_EX | LOCK_NB) == 0) return true;
  return fail(error,
              errno == EWOULDBLOCK ? "another run is writing " + store.dir : system_error("cannot lock", store.dir));
}

}  // namespace

std::string worker_file_path(const std::string &dir, int worker) {
  return dir + "/worker-" + std::to_string(worker) + ".bin";
}

std::string state_file_path(const std::string &dir) { return dir + "/state.txt"; }

bool open_data_store(data_store_t &store, const std::string &dir, const std::string &fingerprint, int workers,
                     std::string &error) {
  store.dir = dir;
  store.header = STATE_MAGIC + fingerprint;
  store.workers = workers;
  store.games.assign(size_t(workers), {});
  store.bytes.assign(size_t(workers), 0);
  store.files.assign(size_t(workers), -1);
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  if (failed || !std::filesystem::is_directory(dir)) return fail(error, "cannot make the directory " + dir);
  // Locking precedes reading, since the steps below cut files and replace the state another run
  // could be using.
  if (!lock_directory(store, error)) return false;
  const std::string state = state_file_path(dir);
  if (std::filesystem::exists(state)) {
    std::ifstream file(state, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) return fail(error, "cannot read " + state);
    if (!read_state(store, text.str(), error)) return false;
  } else {
    // Without a state the byte counts are all 0, and fit_files_to_state would cut these files to
    // nothing.
    for (int w = 0; w < workers; w++)
      if (std::filesystem::exists(worker_file_path(dir, w)))
        return fail(error, dir + " holds worker files but no state.txt: not a run to resume");
  }
  // The order matters: the state is rewritten from the games that survived the fitting, and that
  // also creates it for a new directory before open_files opens it.
  return fit_files_to_state(store, error) && rewrite_state(store, error) && open_files(store, error);
}

bool store_game(data_store_t &store, int worker, uint64_t number, const std::vector<training_record_t> &records,
                std::string &error) {
  const std::string path = worker_file_path(store.dir, worker);
  // The records go out before the line that names them. A run stopped in between leaves a tail
  // that no line covers, which is cut on resuming.
  if (!write_all(store.files[size_t(worker)], records.data(), records.size() * RECORD_BYTES))
    return fail(error, system_error("cannot write", path));
  const stored_game_t game{number, records.size()};
  store.bytes[size_t(worker)] += game.records * RECORD_BYTES;
  const std::string line = game_line(game, worker, store.bytes[size_t(worker)]);
  // The state file is shared by all workers, so its lines are written under the lock; the record
  // file and `bytes` entry belong to this worker alone.
  const std::lock_guard<std::mutex> hold(store.state_lock);
  store.games[size_t(worker)].push_back(game);
  if (!write_all(store.state, line.data(), line.size()))
    return fail(error, system_error("cannot write", state_file_path(store.dir)));
  return true;
}

bool keep_games_below(data_store_t &store, uint64_t count, std::string &error) {
  const std::lock_guard<std::mutex> hold(store.state_lock);
  for (int w = 0; w < store.workers; w++) {
    std::vector<stored_game_t> &games = store.games[size_t(w)];
    // Numbers rise within a worker's list, so removing from the back is enough. With 3 workers and
    // a count of 7, worker 0 keeps 0, 3, 6, worker 1 keeps 1, 4 and worker 2 keeps 2, 5.
    while (!games.empty() && games.back().number >= count) {
      store.bytes[size_t(w)] -= games.back().records * RECORD_BYTES;
      games.pop_back();
    }
    const std::string path = worker_file_path(store.dir, w);
    // Cutting before the state is rewritten can be interrupted: the old state then names games the
    // file lacks, and the next open drops them.
    if (truncate(path.c_str(), off_t(store.bytes[size_t(w)])) != 0)
      return fail(error, system_error("cannot cut", path));
  }
  return rewrite_state(store, error) && open_state(store, error);
}

void close_data_store(data_store_t &store) {
  for (int &fd : store.files) close_file(fd);
  close_file(store.state);
  close_file(store.lock);
}

}  // namespace datagen
