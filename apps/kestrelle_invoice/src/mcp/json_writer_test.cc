#include "mcp/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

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
  };
  for (const Case& c : cases) {
    std::string out;
    JsonWriter(out).string(c.text);
    EXPECT_EQ(c.expected, out) << c.text;
  }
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
