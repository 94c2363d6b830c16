/*
 * Formats signed amounts in paise or thousandths as Indian invoice text: digits grouped as the
 * last three and then pairs, the rupee sign with fixed decimals, and amounts spoken in crores,
 * lakhs and thousands. Every entry point first takes the unsigned magnitude and writes the sign
 * itself, so the most negative int64 works too. The integer part then goes through one grouping
 * routine, and the words through a recursive speller built on a below-hundred helper.
 */
#include "tax_invoice/amount_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace tax_invoice {

namespace {

constexpr std::string_view kRupeeSign = "\u20B9";

constexpr std::array<std::string_view, 20> kUnits = {
    "Zero",     "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// The magnitude of a signed amount, which for the most negative one does not
// fit the signed type.
std::uint64_t magnitude(std::int64_t value) {
  // Negating in unsigned arithmetic wraps modulo 2^64, so INT64_MIN yields 2^63 where negating the
  // signed value would overflow.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

void append_grouped_magnitude(std::string& out, std::uint64_t value) {
  // A uint64 has at most 20 decimal digits, so 24 chars always hold what to_chars writes.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t left = length - i;  // digits from here to the end
    // A comma before the last three digits, and before every pair above them.
    if (i > 0 && left >= 3 && (left == 3 || (left - 3) % 2 == 0)) out += ',';
    out += digits[i];
  }
}

void append_word(std::string& out, std::string_view word) {
  // Words are joined by one space, and the first word in an empty string gets none.
  if (!out.empty()) out += ' ';
  out += word;
}

// Below a hundred: one word, or a tens word and a unit word.
void append_below_hundred(std::string& out, unsigned value) {
  if (value < 20) {
    append_word(out, kUnits[value]);
    return;
  }
  append_word(out, kTens[value / 10]);
  if (value % 10 != 0) append_word(out, kUnits[value % 10]);
}

// Words for a positive number: crores, lakhs, thousands, hundreds and the
// rest. The count of crores is itself spoken in the same system, so that ten
// thousand crore is "Ten Thousand Crore", as Indian accounts read it.
void append_number_words(std::string& out, std::uint64_t value) {
  // Below a crore each group fits under a hundred: lakhs are value/100000 under 100, thousands
  // under 100, hundreds under 10.
  if (value >= 10'000'000) {
    append_number_words(out, value / 10'000'000);
    append_word(out, "Crore");
    value %= 10'000'000;
  }
  if (value >= 100'000) {
    append_below_hundred(out, static_cast<unsigned>(value / 100'000));
    append_word(out, "Lakh");
    value %= 100'000;
  }
  if (value >= 1'000) {
    append_below_hundred(out, static_cast<unsigned>(value / 1'000));
    append_word(out, "Thousand");
    value %= 1'000;
  }
  if (value >= 100) {
    append_below_hundred(out, static_cast<unsigned>(value / 100));
    append_word(out, "Hundred");
    value %= 100;
  }
  if (value > 0) append_below_hundred(out, static_cast<unsigned>(value));
}

}  // namespace

void append_indian_grouped(std::string& out, std::int64_t value) {
  if (value < 0) out += '-';
  append_grouped_magnitude(out, magnitude(value));
}

void append_rupees(std::string& out, std::int64_t paise) {
  const std::uint64_t amount = magnitude(paise);
  if (paise < 0) out += '-';
  out += kRupeeSign;
  append_grouped_magnitude(out, amount / 100);
  out += '.';
  // Paise always take two digits: 5 paise prints as 0.05.
  out += static_cast<char>('0' + amount % 100 / 10);
  out += static_cast<char>('0' + amount % 10);
}

std::string format_rupees(std::int64_t paise) {
  std::string out;
  append_rupees(out, paise);
  return out;
}

std::string format_unit_price(std::int64_t thousandths) {
  const std::uint64_t amount = magnitude(thousandths);
  std::string out;
  if (thousandths < 0) out += '-';
  out += kRupeeSign;
  append_grouped_magnitude(out, amount / 1000);
  out += '.';
  out += static_cast<char>('0' + amount % 1000 / 100);
  out += static_cast<char>('0' + amount % 100 / 10);
  // The third decimal is dropped only when it is zero: 250050 gives 250.05, and 1 gives 0.001.
  if (amount % 10 != 0) out += static_cast<char>('0' + amount % 10);
  return out;
}

std::string format_thousandths(std::int64_t thousandths) {
  std::string out;
  const std::uint64_t amount = magnitude(thousandths);
  if (thousandths < 0) out += '-';
  append_grouped_magnitude(out, amount / 1000);
  unsigned fraction = static_cast<unsigned>(amount % 1000);
  if (fraction != 0) {
    out += '.';
    // Digits go out from the hundredths place down until the remaining fraction is zero, so
    // trailing zeros are dropped: 2500 has fraction 500 and prints 2.5.
    for (unsigned scale = 100; fraction != 0; scale /= 10) {
      out += static_cast<char>('0' + fraction / scale);
      fraction %= scale;
    }
  }
  return out;
}

std::string rupees_in_words(std::int64_t paise) {
  const std::uint64_t amount = magnitude(paise);
  const std::uint64_t rupees = amount / 100;
  const auto remainder = static_cast<unsigned>(amount % 100);
  std::string out;
  if (paise < 0) out = "Minus";
  append_word(out, "Rupees");
  // An amount of paise alone drops the word Rupees and the space before it but keeps any Minus:
  // -24 gives Minus Twenty Four Paise Only.
  if (rupees == 0 && remainder != 0) {
    out.erase(out.size() - std::string_view("Rupees").size());
    if (!out.empty()) out.pop_back();
    append_below_hundred(out, remainder);
    append_word(out, "Paise Only");
    return out;
  }
  // An amount of zero lands here and reads Rupees Zero Only.
  if (rupees == 0) {
    append_word(out, "Zero");
  } else {
    append_number_words(out, rupees);
  }
  if (remainder != 0) {
    append_word(out, "and");
    append_below_hundred(out, remainder);
    append_word(out, "Paise");
  }
  append_word(out, "Only");
  return out;
}

}  // namespace tax_invoice
