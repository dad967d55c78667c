// The input queue (lines split from the reader's bytes, the end of input, the lines put
// aside), the reading thread on a real pipe, and the debug log through the real process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "misc/input.h"
#include "support.h"

namespace {

// Standard input is a pipe the test holds for the whole process: the reading thread,
// once started, reads what the test writes to it and never sees the end.
int stdin_writer() {
  // The static is set by the first call alone, so all the tests share one pipe. After dup2
  // standard input refers to the read end, and the extra descriptor can be closed. A failed pipe
  // gives -1, which SetUp checks.
  static const int writer = [] {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    return fds[1];
  }();
  return writer;
}

// The queue belongs to the whole process, not to the fixture. It is therefore emptied before and
// after each test, or lines left by one would be read by the next. The pipe is put in place first,
// so that the reader cannot meet the real standard input.
class InputQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(stdin_writer(), 0);
    reset_input();
  }
  void TearDown() override { reset_input(); }
};

// One result of a read, status and text together, so that whole sequences can be compared with a
// single EXPECT_EQ.
struct taken_t {
  line_status status;
  std::string text;
  bool operator==(const taken_t &other) const { return status == other.status && text == other.text; }
};

// GoogleTest uses this to print a mismatch. The text is cut to 40 characters because some cases
// use lines as long as the buffer; the full length follows in brackets. The names are indexed by
// the status value and must stay in the order of the enum.
std::ostream &operator<<(std::ostream &os, const taken_t &taken) {
  const char *names[] = {"NONE", "LINE", "TOO_LONG", "END"};
  return os << names[int(taken.status)] << " \"" << taken.text.substr(0, 40) << (taken.text.size() > 40 ? "..." : "")
            << "\" (" << taken.text.size() << ")";
}

// Every line the queue gives without waiting, up to and with the first NONE or END.
std::vector<taken_t> take_all() {
  std::vector<taken_t> taken;
  std::string line;
  for (;;) {
    const line_status status = read_input_line(line, false);
    // The same string is passed to each read. As the tables expect "" with NONE and END, a read
    // that gives no line must also clear what the previous one left.
    taken.push_back({status, line});
    // TOO_LONG does not stop the loop: the lines after an overlong one are still to be taken.
    if (status == line_status::NONE || status == line_status::END) return taken;
  }
}

// The two sides of the limit: one character less than the buffer size is still a line, the full
// size is not. An overlong line is reported with its first LINE_BUFFER_SIZE - 1 characters,
// written below as TOO_LONG.substr(1), which is the same text since all its characters are equal.
const std::string LONGEST(LINE_BUFFER_SIZE - 1, 'x');
const std::string TOO_LONG(LINE_BUFFER_SIZE, 'y');

// Feeds the bytes in by hand, each chunk standing for one read, so the places where a line is
// split are exact. The case with a NUL byte gives its lengths explicitly, as a plain literal would
// end at the NUL.
TEST_F(InputQueue, SplitsTheBytesIntoLines) {
  const struct {
    const char *name;
    std::vector<std::string> chunks;
    bool end;
    std::vector<taken_t> expected;
  } cases[] = {
      {"two lines at once",
       {"isready\nquit\n"},
       false,
       {{line_status::LINE, "isready"}, {line_status::LINE, "quit"}, {line_status::NONE, ""}}},
      {"a line over three reads",
       {"is", "rea", "dy\n"},
       false,
       {{line_status::LINE, "isready"}, {line_status::NONE, ""}}},
      {"blanks and carriage return stripped",
       {"go depth 5 \t\r\n"},
       false,
       {{line_status::LINE, "go depth 5"}, {line_status::NONE, ""}}},
      {"empty lines", {"\n\r\n"}, false, {{line_status::LINE, ""}, {line_status::LINE, ""}, {line_status::NONE, ""}}},
      {"a line without its end is no line yet", {"quit"}, false, {{line_status::NONE, ""}}},
      {"the last line without its end",
       {"ping 1\nquit"},
       true,
       {{line_status::LINE, "ping 1"}, {line_status::LINE, "quit"}, {line_status::END, ""}}},
      {"a NUL byte is kept",
       {std::string("ab\0cd\n", 6)},
       false,
       {{line_status::LINE, std::string("ab\0cd", 5)}, {line_status::NONE, ""}}},
      {"the longest line", {LONGEST + "\n"}, false, {{line_status::LINE, LONGEST}, {line_status::NONE, ""}}},
      {"one more is too long, and the next line is whole",
       {TOO_LONG + "\nping 1\n"},
       false,
       {{line_status::TOO_LONG, TOO_LONG.substr(1)}, {line_status::LINE, "ping 1"}, {line_status::NONE, ""}}},
      {"a long line's rest over several reads is skipped",
       {TOO_LONG, TOO_LONG, "zz\nping 2\n"},
       false,
       {{line_status::TOO_LONG, TOO_LONG.substr(1)}, {line_status::LINE, "ping 2"}, {line_status::NONE, ""}}},
      {"a long last line",
       {TOO_LONG + "yyy"},
       true,
       {{line_status::TOO_LONG, TOO_LONG.substr(1)}, {line_status::END, ""}}},
      {"nothing but the end", {}, true, {{line_status::END, ""}}},
  };
  for (const auto &c : cases) {
    // Without this the unfinished "quit" of one case would be joined to the first bytes of the
    // next.
    reset_input();
    for (const std::string &chunk : c.chunks) take_input_bytes(chunk.data(), chunk.size());
    // The end of input completes a line that has no newline: "ping 1\nquit" gives two lines here,
    // but only the first without the end.
    if (c.end) take_input_end();
    EXPECT_EQ(take_all(), c.expected) << c.name;
  }
}

// Separates two questions: whether a read would return at once, which is true for a line and for
// the end, and whether the input is over, which is true only when the queue is empty as well.
TEST_F(InputQueue, TheEndCountsOnceEveryLineIsTaken) {
  EXPECT_FALSE(new_input_line_waiting());
  take_input_bytes("quit", 4);
  EXPECT_FALSE(new_input_line_waiting()) << "half a line";
  take_input_end();
  EXPECT_TRUE(new_input_line_waiting());
  EXPECT_FALSE(input_ended()) << "the last line is still queued";
  std::string line;
  // Reads with waiting on, to show that neither a queued line nor the end makes the caller block.
  EXPECT_EQ(read_input_line(line, true), line_status::LINE);
  EXPECT_EQ(line, "quit");
  EXPECT_TRUE(input_ended());
  EXPECT_TRUE(new_input_line_waiting()) << "the end is there to be read";
  EXPECT_EQ(read_input_line(line, true), line_status::END) << "waiting at the end does not block";
  EXPECT_EQ(read_input_line(line, false), line_status::END) << "and the end stays";
}

// Lines put aside are kept apart from the queue. read_input_line and new_input_line_waiting look
// at the queue alone, while next_loop_line and input_line_waiting count both. So "new" is read
// first although "force" was put aside, and next_loop_line then gives "force" before the queued
// "go".
TEST_F(InputQueue, LinesPutAsideComeFirst) {
  take_input_bytes("new\n", 4);
  put_aside_line("force", line_status::LINE);
  EXPECT_TRUE(lines_put_aside());
  std::string line;
  EXPECT_EQ(read_input_line(line, false), line_status::LINE) << "the queue itself never gives a line put aside";
  EXPECT_EQ(line, "new");
  EXPECT_FALSE(new_input_line_waiting());
  EXPECT_TRUE(input_line_waiting()) << "a line put aside counts as waiting";

  take_input_bytes("go\n", 3);
  EXPECT_EQ(next_loop_line(line, false), line_status::LINE);
  EXPECT_EQ(line, "force");
  EXPECT_EQ(next_loop_line(line, false), line_status::LINE);
  EXPECT_EQ(line, "go");
  EXPECT_EQ(next_loop_line(line, false), line_status::NONE);
}

// The reading thread hands over what is written to standard input, and a wait ends when a
// line comes from another thread.
TEST_F(InputQueue, TheReaderHandsOverStandardInput) {
  std::string line;
  EXPECT_EQ(read_input_line(line, false), line_status::NONE);
  // The first part has no newline, so the blocking read below can return only after the second
  // part has arrived, and must join the two into "ping 7".
  std::thread writer([] {
    const char *parts[] = {"ping ", "7\nisready\n"};
    for (const char *part : parts) ASSERT_EQ(write(stdin_writer(), part, strlen(part)), ssize_t(strlen(part)));
  });
  EXPECT_EQ(read_input_line(line, true), line_status::LINE);
  EXPECT_EQ(line, "ping 7");
  // Waits without taking anything: the line must still be there for the check and the read that
  // follow.
  wait_for_input_line();
  EXPECT_TRUE(new_input_line_waiting());
  EXPECT_EQ(read_input_line(line, true), line_status::LINE);
  EXPECT_EQ(line, "isready");
  // A thread has to be joined before its object goes out of scope, otherwise the program is
  // terminated.
  writer.join();
}

// Lines queued from one thread while another takes them, as the reader and the engine do,
// arrive whole and in order.
TEST_F(InputQueue, KeepsTheOrderBetweenThreads) {
  constexpr int LINES = 2000;
  // This thread plays the reader and calls the queue's functions directly, without the pipe, so
  // that the end of input can be sent too.
  std::thread feeder([] {
    for (int n = 0; n < LINES; n++) {
      const std::string text = "line " + std::to_string(n) + "\n";
      // Split in two, so that a line's end often comes after the engine looked.
      take_input_bytes(text.data(), 3);
      take_input_bytes(text.data() + 3, text.size() - 3);
    }
    take_input_end();
  });
  std::string line;
  int next = 0;
  // Waits for even numbers and polls for odd ones, so both ways of reading run against the other
  // thread. A poll that finds nothing gives NONE and is simply repeated, without counting.
  for (line_status status; (status = read_input_line(line, next % 2 == 0)) != line_status::END;) {
    if (status == line_status::NONE) continue;
    ASSERT_EQ(line, "line " + std::to_string(next));
    next++;
  }
  feeder.join();
  // The loop ends at END, so this count shows that no line was lost before it.
  EXPECT_EQ(next, LINES);
}

// The debug log, through the engine's process ------------------------------------------

std::string temp_dir() {
  char name[] = "/tmp/tolvaren-log-XXXXXX";
  // The pointer returned refers to the local array, so the name is copied into the returned string
  // before the array is gone.
  const char *dir = mkdtemp(name);
  return dir ? dir : "";
}

// Reads the whole file as it is, without changing any bytes. A file that cannot be opened gives an
// empty string, which log_entries turns into no entries.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The log's lines as "DIRECTION text", each checked for its time stamp; the stamps never go
// back.
std::vector<std::string> log_entries(const std::string &path) {
  // Static, so that the pattern is compiled once. The groups are the stamp, the direction (">>"
  // for a line read by the engine, "<<" for one it wrote) and the text, which may be empty.
  static const std::regex entry(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (>>|<<) (.*)$)");
  std::vector<std::string> entries;
  std::istringstream text(slurp(path));
  std::string line, last_stamp;
  std::smatch match;
  while (std::getline(text, line)) {
    if (!std::regex_match(line, match, entry)) {
      // Records the failure and goes on, so that one bad line does not hide the others.
      ADD_FAILURE() << "no stamp and direction: " << line;
      continue;
    }
    // The stamp's fields have fixed widths and run from year to millisecond, so comparing the
    // strings compares the times. Equal stamps are allowed, and the empty string at the start is
    // below any stamp.
    EXPECT_GE(match[1].str(), last_stamp) << line;
    last_stamp = match[1].str();
    entries.push_back(match[2].str() + " " + match[3].str());
  }
  return entries;
}

struct log_dialogue_t {
  const char *name;
  std::string input;  // "LOG" stands for the log's path
  std::vector<std::string> entries;
};

std::string with_path(std::string text, const std::string &path) {
  for (size_t at; (at = text.find("LOG")) != std::string::npos;) text.replace(at, 3, path);
  return text;
}

// The line that opens the log is not in it, as the log starts only once that line has been carried
// out; the line that closes it is the last entry. The "ping 2" after the closing line therefore
// leaves no trace. Both an empty value and "<empty>" turn the log off.
TEST(DebugLog, HoldsTheDialogueInOrderUntilTurnedOff) {
  const log_dialogue_t dialogues[] = {
      {"uci",
       "uci\nsetoption name Debug Log File value LOG\nisready\nfoo bar\nsetoption name Debug Log File value "
       "<empty>\nisready\nfoo\n",
       {">> isready", "<< readyok", ">> foo bar", "<< info string unknown command: foo",
        ">> setoption name Debug Log File value <empty>"}},
      {"xboard",
       "xboard\nprotover 2\noption Debug Log File=LOG\nnew\nping 1\nfoo\noption Debug Log File=\nping 2\n",
       {">> new", ">> ping 1", "<< pong 1", ">> foo", "<< Error (unknown command): foo", ">> option Debug Log File="}},
      {"the prompt, a line begun before the line read",
       "option Debug Log File=LOG\ne2e4\noption Debug Log File=<empty>\n",
       {"<< #[-]>", ">> e2e4", "<< Illegal move: e2e4", "<< #[-]>", ">> option Debug Log File=<empty>"}},
  };
  for (const auto &d : dialogues) {
    const std::string dir = temp_dir(), path = dir + "/engine.log";
    const process_result_t result = run_engine(with_path(d.input, path));
    EXPECT_EQ(result.status, 0) << d.name;
    EXPECT_EQ(log_entries(path), d.entries) << d.name;
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
}

TEST(DebugLog, AppendsAndLogsWhileThinking) {
  const std::string dir = temp_dir(), path = dir + "/engine.log";
  {
    // The inner block closes the stream, so the text is on disk before the engine opens the same
    // file.
    std::ofstream earlier(path);
    earlier << "an earlier session\n";
  }
  engine_process_t engine;
  engine.send("uci");
  engine.send("setoption name Debug Log File value " + path);
  engine.send("position startpos");
  engine.send("go infinite");
  // Waiting for a second-depth report makes sure that the search is under way, and has been
  // logged, before "isready" is sent.
  ASSERT_TRUE(engine.wait_for("info depth 2 ", 30000));
  engine.send("isready");
  ASSERT_TRUE(engine.wait_for("readyok", 30000));
  engine.send("stop");
  ASSERT_TRUE(engine.wait_for("bestmove", 30000));
  EXPECT_EQ(engine.finish(30000), 0);

  const std::string text = slurp(path);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("an earlier session\n", 0), 0u) << "the log is appended to";
  std::vector<std::string> entries;
  // Skips the earlier session's line, which carries no stamp.
  std::istringstream lines(text.substr(text.find('\n') + 1));
  // The stamp is 23 characters long (10 for the date, a blank, 12 for the time), and one more
  // blank follows it.
  for (std::string line; std::getline(lines, line);) entries.push_back(line.substr(24));  // after the stamp
  // How many reports the search writes differs from run to run, so they are left out before the
  // order is compared.
  std::vector<std::string> dialogue;  // all but the search's reports
  for (const std::string &entry : entries)
    if (entry.rfind("<< info ", 0) != 0) dialogue.push_back(entry);
  const std::vector<std::string> expected = {">> position startpos", ">> go infinite", ">> isready", "<< readyok",
                                             ">> stop"};
  // One more than expected for the bestmove line, which is checked by its prefix because the move
  // may vary. The count has to be certain before std::equal walks the entries and back() reads the
  // last one.
  ASSERT_EQ(dialogue.size(), expected.size() + 1) << text;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dialogue.begin())) << text;
  EXPECT_EQ(dialogue.back().rfind("<< bestmove ", 0), 0u) << text;
  ASSERT_GT(entries.size(), 2u);
  // Entries 0 and 1 are the position and go commands, so the search's first report comes next,
  // ahead of "isready".
  EXPECT_EQ(entries[2].rfind("<< info ", 0), 0u) << "the reports are logged too";
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// Opens a good log first and then names a path that cannot be opened. The engine must report the
// reason in the form its protocol uses, stop the old log too, and go on answering commands.
TEST(DebugLog, AnUnwritablePathIsAnsweredAndLogsNothing) {
  const std::string dir = temp_dir(), good = dir + "/good.log", missing = dir + "/no/such/dir.log";
  const struct {
    const char *name;
    std::string input, answer;
  } cases[] = {
      {"uci, a missing directory",
       "uci\nsetoption name Debug Log File value " + good + "\nsetoption name Debug Log File value " + missing +
           "\nisready\n",
       "info string Debug Log File " + missing + ": No such file or directory; no log\nreadyok\n"},
      {"uci, a directory",
       "uci\nsetoption name Debug Log File value " + good + "\nsetoption name Debug Log File value " + dir +
           "\nisready\n",
       "info string Debug Log File " + dir + ": Is a directory; no log\nreadyok\n"},
      {"xboard, a missing directory",
       "xboard\noption Debug Log File=" + good + "\noption Debug Log File=" + missing + "\nping 3\n",
       "telluser Debug Log File " + missing + ": No such file or directory; no log\npong 3\n"},
  };
  for (const auto &c : cases) {
    const process_result_t result = run_engine(c.input);
    EXPECT_EQ(result.status, 0) << c.name;
    ASSERT_GE(result.out.size(), c.answer.size()) << c.name;
    // Compares the end of the output only, as the banner and the handshake come before it. The
    // size check above keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(result.out.substr(result.out.size() - c.answer.size()), c.answer) << c.name;
    // The good log took the line naming the bad one, and nothing after it.
    const std::vector<std::string> entries = log_entries(good);
    // Exactly one entry: the error answer and the commands after it must not reach the old log.
    ASSERT_EQ(entries.size(), 1u) << c.name;
    EXPECT_EQ(entries[0].rfind(">> "), 0u) << c.name;
    EXPECT_NE(entries[0].find("Debug Log File"), std::string::npos) << c.name;
    // The log is appended to, so without this the next case would find this one's entry as well
    // and count two.
    std::remove(good.c_str());
  }
  rmdir(dir.c_str());
}

TEST(DebugLog, IsAnnouncedByBothProtocols) {
  // The newlines on both sides make the match cover a complete line, so extra text before or after
  // the announcement would fail.
  EXPECT_NE(run_engine("uci\n").out.find("\noption name Debug Log File type string default <empty>\n"),
            std::string::npos);
  EXPECT_NE(run_engine("xboard\nprotover 2\n").out.find("\nfeature option=\"Debug Log File -file \"\n"),
            std::string::npos);
}

}  // namespace
