// The command loop run as a process, and its line primitives.

#include <gtest/gtest.h>

#include <string>

#include "support.h"
#include "xboard/xboard.h"

namespace {

const std::string BANNER = banner();

struct dialogue_t {
  const char *name;
  const char *input;
  const char *output;  // everything after the banner
};

void PrintTo(const dialogue_t &d, std::ostream *os) { *os << d.name; }

const dialogue_t dialogues[] = {
    {"NoInput", "", "#[-]>"},
    {"EmptyLineWithoutGame", "\n", "#[-]>#[-]>"},
    {"MoveWithoutGame", "e2e4\n", "#[-]>Illegal move: e2e4\n#[-]>"},
    {"LineIsStrippedBeforeItIsAnswered", " \t e2e4 \t \n", "#[-]>Illegal move: e2e4\n#[-]>"},
    {"LastLineWithoutNewline", "e2e4", "#[-]>Illegal move: e2e4\n#[-]>"},
    {"UnknownWordIsNoMove", "hello world\n", "#[-]>Error (unknown command): hello\n#[-]>"},
    {"QuitEndsTheLoop", "quit\ne2e4\n", "#[-]>"},
    {"XboardTurnsThePromptOff", "xboard\nfoo\n", "#[-]>\nError (unknown command): foo\n"},
    {"PromptOnAgain", "xboard\nprompt on\n", "#[-]>\n#[-]>"},
    {"NewGame", "new\n", "#[-]>#[Chess] 0w>"},
    {"EmptyLineWithGameIsSilent", "new\n\n", "#[-]>#[Chess] 0w>#[Chess] 0w>"},
    {"ForceModeWrapsThePrompt", "new\nforce\n", "#[-]>#[Chess] 0w>#([Chess] 0w)>"},
    {"QuitWithGame", "new\nquit\n", "#[-]>#[Chess] 0w>"},
};

class CommandLoop : public ::testing::TestWithParam<dialogue_t> {};

TEST_P(CommandLoop, AnswersExactly) {
  const dialogue_t &d = GetParam();
  const process_result_t result = run_engine(d.input);
  EXPECT_EQ(result.out, BANNER + d.output);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

std::string dialogue_name(const ::testing::TestParamInfo<dialogue_t> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Dialogues, CommandLoop, ::testing::ValuesIn(dialogues), dialogue_name);

TEST(Chomp, CutsAtTheFirstNewlineAndDropsTheBlanksBeforeIt) {
  const struct {
    const char *input, *expected;
  } cases[] = {
      {"e2e4  \n", "e2e4"},   {"   \n", ""},     {"e2e4", "e2e4"}, {"e2e4 \t", "e2e4 \t"},
      {"\t x\t\r\n", "\t x"}, {"a \nb \n", "a"}, {"\n", ""},       {"", ""},
  };
  for (const auto &c : cases) {
    std::string text = c.input;
    char *s = text.data();
    EXPECT_EQ(chomp(s), s);
    EXPECT_STREQ(s, c.expected) << '"' << c.input << '"';
  }
}

TEST(Chomp, NeverErasesBeforeTheStartOfTheString) {
  char text[] = "x  \n";
  EXPECT_STREQ(chomp(text + 2), "");
  EXPECT_STREQ(text, "x ") << "the blank before the string is not part of it";
}

}  // namespace
