// "help" in both protocols, through the real process: a line for every word of the
// xboard command table and for every UCI command, each line naming commands the engine
// takes, answered at once while the engine analyses or searches.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"
#include "xboard/xboard.h"

namespace {

struct help_line_t {
  std::vector<std::string> commands;  // the command words: the usage's first word and each after a comma
  std::string usage, what;
};

// The lines of a help answer after its heading `heading`, each "PREFIX  USAGE  WHAT", the
// usage ended by two blanks at least.
std::vector<help_line_t> help_lines(const std::string &out, const std::string &heading, const std::string &prefix) {
  std::vector<help_line_t> lines;
  const size_t start = out.find(heading + "\n");
  if (start == std::string::npos) return lines;
  std::istringstream text(out.substr(start + heading.size() + 1));
  for (std::string line; std::getline(text, line) && line.compare(0, prefix.size(), prefix) == 0;) {
    help_line_t help;
    const std::string rest = line.substr(prefix.size());
    const size_t gap = rest.find("  ");
    help.usage = rest.substr(0, gap);
    if (gap != std::string::npos) help.what = rest.substr(rest.find_first_not_of(' ', gap));
    std::istringstream alternatives(help.usage);
    for (std::string alternative; std::getline(alternatives, alternative, ',');) {
      std::istringstream words(alternative);
      std::string word;
      if (words >> word) help.commands.push_back(word);
    }
    lines.push_back(help);
  }
  return lines;
}

// Every word of the command table has its line, and every line names words of the table:
// a command added without its line, or a line left for a command taken away, fails here.
TEST(Help, XboardListsEveryCommandOfItsTable) {
  const process_result_t r = run_engine("xboard\nhelp\nping 1\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<help_line_t> lines = help_lines(r.out, "help: the engine's commands", "  ");
  ASSERT_FALSE(lines.empty()) << r.out;
  EXPECT_NE(r.out.find("this list\npong 1\n"), std::string::npos) << "the list ends, then the next line's answer";

  std::set<std::string> listed;
  for (const help_line_t &line : lines) {
    EXPECT_FALSE(line.what.empty()) << "no words on what it does: " << line.usage;
    for (const std::string &word : line.commands) {
      EXPECT_TRUE(listed.insert(word).second) << word << " has two lines";
      const command_t *command = find_command(word.c_str());
      EXPECT_TRUE(command && (word == command->word || (command->alternative && word == command->alternative)))
          << "help lists " << word << ", which is no command of the table";
    }
  }
  for (const command_t &command : command_rows()) {
    EXPECT_EQ(listed.count(command.word), 1u) << command.word << " has no help line";
    if (command.alternative) {
      EXPECT_EQ(listed.count(command.alternative), 1u) << command.alternative << " is not listed";
    }
  }
}

// In analysis "help" is answered at once, and the analysis goes on.
TEST(Help, XboardAnswersWhileAnalysing) {
  engine_process_t engine;
  engine.send("xboard");
  engine.send("new");
  engine.send("analyze");
  ASSERT_TRUE(engine.wait_for("\n  3 ", 20000)) << engine.output;
  const size_t from = engine.output.size();
  engine.send("help");
  ASSERT_TRUE(engine.wait_for("  help ", 5000, from)) << engine.output.substr(from);
  const size_t after = engine.output.size();
  engine.send(".");
  EXPECT_TRUE(engine.wait_for("stat01: ", 5000, after)) << "still analysing: " << engine.output.substr(after);
  engine.send("exit");
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

// The UCI commands, each with its line, as "info string" lines an interface passes over;
// every word listed is taken, none answered as unknown.
TEST(Help, UciListsItsCommands) {
  const process_result_t r = run_engine("uci\nhelp\nisready\n");
  EXPECT_EQ(r.status, 0);
  const std::vector<help_line_t> lines = help_lines(r.out, "info string help: the engine's commands", "info string   ");
  std::set<std::string> listed;
  for (const help_line_t &line : lines) {
    EXPECT_FALSE(line.what.empty()) << line.usage;
    listed.insert(line.commands.begin(), line.commands.end());
  }
  const std::set<std::string> commands = {"uci",        "debug",    "isready", "setoption", "register",
                                          "ucinewgame", "position", "go",      "stop",      "ponderhit",
                                          "quit",       "bench",    "help"};
  EXPECT_EQ(listed, commands) << r.out;
  EXPECT_NE(r.out.find("info string   go perft N "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" leave\nreadyok\n"), std::string::npos) << "the list ends, then the next line's answer";

  const process_result_t each = run_engine(
      "uci\ndebug on\nisready\nsetoption name Hash value 1\nregister later\nucinewgame\nposition startpos moves e2e4\n"
      "go depth 1\ngo perft 1\nstop\nponderhit\nbench 1\nhelp\nquit\n");
  EXPECT_EQ(each.out.find("unknown command"), std::string::npos) << each.out;
}

// While a search runs "help" is answered at once; the search waits for its "stop".
TEST(Help, UciAnswersWhileSearching) {
  engine_process_t engine;
  engine.send("uci");
  engine.send("go infinite");
  ASSERT_TRUE(engine.wait_for("info depth 3 ", 20000)) << engine.output;
  const size_t from = engine.output.size();
  engine.send("help");
  ASSERT_TRUE(engine.wait_for("info string   quit ", 5000, from)) << engine.output.substr(from);
  EXPECT_EQ(engine.output.find("\nbestmove ", from), std::string::npos) << "the search goes on";
  engine.send("stop");
  EXPECT_TRUE(engine.wait_for("\nbestmove ", 5000, from)) << engine.output.substr(from);
  engine.send("quit");
  EXPECT_EQ(engine.finish(5000), 0);
}

}  // namespace
