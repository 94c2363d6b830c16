#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Exact decimal amounts of real documents. Every number is held as an integer
// count of its smallest unit: money in paise (two decimals), quantities, unit
// prices and rates in thousandths (three decimals), as the e-invoice schema
// allows them. Numbers are read from the JSON text of the number, so that
// 2500.50 is 250050 paise and never the nearest binary fraction.

namespace einvoice {

inline constexpr int kMoneyDecimals = 2;
inline constexpr int kFineDecimals = 3;  // Qty, UnitPrice, GstRt and the cess rates

// A product of two scaled numbers can need more than 64 bits (a quantity of
// ten billion at a price of ten billion), so products are taken in 128 bits.
__extension__ typedef __int128 Wide;

enum class NumberProblem {
  none,
  not_a_number,       // not the JSON grammar of a number
  too_many_decimals,  // more digits after the point than the field allows
  too_large,          // does not fit the field's unit in 64 bits
};

struct ParsedNumber {
  std::int64_t value = 0;  // in units of 10^-decimals
  NumberProblem problem = NumberProblem::none;
};

// Reads the JSON number `text` (optional minus, digits, optional fraction and
// exponent) as a count of 10^-decimals units. Trailing zeros past the allowed
// decimals are accepted ("1.500" as money is 150 paise).
ParsedNumber parse_decimal(std::string_view text, int decimals);

// `numerator / denominator` rounded to the nearest integer, halves away from
// zero, as the program rounds every amount. `denominator` is positive.
inline Wide divide_rounded(Wide numerator, Wide denominator) {
  const Wide half = denominator / 2;
  if (numerator >= 0) return (numerator + half) / denominator;
  return -((-numerator + half) / denominator);
}

// Computed amounts are held within ±10^18 paise, far past the schema's largest
// amount (10^14 paise): a value that large is outside the schema's range
// whatever its exact size, and a sum of such values over any number of lines
// still cannot wrap a 64-bit integer.
inline constexpr std::int64_t kComputedLimit = 1000000000000000000;

inline std::int64_t clamp_computed(Wide value) {
  if (value > kComputedLimit) return kComputedLimit;
  if (value < -kComputedLimit) return -kComputedLimit;
  return static_cast<std::int64_t>(value);
}

// `a + b` and `a - b` of amounts, held within ±kComputedLimit.
inline std::int64_t add_amounts(std::int64_t a, std::int64_t b) {
  return clamp_computed(Wide{a} + b);
}
inline std::int64_t subtract_amounts(std::int64_t a, std::int64_t b) {
  return clamp_computed(Wide{a} - b);
}

// Paise of a quantity times a unit price, both in thousandths.
inline std::int64_t line_amount(std::int64_t quantity_milli, std::int64_t price_milli) {
  return clamp_computed(divide_rounded(static_cast<Wide>(quantity_milli) * price_milli, 10000));
}

// Paise of `rate_milli` thousandths of a per cent of `base_paise`, divided by
// `parts` (2 for each of CGST and SGST, which share the rate).
inline std::int64_t tax_amount(std::int64_t base_paise, std::int64_t rate_milli, int parts = 1) {
  return clamp_computed(
      divide_rounded(static_cast<Wide>(base_paise) * rate_milli, Wide{100000} * parts));
}

// The decimal text of `value` units of 10^-decimals: all `decimals` digits
// for money ("225.05", "0.00"), and without trailing zeros otherwise
// ("2.5", "18").
std::string format_decimal(std::int64_t value, int decimals, bool keep_all_decimals);

// Appends the same text to `out`.
void append_decimal(std::string& out, std::int64_t value, int decimals, bool keep_all_decimals);

}  // namespace einvoice
