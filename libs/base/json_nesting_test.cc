#include "base/json_nesting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace base {

namespace {

TEST(JsonNesting, CountsNestingOutsideStringsOnly) {
  struct Case {
    bool deeper;
    std::string text;
  };
  const Case cases[] = {
      {false, std::string(64, '[')},
      {true, std::string(65, '[')},
      {true, std::string(33, '[') + std::string(32, '{')},
      // Brackets inside strings, escaped quotes included, do not count.
      {false, "[\"" + std::string(100, '[') + "\"]"},
      {false, "[\"\\\"" + std::string(100, '{') + "\"]"},
      {true, "[\"\\\\\"" + std::string(64, '{') + "]"},
      // Closers keep the count of what is open, and a stray closer cannot
      // buy room for more.
      {false, std::string(64, '[') + "]" + "[" + std::string(63, ']')},
      {true, std::string(10, ']') + std::string(65, '[')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.deeper, nests_deeper_than(c.text, 64)) << c.text;
}

// What each byte was, as a stream of documents reads them to find where one
// ends: a closer at depth zero, a stray one included.
TEST(JsonNesting, TellsEachByteAndTheDepthAfterIt) {
  using Byte = JsonNesting::Byte;
  struct Case {
    std::string text;
    std::vector<Byte> bytes;
    std::vector<int> depths;
  };
  const Case cases[] = {
      {"{\"a\":[1]}",
       {Byte::opens, Byte::string_opens, Byte::text, Byte::string_closes, Byte::other, Byte::opens,
        Byte::other, Byte::closes, Byte::closes},
       {1, 1, 1, 1, 1, 2, 2, 1, 0}},
      // An escaped quote and an escaped backslash stay inside the string.
      {"\"\\\"\\\\\"]",
       {Byte::string_opens, Byte::text, Byte::text, Byte::text, Byte::text, Byte::string_closes,
        Byte::closes},
       {0, 0, 0, 0, 0, 0, 0}},
      // A stray closer leaves the depth at zero.
      {"]]{", {Byte::closes, Byte::closes, Byte::opens}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonNesting nesting;
    std::vector<Byte> bytes;
    std::vector<int> depths;
    for (const char ch : c.text) {
      bytes.push_back(nesting.read(ch));
      depths.push_back(nesting.depth);
    }
    EXPECT_EQ(c.bytes, bytes);
    EXPECT_EQ(c.depths, depths);
  }
}

}  // namespace

}  // namespace base
