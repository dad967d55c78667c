// Numbers in the interfaces' lines, read by the rules of the C library's strtol and
// strtod (blanks, one sign, decimals, exponents, hexadecimal, infinity) but from a
// string_view, without locale and without errno.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "interface/interface.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The text after the blanks and the one sign a number may start with.
std::string_view after_blanks_and_sign(std::string_view text, bool &negative) {
  size_t at = 0;
  while (at < text.size() && is_blank(text[at])) at++;
  negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) at++;
  return text.substr(at);
}

// Whether a numeral std::from_chars found out of a double's range (digits with perhaps a
// point, then perhaps an exponent) stands for a huge number rather than a tiny one: the
// power of its first significant digit, with the exponent, is far above zero or far below.
bool out_of_range_numeral_is_huge(std::string_view numeral, bool hex) {
  const size_t exponent_at = numeral.find_first_of(hex ? "pP" : "eE");
  const std::string_view digits = numeral.substr(0, exponent_at);
  const int64_t point = int64_t(std::min(digits.find('.'), digits.size()));
  const int64_t first = int64_t(std::min(digits.find_first_not_of("0."), digits.size()));
  const int64_t power = first < point ? point - first - 1 : point - first;
  int64_t exponent = 0;
  if (exponent_at != std::string_view::npos) {
    std::string_view text = numeral.substr(exponent_at + 1);
    if (text[0] == '+') text.remove_prefix(1);
    // An exponent too long to read is as far as can be, in its direction.
    constexpr int64_t FAR = int64_t(1) << 40;
    if (std::from_chars(text.data(), text.data() + text.size(), exponent).ec != std::errc())
      exponent = text[0] == '-' ? -FAR : FAR;
    exponent = std::clamp(exponent, -FAR, FAR);
  }
  return (hex ? 4 * power : power) + exponent > 0;
}

}  // namespace

template <typename whole_t>
number_read_t<whole_t> read_whole_number(std::string_view text) {
  number_read_t<whole_t> number;
  number.rest = text;
  bool negative = false;
  const std::string_view digits = after_blanks_and_sign(text, negative);
  if (digits.empty() || !is_digit(digits[0])) return number;
  uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // The largest magnitude the type holds with the sign; unsigned numbers take a minus
  // sign as the C library does, modulo 2^64.
  constexpr uint64_t LARGEST = uint64_t(std::numeric_limits<whole_t>::max());
  const uint64_t limit = negative && std::is_signed_v<whole_t> ? LARGEST + 1 : LARGEST;
  number.found = true;
  number.in_range = error == std::errc() && magnitude <= limit;
  if (!number.in_range) magnitude = limit;
  number.value = whole_t(negative ? 0 - magnitude : magnitude);
  number.rest = digits.substr(size_t(end - digits.data()));
  return number;
}
template number_read_t<int64_t> read_whole_number(std::string_view text);
template number_read_t<uint64_t> read_whole_number(std::string_view text);

number_read_t<double> read_decimal_number(std::string_view text) {
  number_read_t<double> number;
  number.rest = text;
  bool negative = false;
  std::string_view digits = after_blanks_and_sign(text, negative);
  if (digits.empty() || digits[0] == '+' || digits[0] == '-') return number;
  // Hexadecimal after "0x" when a hexadecimal digit or point follows; otherwise the 0
  // before the x is the number.
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
                   (is_hex_digit(digits[2]) || digits[2] == '.');
  if (hex) digits.remove_prefix(2);
  const std::chars_format format = hex ? std::chars_format::hex : std::chars_format::general;
  double value = 0;
  std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
  if (hex && read.ec == std::errc::invalid_argument) {  // "0x.": the 0 alone
    digits = std::string_view(digits.data() - 2, digits.size() + 2);
    read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  }
  if (read.ec == std::errc::invalid_argument || value != value) return number;  // no number, or not a number
  const size_t length = size_t(read.ptr - digits.data());
  if (read.ec == std::errc::result_out_of_range) {
    const std::string_view numeral = digits.substr(0, length);
    value = out_of_range_numeral_is_huge(numeral, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    number.in_range = false;
  }
  number.found = true;
  number.value = negative ? -value : value;
  number.rest = digits.substr(length);
  return number;
}
