#include "einvoice/decimal.h"

#include <limits>

namespace einvoice {
namespace {

constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The usual number: an optional minus, at most 15 integer digits without a
// leading zero, an optional point and at most `decimals` digits after it.
// Read in one pass; anything else goes the general way.
bool parse_plain(std::string_view text, int decimals, std::int64_t& value) {
  // Fifteen integer digits and the decimals of a field fit in 64 bits only
  // while a field has at most three decimals.
  if (decimals < 0 || decimals > 3) return false;
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const std::size_t start = i;
  std::int64_t units = 0;
  while (i < text.size() && is_digit(text[i])) {
    // A longer number is left to the general reader before it can overflow
    // here: it decides between a large value and one out of range.
    if (i - start == 15) return false;
    units = units * 10 + (text[i++] - '0');
  }
  const std::size_t integer_digits = i - start;
  if (integer_digits == 0 || (integer_digits > 1 && text[start] == '0')) {
    return false;
  }
  int fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i]) && fraction_digits < decimals) {
      units = units * 10 + (text[i++] - '0');
      ++fraction_digits;
    }
    if (fraction_digits == 0) return false;
  }
  if (i != text.size()) return false;
  units *= kPowersOfTen[decimals - fraction_digits];
  value = negative ? -units : units;
  return true;
}

ParsedNumber parse_decimal(std::string_view text, int decimals) {
  ParsedNumber result;
  if (parse_plain(text, decimals, result.value)) return result;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // The digits of the number without its point, and where the point sat.
  std::string_view integer_digits, fraction_digits;
  const std::size_t integer_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  integer_digits = text.substr(integer_start, i - integer_start);
  if (integer_digits.empty() || (integer_digits.size() > 1 && integer_digits[0] == '0')) {
    result.problem = NumberProblem::not_a_number;
    return result;
  }
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    fraction_digits = text.substr(fraction_start, i - fraction_start);
    if (fraction_digits.empty()) {
      result.problem = NumberProblem::not_a_number;
      return result;
    }
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const std::size_t exponent_start = i;
    while (i < text.size() && is_digit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == exponent_start) {
      result.problem = NumberProblem::not_a_number;
      return result;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) {
    result.problem = NumberProblem::not_a_number;
    return result;
  }
  // value = 0.digits... shifted: each digit has a place; digit k of the
  // combined string (integer then fraction) stands for 10^(integer_size - 1 - k + exponent).
  // It is kept when that place is at least 10^-decimals; below it, it must be 0.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 10;
  std::int64_t value = 0;
  const long integer_size = static_cast<long>(integer_digits.size());
  const long total = integer_size + static_cast<long>(fraction_digits.size());
  for (long k = 0; k < total; ++k) {
    const char digit = k < integer_size ? integer_digits[k] : fraction_digits[k - integer_size];
    const long place = integer_size - 1 - k + exponent;
    if (place < -decimals) {
      if (digit != '0') {
        result.problem = NumberProblem::too_many_decimals;
        return result;
      }
      continue;
    }
    if (value > kLimit) {
      result.problem = NumberProblem::too_large;
      return result;
    }
    value = value * 10 + (digit - '0');
  }
  // Places still missing below the last digit, down to 10^-decimals.
  const long last_place = integer_size - total + exponent;  // place of the last digit
  for (long place = last_place; place > -decimals; --place) {
    if (value > kLimit) {
      result.problem = NumberProblem::too_large;
      return result;
    }
    value *= 10;
  }
  result.value = negative ? -value : value;
  return result;
}

void append_decimal(std::string& out, std::int64_t value, int decimals, bool keep_all_decimals) {
  // The magnitude as unsigned, so that the most negative value is still exact.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const auto scale = static_cast<std::uint64_t>(kPowersOfTen[decimals]);
  if (value < 0) out.push_back('-');
  out += std::to_string(magnitude / scale);
  std::uint64_t fraction = magnitude % scale;
  int digits = decimals;
  if (!keep_all_decimals) {
    while (digits > 0 && fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
  }
  if (digits == 0) return;
  out.push_back('.');
  char buffer[8];
  for (int d = digits - 1; d >= 0; --d) {
    buffer[d] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(buffer, static_cast<std::size_t>(digits));
}

std::string format_decimal(std::int64_t value, int decimals, bool keep_all_decimals) {
  std::string out;
  append_decimal(out, value, decimals, keep_all_decimals);
  return out;
}

}  // namespace einvoice
