// The number reader of both protocols: it takes what the C library's strtoll and strtod
// take, stops where they stop and gives the same values, without their locale or errno.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interface/interface.h"

namespace {

// Texts at the edges of the rules: blanks, signs, bases, exponents, range and rubbish.
const char *const TEXTS[] = {
    "0",
    "42",
    "+42",
    "-42",
    "-0",
    "  7",
    "\t\v\f\r\n7",
    "7 8",
    "7x",
    "",
    " ",
    "+",
    "-",
    "+-5",
    "-+5",
    "--5",
    "++5",
    "+ 5",
    "x",
    "0x10",
    "0X1A",
    "0x",
    "0xg",
    "0x.8",
    "0x1p4",
    "0x1P-2",
    "0x.p1",
    "0x-5",
    "0xinf",
    "1.5",
    ".5",
    "5.",
    ".",
    "1e3",
    "1E3",
    "1e",
    "1e+",
    "1e-2x",
    "2.5e+2",
    "inf",
    "INF",
    "-inf",
    "infinity",
    "infinite",
    "nan",
    "NaN",
    "-nan",
    "nan(1)",
    "1e999",
    "-1e999",
    "1e-999",
    "-1e-999",
    "1e-310",
    "0.0000000000000000000000001e330",
    "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "0x1p99999",
    "0x1p-99999",
    "1e99999999999999999999999",
    "1e-99999999999999999999999",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551616",
    "99999999999999999999999",
    "12:30",
    "5 0:30 0",
};

// The text for a message, its control characters as escapes.
std::string shown(const char *text) {
  std::string out = "\"";
  for (const char *p = text; *p; p++) {
    char escape[8];
    snprintf(escape, sizeof escape, "\\x%02x", *p);
    out += *p >= ' ' && *p < 127 ? std::string(1, *p) : std::string(escape);
  }
  return out + '"';
}

// One whole-number type against its C library reader.
template <typename whole_t, typename reader_t>
void expect_as_the_c_library(reader_t c_library) {
  for (const char *text : TEXTS) {
    char *end = nullptr;
    errno = 0;
    const whole_t expected = whole_t(c_library(text, &end, 10));
    const bool range_error = errno == ERANGE;
    const number_read_t<whole_t> number = read_whole_number<whole_t>(text);
    EXPECT_EQ(number.found, end != text) << shown(text);
    if (!number.found) {
      EXPECT_EQ(number.rest, text) << shown(text);
      continue;
    }
    EXPECT_EQ(number.value, expected) << shown(text);
    EXPECT_EQ(number.in_range, !range_error) << shown(text);
    EXPECT_EQ(number.rest, end) << shown(text);
  }
}

TEST(Numbers, WholeNumbersAsStrtollAndStrtoull) {
  expect_as_the_c_library<int64_t>(strtoll);
  expect_as_the_c_library<uint64_t>(strtoull);
}

TEST(Numbers, DecimalsAsStrtodButNoNan) {
  for (const char *text : TEXTS) {
    char *end = nullptr;
    const double expected = strtod(text, &end);
    const number_read_t<double> number = read_decimal_number(text);
    EXPECT_EQ(number.found, end != text && !std::isnan(expected)) << shown(text);
    if (!number.found) {
      EXPECT_EQ(number.rest, text) << shown(text);
      continue;
    }
    EXPECT_EQ(number.value, expected) << shown(text);
    EXPECT_EQ(std::signbit(number.value), std::signbit(expected)) << shown(text);
    EXPECT_EQ(number.rest, end) << shown(text);
  }
}

// What the callers rely on, written out: out-of-range numbers say so, and the rest is
// where the next number starts ("level 40 0:30 0").
TEST(Numbers, RangeAndRest) {
  EXPECT_FALSE(read_whole_number<int64_t>("99999999999999999999").in_range);
  EXPECT_EQ(read_whole_number<int64_t>("99999999999999999999").value, INT64_MAX);
  EXPECT_EQ(read_whole_number<uint64_t>("-1").value, UINT64_MAX);
  EXPECT_FALSE(read_decimal_number("1e999").in_range);
  EXPECT_EQ(read_decimal_number("-1e999").value, -HUGE_VAL);
  EXPECT_FALSE(read_decimal_number("1e-999").in_range);
  EXPECT_EQ(read_decimal_number("1e-999").value, 0.0);
  const number_read_t<double> minutes = read_decimal_number(" 0:30 0");
  ASSERT_TRUE(minutes.found);
  EXPECT_EQ(minutes.rest, ":30 0");
  EXPECT_EQ(read_decimal_number(minutes.rest.substr(1)).rest, " 0");
}

}  // namespace
