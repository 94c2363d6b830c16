#include "lib/hsn_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace gateway {

namespace {

std::vector<std::string> codes_of(const std::vector<HsnEntry>& entries) {
  std::vector<std::string> codes;
  for (const HsnEntry& e : entries) codes.push_back(e.code);
  return codes;
}

using Codes = std::vector<std::string>;
const Codes kAllCodes = {"8471", "8517", "9983", "9984", "4811", "1905", "8703", "9963"};

TEST(HsnLookup, BuiltinDirectory) {
  struct Case {
    Codes expected;
    std::string_view query;
  };
  const Case cases[] = {
      // Digits only: code prefixes.
      {{"8471"}, "8471"},
      {{"8471", "8517", "8703"}, "8"},
      {{"9983", "9984", "9963"}, "99"},
      {{}, "84711"},  // longer than every code
      {{}, "71"},     // in no code's prefix
      {{}, "83"},
      {kAllCodes, ""},
      // Anything else: a keyword, trimmed, in the description or the code.
      {{"8471"}, " 71"},
      {{"9983"}, "83 "},
      {{"1905"}, "1905 "},
      {{"4811"}, "\t4811\u3000"},
      {kAllCodes, "   "},
      {kAllCodes, "\u00A0\u2003"},
      {{"8471"}, "Computer"},
      {{"8471"}, "computer"},
      {{"8471"}, "COMPUTER"},
      {{"9983", "9984", "9963"}, "services"},
      {{"4811"}, "paper"},
      {{"4811"}, "\u00A0PAPER\u3000"},
      {{"8471"}, "data processing"},
      {{}, "data  processing"},
      {{"8703"}, "Motor cars"},
      {{"8703"}, "motor"},  // twice in one description, listed once
      {{"8517", "9984"}, "telecom"},
      {{"9983", "9984", "1905", "8703", "9963"}, "and"},
      {{"4811"}, ", th"},
      // Signs and non-ASCII digits are keywords, and no row holds them.
      {{}, "+8"},
      {{}, "-8"},
      {{}, "\u0668"},  // Arabic-Indic digit eight
      {{}, "\uFF18"},  // fullwidth digit eight
      // Zero-width space is not trimmed, so it stays part of the keyword.
      {{}, "\u200Bpaper"},
      {{}, "computer*"},
      {{}, "\xFF"},
  };
  const std::vector<HsnEntry> directory = builtin_hsn_directory();
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, codes_of(hsn_lookup(directory, c.query)))
        << "query: " << testing::PrintToString(std::string(c.query));
  }
}

TEST(HsnLookup, ResultsAreWholeRows) {
  const std::vector<HsnEntry> directory = builtin_hsn_directory();

  const std::vector<HsnEntry> cars = hsn_lookup(directory, "Motor cars");
  ASSERT_EQ(1u, cars.size());
  EXPECT_EQ("Motor cars and motor vehicles for transport of persons", cars[0].description);
  EXPECT_EQ(28.0, cars[0].gst_rate);
  EXPECT_EQ(22.0, cars[0].cess_rate);
  EXPECT_FALSE(cars[0].is_service);

  const std::vector<HsnEntry> all = hsn_lookup(directory, "");
  ASSERT_EQ(8u, all.size());
  for (const HsnEntry& e : all) {
    EXPECT_EQ(e.code.starts_with("99"), e.is_service) << e.code;
    EXPECT_EQ(e.code == "8703" ? 22.0 : 0.0, e.cess_rate) << e.code;
  }
}

TEST(HsnLookup, NonAsciiDescriptions) {
  // The built-in rows are all ASCII; these exercise the lower-casing that a
  // directory in other scripts would rely on.
  const std::vector<HsnEntry> directory = {
      {"0001", "\u00C4RZTLICHE DIENSTE", 12.0, 0.0, true},
      {"0002", "\u039F\u0394\u039F\u03A3 \u0130STANBUL", 5.0, 0.0, false},
      {"1234", "Model 1234 widget", 18.0, 0.0, false},
  };
  struct Case {
    Codes expected;
    std::string_view query;
  };
  const Case cases[] = {
      {{"0001"}, "\u00E4rztliche"},
      {{"0001"}, "\u00C4RZTLICHE"},
      {{"0002"}, "\u03BF\u03B4\u03BF\u03C2"},  // final sigma in the query
      {{"0002"}, "\u039F\u0394\u039F\u03A3"},
      {{}, "\u03BF\u03B4\u03BF\u03C3"},  // medial sigma does not match a final one
      {{"0002"}, "i\u0307stanbul"},
      {{"0002"}, "\u0130STANBUL"},
      {{}, " istanbul"},
      {{"1234"}, " 1234"},  // in the code and the description, listed once
      {{"0001", "0002"}, "00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, codes_of(hsn_lookup(directory, c.query)))
        << "query: " << testing::PrintToString(std::string(c.query));
  }
  EXPECT_TRUE(hsn_lookup({}, "").empty());
  EXPECT_TRUE(hsn_lookup({}, "paper").empty());
}

}  // namespace

}  // namespace gateway
