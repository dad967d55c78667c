// The manual page (docs/tolvaren.6) against the engine itself, run as a process: every
// option the engine announces after "uci" and after "protover 2" has its entry, the page
// names the build's version, and groff reads it without a warning.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support.h"

namespace {

std::string manual_page() {
  std::stringstream text;
  text << std::ifstream(std::string(TOLVAREN_SOURCE_DIR) + "/docs/tolvaren.6").rdbuf();
  return text.str();
}

std::set<std::string> matches(const std::string &text, const std::regex &pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

// The options each protocol announces, and the names with an entry of their own in the
// page: a tag line ".B NAME" under ".TP".
TEST(ManualPage, HasAnEntryForEveryOptionTheEngineAnnounces) {
  const process_result_t uci = run_engine("uci\n");
  const process_result_t xboard = run_engine("xboard\nprotover 2\n");
  const std::set<std::string> uci_options = matches(uci.out, std::regex(R"(\noption name (.+?) type )"));
  const std::set<std::string> xboard_options =
      matches(xboard.out,
              std::regex(R"(\nfeature option="(.+?) -(?:spin|check|file|string|combo|button|save|reset|path|slider))"));
  ASSERT_GE(uci_options.size(), 10u) << uci.out;
  ASSERT_GE(xboard_options.size(), 5u) << xboard.out;

  const std::string page = manual_page();
  ASSERT_FALSE(page.empty());
  const std::set<std::string> entries = matches(page, std::regex(R"re(\n\.TP\n\.B "?([^"\n]+)"?\n)re"));
  for (const std::string &name : uci_options) EXPECT_EQ(entries.count(name), 1u) << "UCI option " << name;
  for (const std::string &name : xboard_options) EXPECT_EQ(entries.count(name), 1u) << "xboard option " << name;
}

TEST(ManualPage, NamesTheVersionAndRendersCleanly) {
  const std::string page = manual_page();
  EXPECT_EQ(page.rfind(".TH TOLVAREN 6 ", 0), 0u) << "the page starts with its heading";
  EXPECT_NE(page.find(std::string("\"Tolvaren ") + TOLVAREN_VERSION + "\""), std::string::npos)
      << "the page's heading names the version " << TOLVAREN_VERSION;
  EXPECT_NE(page.find("GPL-3.0-or-later"), std::string::npos) << "the licence";

  // groff in its strictest mode: every warning it knows, the output thrown away.
  if (system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff to read the page";
  const std::string command =
      std::string("groff -man -Tutf8 -ww -z '") + TOLVAREN_SOURCE_DIR + "/docs/tolvaren.6' 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) warnings += buffer;
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
