#include "frontend/float_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace frontend {

namespace {

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// The run of ASCII digits at the start of `text`.
std::string_view leading_digits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return text.substr(0, n);
}

// An unsigned decimal number as the grammar takes it apart: digits, an
// optional point and fraction (at least one digit in all) and an optional
// exponent with its sign.
struct DecimalParts {
  std::string_view whole;
  std::string_view fraction;
  std::string_view exponent;  // with its sign, if any; empty when absent
};

bool split_decimal(std::string_view text, DecimalParts& parts) {
  parts.whole = leading_digits(text);
  text.remove_prefix(parts.whole.size());
  if (text.starts_with('.')) {
    parts.fraction = leading_digits(text.substr(1));
    text.remove_prefix(1 + parts.fraction.size());
  }
  if (parts.whole.empty() && parts.fraction.empty()) return false;
  if (text.starts_with('e') || text.starts_with('E')) {
    const std::size_t sign = text.size() > 1 && (text[1] == '+' || text[1] == '-') ? 1 : 0;
    const std::string_view digits = leading_digits(text.substr(1 + sign));
    if (digits.empty()) return false;
    parts.exponent = text.substr(1, sign + digits.size());
    text.remove_prefix(1 + sign + digits.size());
  }
  return text.empty();
}

// Whether a number too large or too small for a double is too large: whether
// it is at least 1, read off where its first significant digit stands and
// its exponent.
bool beyond_largest(const DecimalParts& parts) {
  const std::size_t whole_zeros = parts.whole.find_first_not_of('0');
  std::int64_t position = 0;  // 10^position is the first significant digit's place, plus one
  if (whole_zeros != std::string_view::npos) {
    position = static_cast<std::int64_t>(parts.whole.size() - whole_zeros);
  } else {
    position = -static_cast<std::int64_t>(
        std::min(parts.fraction.find_first_not_of('0'), parts.fraction.size()));
  }
  std::string_view exponent_text = parts.exponent;
  const bool negative = exponent_text.starts_with('-');
  if (exponent_text.starts_with('+') || negative) exponent_text.remove_prefix(1);
  std::int64_t exponent = 0;
  auto [end, ec] =
      std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // An exponent beyond 64 bits outweighs any digit position a command line
  // can carry.
  if (ec == std::errc::result_out_of_range) return !negative;
  // position + (signed exponent) > 0, without the sum that could overflow.
  return negative ? position > exponent : exponent > -position;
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
    value = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    return FloatError::kNone;
  }

  // std::from_chars takes forms the command line refuses ("nan(1)", for
  // one), so the grammar is checked first; the value, and whether it is out
  // of range, are then from_chars' to decide.
  DecimalParts parts;
  if (!split_decimal(rest, parts)) return FloatError::kInvalid;
  double magnitude = 0.0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    magnitude = beyond_largest(parts) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != rest.data() + rest.size()) {
    return FloatError::kInvalid;
  }
  value = sign * magnitude;
  return FloatError::kNone;
}

}  // namespace frontend
