#pragma once

#include <string>

namespace text {

// Fixed-point text of `value` with exactly `decimals` digits after the point
// (none and no point when `decimals` is 0). The exact binary value is rounded,
// so a true tie such as 0.125 goes to the even digit ("0.12"), while 1.005,
// stored just below the half, gives "1.00". No digit grouping, no locale.
// Non-finite values print as "NaN", "inf" and "-inf".
void append_fixed(std::string& out, double value, int decimals);
std::string format_fixed(double value, int decimals);

}  // namespace text
