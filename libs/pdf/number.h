#pragma once

#include <cstdint>
#include <string>

namespace pdf {

// Numbers as PDF writes them, never through the locale: a reader takes a
// comma for a separator between two numbers, so "0,5" would be two of them.

void append_integer(std::string& out, long long value);

// `value` rounded to `decimals` places (at most 6), halves away from zero,
// with no trailing zeros and no decimal point for a whole number: 12.5 for
// 12.50 and 3 for 3.00. A value that rounds to zero is written "0".
void append_real(std::string& out, double value, int decimals);

// `value` as `digits` upper-case hexadecimal digits, the form of a two-byte
// character code in a hex string ("0041" for 65).
void append_hex_digits(std::string& out, std::uint32_t value, int digits);

}  // namespace pdf
