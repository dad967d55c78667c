// Lines from the interface. The reader of standard input hands its bytes over as they
// come; they are split into lines here and queued, and the engine takes them from the
// queue, never from standard input: a line the search has seen waiting is whole when it
// is taken, and one too long for the buffer is refused whole.

#include "misc/input.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "misc/debug_log.h"
#include "misc/reader.h"

namespace {

struct queued_line_t {
  std::string text;
  line_status status;
};

// The lines of standard input, from the reader to the engine, and the lines kept for the
// command loop while the engine thought. There is one standard input, so there is one of
// these. It is never destroyed: the reader may still hand bytes over while the program
// ends.
struct input_queue_t {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<queued_line_t> lines;
  std::string partial;    // the start of a line whose end has not come yet
  bool skipping = false;  // inside an over-long line already queued
  bool ended = false;
  std::deque<queued_line_t> aside;
};

input_queue_t &input_queue() {
  static input_queue_t *const queue = new input_queue_t;
  return *queue;
}

// The text without its trailing blanks and carriage return, at most a buffer's length.
void copy_stripped(std::string &line, const char *text, size_t length) {
  if (length > LINE_BUFFER_SIZE - 1) length = LINE_BUFFER_SIZE - 1;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t' || text[length - 1] == '\r')) length--;
  line.assign(text, length);
}

// The queued line, stripped; NONE when there is none.
line_status pop_line(std::deque<queued_line_t> &lines, std::string &line) {
  if (lines.empty()) return line_status::NONE;
  const queued_line_t &first = lines.front();
  copy_stripped(line, first.text.data(), first.text.size());
  const line_status status = first.status;
  lines.pop_front();
  return status;
}

}  // namespace

// Filling the queue --------------------------------------------------------------------------

void take_input_bytes(const char *bytes, size_t count) {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  const char *const end = bytes + count;
  bool queued = false;
  while (bytes < end) {
    const char *newline = static_cast<const char *>(memchr(bytes, '\n', size_t(end - bytes)));
    const size_t piece = size_t((newline ? newline : end) - bytes);
    if (queue.skipping) {
      queue.skipping = newline == nullptr;
    } else if (queue.partial.size() + piece >= LINE_BUFFER_SIZE) {
      queue.partial.append(bytes, LINE_BUFFER_SIZE - queue.partial.size());
      queue.lines.push_back({std::move(queue.partial), line_status::TOO_LONG});
      queue.partial.clear();
      queue.skipping = newline == nullptr;
      queued = true;
    } else if (newline) {
      queue.partial.append(bytes, piece);
      queue.lines.push_back({std::move(queue.partial), line_status::LINE});
      queue.partial.clear();
      queued = true;
    } else {
      queue.partial.append(bytes, piece);
    }
    bytes = newline ? newline + 1 : end;
  }
  if (queued) queue.arrived.notify_all();
}

void take_input_end() {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  if (queue.ended) return;
  if (!queue.skipping && !queue.partial.empty()) queue.lines.push_back({std::move(queue.partial), line_status::LINE});
  queue.partial.clear();
  queue.skipping = false;
  queue.ended = true;
  queue.arrived.notify_all();
}

// Taking lines -------------------------------------------------------------------------------

bool new_input_line_waiting() {
  collect_input();
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return !queue.lines.empty() || queue.ended;
}

bool input_line_waiting() {
  collect_input();
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return !queue.aside.empty() || !queue.lines.empty() || queue.ended;
}

bool input_ended() {
  collect_input();
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return queue.ended && queue.lines.empty();
}

// A line is logged when the engine takes it, so that the log shows it among the answers.
line_status read_input_line(std::string &line, bool wait) {
  line.clear();
  collect_input();
  input_queue_t &queue = input_queue();
  std::unique_lock<std::mutex> lock(queue.mutex);
  if (wait) queue.arrived.wait(lock, [&queue] { return !queue.lines.empty() || queue.ended; });
  if (queue.lines.empty()) return queue.ended ? line_status::END : line_status::NONE;
  const line_status status = pop_line(queue.lines, line);
  lock.unlock();
  log_input_line(line);
  return status;
}

void wait_for_input_line() {
  collect_input();
  input_queue_t &queue = input_queue();
  std::unique_lock<std::mutex> lock(queue.mutex);
  queue.arrived.wait(lock, [&queue] { return !queue.lines.empty() || queue.ended; });
}

// Lines put aside ----------------------------------------------------------------------------

void put_aside_line(const char *line, line_status status) {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.aside.push_back({line, status});
}

bool lines_put_aside() {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return !queue.aside.empty();
}

line_status take_aside_line(std::string &line) {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  return pop_line(queue.aside, line);
}

line_status next_loop_line(std::string &line, bool wait) {
  const line_status kept = take_aside_line(line);
  return kept != line_status::NONE ? kept : read_input_line(line, wait);
}

void reset_input() {
  input_queue_t &queue = input_queue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.lines.clear();
  queue.partial.clear();
  queue.skipping = queue.ended = false;
  queue.aside.clear();
}
