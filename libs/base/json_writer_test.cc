#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace base {

namespace {

TEST(JsonWriter, EscapesWhatJsonRequiresAndNothingElse) {
  struct Case {
    std::string_view expected;
    std::string_view text;
  };
  const Case cases[] = {
      {R"("")", ""},
      {R"("INV-2026-0001")", "INV-2026-0001"},
      {R"("a\"b\\c")", "a\"b\\c"},
      {R"("\n\r\t\b\f")", "\n\r\t\b\f"},
      {R"("\u0000\u001f\u0001x")", std::string_view("\0\x1f\x01x", 4)},
      // Non-ASCII text, DEL and the slash pass through as they are.
      {"\"₹ 🧾 \x7f/\"", "₹ 🧾 \x7f/"},
      // Broken UTF-8 becomes U+FFFD, so the answer stays valid JSON.
      {"\"a\xef\xbf\xbd"
       "b\"",
       "a\xff"
       "b"},
      {"\"\xef\xbf\xbd\"", "\xc3"},
      // One U+FFFD for each broken start of a sequence (its maximal
      // subpart), and the byte that broke it read again on its own.
      {"\"\xef\xbf\xbd\xef\xbf\xbd"
       "A\"",
       "\xe2\x82\xc3"
       "A"},
      {"\"\xef\xbf\xbd\xef\xbf\xbd\"", "\xe0\x80"},
      {"\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", "\xed\xa0\x80"},
      {"\"\xef\xbf\xbd\\n\"", "\xf0\x9f\x98\n"},
      {"\"\xef\xbf\xbd\xef\xbf\xbd\xf4\x8f\xbf\xbf\"", "\xc0\xf5\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter(out).string(c.text);
    EXPECT_EQ(c.expected, out) << c.text;
  }
}

// The e-invoice documents' form differs from the tool server's only where
// JSON leaves a choice: \b and \f as \u00XX, and broken bytes kept.
TEST(JsonWriter, WritesTheDocumentsFormWhereJsonLeavesAChoice) {
  struct Case {
    std::string_view expected;
    std::string_view text;
  };
  const Case cases[] = {
      {R"("a\"b\\c")", "a\"b\\c"},
      {R"("\n\r\t\u0008\u000c")", "\n\r\t\b\f"},
      {R"("\u0000\u001f\u0001x")", std::string_view("\0\x1f\x01x", 4)},
      {"\"\u20b9 \x7f/\"", "\u20b9 \x7f/"},
      {"\"a\xff\xe2\x82\"", "a\xff\xe2\x82"},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter(out, JsonStrings::document).string(c.text);
    EXPECT_EQ(c.expected, out) << c.text;
    std::string appended;
    append_json_string(appended, c.text, JsonStrings::document);
    EXPECT_EQ(c.expected, appended) << c.text;
  }
}

// The writer's strings read as those hosts have always got, the JSON
// library's replacing writer's: every string of up to four bytes drawn from
// the bytes where UTF-8's ranges begin and end.
TEST(JsonWriter, ReplacesBrokenUtf8AsTheLibraryDoes) {
  constexpr unsigned char kBytes[] = {0x0a, 0x41, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0,
                                      0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  constexpr std::size_t kCount = sizeof kBytes;
  std::size_t compared = 0;
  for (std::size_t length = 1; length <= 4; ++length) {
    std::size_t combinations = 1;
    for (std::size_t k = 0; k < length; ++k) combinations *= kCount;
    for (std::size_t n = 0; n < combinations; ++n) {
      std::string text;
      for (std::size_t k = 0, rest = n; k < length; ++k, rest /= kCount) {
        text.push_back(static_cast<char>(kBytes[rest % kCount]));
      }
      std::string out;
      JsonWriter(out).string(text);
      const std::string expected =
          nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      ASSERT_EQ(expected, out) << testing::PrintToString(text);
      ++compared;
    }
  }
  EXPECT_GT(compared, 100000u);
}

TEST(JsonWriter, WritesNumbersShortestAndNonFiniteAsNull) {
  struct Case {
    std::string_view expected;
    double value;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"18", 18.0},
      {"0.1", 0.1},
      {"0.30000000000000004", 0.1 + 0.2},
      {"348100", 348100.0},
      {"1e+308", 1e308},
      {"5e-324", std::numeric_limits<double>::denorm_min()},
      {"null", std::numeric_limits<double>::infinity()},
      {"null", -std::numeric_limits<double>::infinity()},
      {"null", std::numeric_limits<double>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter(out).number(c.value);
    EXPECT_EQ(c.expected, out) << c.value;
  }
}

TEST(JsonWriter, SeparatesMembersAndElements) {
  std::string out;
  JsonWriter json(out);
  json.begin_object().key("a").begin_array().integer(1).boolean(false).null().begin_object();
  json.end_object().begin_array().end_array().end_array().key("b").raw("{}").end_object();
  EXPECT_EQ(R"({"a":[1,false,null,{},[]],"b":{}})", out);
}

}  // namespace

}  // namespace base
