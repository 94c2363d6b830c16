/*
 * Parses a decimal floating-point text into a double, and reports empty or malformed input through
 * FloatError. parse_float strips one sign itself and accepts inf, infinity and nan in any ASCII
 * case. It checks the digits, the point and the exponent by hand, then hands the unsigned rest to
 * std::from_chars. When that result is out of range, overflows decides between infinity and zero.
 */
#include "main/float_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decides which way a decimal number that does not fit a double went: true
// when its magnitude is too large, false when it is too small. `digits` is a
// well-formed unsigned decimal number with an optional exponent.
bool overflows(std::string_view digits) {
  // The decimal exponent of the leading significant digit, saturated so that
  // absurd exponents cannot overflow the arithmetic.
  std::int64_t position = 0;
  bool seen_point = false, seen_significant = false;
  std::size_t i = 0;
  for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    if (digits[i] == '.') {
      seen_point = true;
    } else if (!seen_significant) {
      if (digits[i] != '0') {
        seen_significant = true;
        if (!seen_point) position = 1;
      } else if (seen_point) {
        // Each zero after the point that comes before the first significant digit moves the
        // leading digit one place lower, so 0.001 ends with position -2.
        --position;
      }
    } else if (!seen_point) {
      position = std::min<std::int64_t>(position + 1, 1'000'000'000);
    }
  }
  std::int64_t exponent = 0;
  if (i < digits.size()) {
    ++i;
    bool negative = false;
    // digits has already been checked by parse_float, so at least one exponent digit follows any
    // sign and this index stays in range.
    if (digits[i] == '+' || digits[i] == '-') negative = digits[i++] == '-';
    for (; i < digits.size(); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (digits[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  // A positive sum puts the leading digit at 10^1 or above. 123.4e5 gives 3 + 5 = 8, which is true
  // (overflow), while 0.001e-400 gives -2 - 400, which is false (underflow).
  return position + exponent > 0;
}

}  // namespace

FloatError parse_float(std::string_view text, double& value) {
  if (text.empty()) return FloatError::kEmpty;
  bool negative = false;
  std::string_view rest = text;
  if (rest[0] == '+' || rest[0] == '-') {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_ascii_case(rest, "inf") || equals_ignoring_ascii_case(rest, "infinity")) {
    value = sign * std::numeric_limits<double>::infinity();
    return FloatError::kNone;
  }
  if (equals_ignoring_ascii_case(rest, "nan")) {
    // copysign keeps the sign on NaN, so -nan yields a NaN with its sign bit set.
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    return FloatError::kNone;
  }

  std::size_t i = 0, mantissa_digits = 0;
  while (i < rest.size() && is_digit(rest[i])) ++i, ++mantissa_digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && is_digit(rest[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return FloatError::kInvalid;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < rest.size() && is_digit(rest[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return FloatError::kInvalid;
  }
  // Trailing text is rejected here, so from_chars only ever sees a shape already known to be well
  // formed, with no sign of its own.
  if (i != rest.size()) return FloatError::kInvalid;

  double magnitude = 0.0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // On a range error the magnitude is set outright to infinity or zero rather than taken from
    // from_chars.
    magnitude = overflows(rest) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != rest.data() + rest.size()) {
    return FloatError::kInvalid;
  }
  value = sign * magnitude;
  return FloatError::kNone;
}
