// The build's name for itself, through the real process: the version number the build
// gives, the day it was built and its target, the same in the banner, in the xboard and
// UCI names and in the bench's header; and the build step that writes them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support.h"

namespace {

TEST(Version, TheBannerAndBothProtocolsNameTheBuild) {
  const process_result_t xboard = run_engine("xboard\nprotover 2\n");
  static const std::regex first_lines(R"(^Tolvaren (\S+) (\d{4})-(\d\d)-(\d\d) (\S+)\nWelcome\.\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(xboard.out, m, first_lines)) << xboard.out;
  EXPECT_EQ(m[1], TOLVAREN_VERSION);
  EXPECT_EQ(m[5], TOLVAREN_ARCH_LABEL);
  // A day of the calendar, and none after today's (UTC).
  const int year = std::stoi(m[2]), month = std::stoi(m[3]), day = std::stoi(m[4]);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << m[0];
  const time_t now = time(nullptr);
  tm today{};
  gmtime_r(&now, &today);
  EXPECT_LE(year * 10000 + month * 100 + day, (today.tm_year + 1900) * 10000 + (today.tm_mon + 1) * 100 + today.tm_mday)
      << m[0];

  const std::string version = m[1], built = m[2].str() + "-" + m[3].str() + "-" + m[4].str();
  const std::string identity = "Tolvaren " + version + " " + built + " " + TOLVAREN_ARCH_LABEL;
  EXPECT_NE(xboard.out.find(" myname=\"Tolvaren " + version + "\" myversion=\"" + version + " " + built + " " +
                            TOLVAREN_ARCH_LABEL + "\"\n"),
            std::string::npos)
      << xboard.out;

  const process_result_t uci = run_engine("uci\n");
  EXPECT_NE(uci.out.find("\nid name " + identity + "\nid author "), std::string::npos) << uci.out;

  // On the command line the header goes to standard error: standard output is the two
  // summary lines alone, as the testers read them.
  const process_result_t bench = run_engine("", "bench 2");
  EXPECT_EQ(bench.status, 0);
  EXPECT_EQ(bench.err, identity + ": bench to depth 2\n");
  static const std::regex summary(R"(^bench (\d+) nodes \d+ ms \d+ nps\n(\d+) nodes \d+ nps\n$)");
  ASSERT_TRUE(std::regex_match(bench.out, m, summary)) << bench.out;
  EXPECT_EQ(m[1], m[2]);
}

// The build step alone, as the build runs it before each build of the engine.
struct version_run_t {
  int status;
  std::string text;
  time_t modified;
};

version_run_t write_version(const std::string &environment, const std::string &definitions, const std::string &output) {
  const std::string command = environment + " '" + TOLVAREN_CMAKE + "' " + definitions +
                              " -DTOLVAREN_VERSION_OUTPUT=" + output + " -P '" + TOLVAREN_SOURCE_DIR +
                              "/cmake/build_version.cmake' >/dev/null 2>&1";
  version_run_t run{system(command.c_str()), "", 0};
  std::stringstream text;
  text << std::ifstream(output).rdbuf();
  run.text = text.str();
  struct stat status {};
  if (stat(output.c_str(), &status) == 0) run.modified = status.st_mtime;
  return run;
}

// SOURCE_DATE_EPOCH gives the day, for a reproducible build; a run that would write the
// same text leaves the file alone, so that only a new day or target recompiles it.
TEST(Version, TheBuildStepTakesTheSourceDateAndRewritesOnlyAChange) {
  char dir_template[] = "/tmp/tolvaren-version-XXXXXX";
  const char *dir = mkdtemp(dir_template);
  ASSERT_NE(dir, nullptr);
  const std::string output = std::string(dir) + "/version.cpp";
  const std::string definitions = "-DTOLVAREN_VERSION=1.2.3 -DTOLVAREN_ARCH_LABEL=aarch64";

  // 1700000000 is 2023-11-14 22:13:20 UTC, already the 15th east of Greenwich.
  const version_run_t first = write_version("TZ=Asia/Tokyo SOURCE_DATE_EPOCH=1700000000", definitions, output);
  EXPECT_EQ(first.status, 0);
  EXPECT_NE(first.text.find("ENGINE_VERSION = \"1.2.3\";"), std::string::npos) << first.text;
  EXPECT_NE(first.text.find("BUILD_DATE = \"2023-11-14\";"), std::string::npos) << first.text;
  EXPECT_NE(first.text.find("BUILD_ARCH = \"aarch64\";"), std::string::npos) << first.text;

  const utimbuf long_ago{1000000000, 1000000000};
  ASSERT_EQ(utime(output.c_str(), &long_ago), 0);
  const version_run_t same = write_version("SOURCE_DATE_EPOCH=1700000001", definitions, output);
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.text, first.text);
  EXPECT_EQ(same.modified, 1000000000) << "the same text is not written again";

  const version_run_t next_day = write_version("SOURCE_DATE_EPOCH=1700092800", definitions, output);
  EXPECT_NE(next_day.text.find("BUILD_DATE = \"2023-11-16\";"), std::string::npos) << next_day.text;
  EXPECT_GT(next_day.modified, 1000000000);

  const version_run_t without_version = write_version("", "-DTOLVAREN_ARCH_LABEL=aarch64", output);
  EXPECT_NE(without_version.status, 0);
  EXPECT_EQ(without_version.text, next_day.text) << "a failed run leaves the file as it was";

  remove(output.c_str());
  rmdir(dir);
}

}  // namespace
