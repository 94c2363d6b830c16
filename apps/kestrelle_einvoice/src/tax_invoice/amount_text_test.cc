/*
 * Checks the invoice formatters against fixed expected strings, each case pairing the text with
 * its input in one GroupingCase. The cases cover group boundaries such as 99,999 to 1,00,000,
 * paise and third-decimal edges, and crore counts spoken recursively. They also cover both int64
 * limits, where the magnitude no longer fits the signed type.
 */
#include "tax_invoice/amount_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tax_invoice {

namespace {

// One struct serves every test: the expected text first, then the int64 input in whatever unit the
// function under test takes.
struct GroupingCase {
  std::string expected;
  std::int64_t value;
};

// Each point where a comma appears or a new pair starts is tested on both sides, along with both
// int64 limits.
TEST(AmountTextTest, GroupsDigitsInTheIndianSystem) {
  const GroupingCase cases[] = {
      {"0", 0},
      {"7", 7},
      {"999", 999},
      {"1,000", 1000},
      {"99,999", 99999},
      {"1,00,000", 100000},
      {"1,18,000", 118000},
      {"12,34,567", 1234567},
      {"1,00,00,000", 10000000},
      {"98,76,54,32,10,123", 9876543210123},
      {"-1,18,000", -118000},
      {"92,23,37,20,36,85,47,75,807", std::numeric_limits<std::int64_t>::max()},
      {"-92,23,37,20,36,85,47,75,808", std::numeric_limits<std::int64_t>::min()},
  };
  for (const GroupingCase& c : cases) {
    std::string out;
    append_indian_grouped(out, c.value);
    // Streaming the input into the failure message tells which case failed, since all cases run in
    // one loop.
    EXPECT_EQ(c.expected, out) << c.value;
  }
}

// Inputs are in paise. Single-digit paise must keep the leading zero, and the minimum amount ends
// in .08 after the magnitude is divided by 100.
TEST(AmountTextTest, PrintsRupeesWithTheSignAndPaise) {
  const GroupingCase cases[] = {
      {"\u20B91,18,000.00", 11800000},
      {"\u20B90.00", 0},
      {"\u20B90.05", 5},
      {"\u20B90.50", 50},
      {"\u20B912,34,567.89", 123456789},
      {"-\u20B90.24", -24},
      {"-\u20B992,23,37,20,36,85,47,758.08", std::numeric_limits<std::int64_t>::min()},
  };
  for (const GroupingCase& c : cases) EXPECT_EQ(c.expected, format_rupees(c.value)) << c.value;
}

// Inputs are thousandths of a rupee. The third decimal appears only where it is nonzero, while
// paise always show two digits.
TEST(AmountTextTest, PrintsAUnitPriceWithItsOwnThirdDecimal) {
  const GroupingCase cases[] = {
      {"\u20B933.333", 33333},
      {"\u20B999,999.999", 99999999},
      {"\u20B9250.05", 250050},
      {"\u20B9100.00", 100000},
      {"\u20B90.001", 1},
      {"\u20B90.00", 0},
      {"\u20B91,00,000.10", 100000100},
      {"-\u20B91.005", -1005},
      {"-\u20B99,22,33,72,03,68,54,775.808", std::numeric_limits<std::int64_t>::min()},
  };
  for (const GroupingCase& c : cases) EXPECT_EQ(c.expected, format_unit_price(c.value)) << c.value;
}

// Fractions print only the digits they need, and a whole number has no decimal point.
TEST(AmountTextTest, PrintsThousandthsWithTheDecimalsTheyNeed) {
  const GroupingCase cases[] = {
      {"10", 10000}, {"2.5", 2500}, {"0.25", 250}, {"1,250.125", 1250125},
      {"0", 0},      {"18", 18000}, {"0.001", 1},  {"-3.5", -3500},
  };
  for (const GroupingCase& c : cases) {
    EXPECT_EQ(c.expected, format_thousandths(c.value)) << c.value;
  }
}

// Covers teen and tens words, each magnitude word, paise-only amounts with and without Minus, and
// crore counts above a crore, as in Ten Lakh Crore.
TEST(AmountTextTest, SpeaksTheTotalInLakhsAndCrores) {
  const GroupingCase cases[] = {
      {"Rupees One Lakh Eighteen Thousand Only", 11800000},
      {"Rupees Zero Only", 0},
      {"Rupees One Only", 100},
      {"Fifty Paise Only", 50},
      {"Rupees Ten and Fifty Paise Only", 1050},
      {"Rupees Nineteen Only", 1900},
      {"Rupees Twenty Only", 2000},
      {"Rupees Ninety Nine and Ninety Nine Paise Only", 9999},
      {"Rupees One Hundred Only", 10000},
      {"Rupees One Hundred One Only", 10100},
      {"Rupees Nine Hundred Ninety Nine Only", 99900},
      {"Rupees One Thousand Only", 100000},
      {"Rupees Ten Thousand Five Only", 1000500},
      {"Rupees Four Lakh Twenty Seven Thousand Two Hundred Forty Only", 42724000},
      {"Rupees Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine Only", 999999900},
      {"Rupees One Crore Only", 1000000000},
      {"Rupees One Crore Twenty Four Lakh Thirty Thousand One Hundred Ninety One Only", 1243019100},
      {"Rupees Ten Thousand Crore Only", 10000000000000},
      {"Rupees Ten Lakh Crore and One Paise Only", 1000000000000001},
      {"Minus Rupees Five and Twenty Paise Only", -520},
      {"Minus Twenty Four Paise Only", -24},
      {"Minus Rupees Nine Hundred Twenty Two Crore Thirty Three Lakh Seventy Two Thousand Thirty "
       "Six Crore Eighty Five Lakh Forty Seven Thousand Seven Hundred Fifty Eight and Eight Paise "
       "Only",
       std::numeric_limits<std::int64_t>::min()},
  };
  for (const GroupingCase& c : cases) EXPECT_EQ(c.expected, rupees_in_words(c.value)) << c.value;
}

}  // namespace

}  // namespace tax_invoice
