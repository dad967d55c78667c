// The debug log. The input queue logs each line as the engine takes it and the output
// primitive each line written; one lock keeps the lines whole and in order whatever
// thread writes them.

#include "misc/debug_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

struct debug_log_t {
  std::mutex mutex;
  FILE *file = nullptr;
  std::string pending;  // output written since its last line end
};

// Never destroyed: the reader may log while the program ends.
debug_log_t &debug_log() {
  static debug_log_t *const log = new debug_log_t;
  return *log;
}

// "2027-01-03 18:20:50.123", local time.
std::string time_stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[32];
  const size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  snprintf(text + length, sizeof text - length, ".%03d", int(millis));
  return text;
}

void write_entry(debug_log_t &log, const char *direction, std::string_view line) {
  fprintf(log.file, "%s %s %.*s\n", time_stamp().c_str(), direction, int(line.size()), line.data());
  fflush(log.file);
}

void write_pending(debug_log_t &log) {
  if (log.pending.empty()) return;
  write_entry(log, "<<", log.pending);
  log.pending.clear();
}

}  // namespace

std::string set_debug_log(const std::string &path) {
  debug_log_t &log = debug_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  FILE *file = path.empty() ? nullptr : fopen(path.c_str(), "a");
  const std::string reason = path.empty() || file ? "" : strerror(errno);
  if (log.file) {
    write_pending(log);
    fclose(log.file);
  }
  log.file = file;
  log.pending.clear();
  return reason;
}

void log_input_line(std::string_view line) {
  debug_log_t &log = debug_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (!log.file) return;
  write_pending(log);
  write_entry(log, ">>", line);
}

void log_output(std::string_view text) {
  debug_log_t &log = debug_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (!log.file) return;
  for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    log.pending.append(text.data(), end);
    write_entry(log, "<<", log.pending);
    log.pending.clear();
  }
  log.pending.append(text.data(), text.size());
}
