#include "text/number_format.h"

#include <charconv>
#include <cmath>

namespace text {

void append_fixed(std::string& out, double value, int decimals) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // The largest finite double has 309 integer digits; the buffer leaves room
  // for the sign, the point and any decimals a caller can reasonably ask for.
  char buf[352];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec == std::errc()) out.append(buf, end);
}

std::string format_fixed(double value, int decimals) {
  std::string out;
  append_fixed(out, value, decimals);
  return out;
}

}  // namespace text
