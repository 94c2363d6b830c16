/*
 * Writes integers, fixed-point reals and hexadecimal digits as ASCII text appended to a string,
 * never using the locale.
 */
#include "pdf/number.h"

#include <array>
#include <charconv>
#include <cmath>

namespace pdf {

namespace {

constexpr std::array<long long, 7> kPowersOfTen = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

}  // namespace

void append_integer(std::string& out, long long value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_real(std::string& out, double value, int decimals) {
  // decimals indexes kPowersOfTen, so it must lie between 0 and 6.
  const long long scale = kPowersOfTen[static_cast<std::size_t>(decimals)];
  // llround takes halves away from zero: -1.25 at one place scales to -12.5, rounds to -13 and is
  // written "-1.3".
  long long scaled = std::llround(value * static_cast<double>(scale));
  if (scaled < 0) {
    out += '-';
    scaled = -scaled;
  }
  append_integer(out, scaled / scale);
  long long fraction = scaled % scale;
  if (fraction == 0) return;
  out += '.';
  // Digits go from tenths down and stop once the rest is zero: 12.50 at two places leaves fraction
  // 50 and writes only "5"; 3.05 leaves 5 and writes "0" then "5".
  for (long long place = scale / 10; fraction != 0; place /= 10) {
    out += static_cast<char>('0' + fraction / place);
    fraction %= place;
  }
}

void append_hex_digits(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

}  // namespace pdf
