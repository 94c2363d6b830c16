#pragma once

#include <string_view>

namespace frontend {

// Why a command-line float value was refused; the parser turns each into its
// own usage error text.
enum class FloatError { kNone, kEmpty, kInvalid };

// Reads a float the way the command line accepts it: an optional sign, then
// decimal digits with an optional point and fraction and an optional
// exponent, or one of "inf", "infinity" and "nan" in any case. Nothing else:
// no spaces, no digit separators, no hexadecimal. The result is the double
// nearest to the text; values beyond the range of a double become infinite.
// `value` is set only when the text is accepted.
FloatError parse_float(std::string_view text, double& value);

}  // namespace frontend
