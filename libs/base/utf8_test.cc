#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace base {

namespace {

// UTF-8 as RFC 3629 defines it: the shortest form only, nothing above
// U+10FFFF, no encoded surrogates, and every sequence whole.
TEST(IsValidUtf8, KnownAnswers) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII", true},
      {std::string_view("\0", 1), true},
      {"\x7f", true},
      {"\xc2\x80", true},          // U+0080, the first two-byte character
      {"\xdf\xbf", true},          // U+07FF
      {"\xe0\xa0\x80", true},      // U+0800
      {"\xe2\x82\xb9", true},      // ₹
      {"\xed\x9f\xbf", true},      // U+D7FF, just below the surrogates
      {"\xee\x80\x80", true},      // U+E000, just above them
      {"\xef\xbf\xbd", true},      // U+FFFD
      {"\xf0\x90\x80\x80", true},  // U+10000
      {"\xf0\x9f\xa7\xbe", true},  // 🧾
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF, the last code point
      {"\x80", false},             // a continuation byte alone
      {"\xbf", false},
      {"\xc0\x80", false},          // overlong U+0000
      {"\xc1\xbf", false},          // overlong U+007F
      {"\xe0\x9f\xbf", false},      // overlong U+07FF
      {"\xf0\x8f\xbf\xbf", false},  // overlong U+FFFF
      {"\xed\xa0\x80", false},      // U+D800, a surrogate
      {"\xed\xbf\xbf", false},      // U+DFFF
      {"\xf4\x90\x80\x80", false},  // U+110000
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
      {"\xfe", false},
      {"\xc3", false},  // cut short at the end
      {"\xe2\x82", false},
      {"\xf0\x9f\xa7", false},
      {"\xc3\x28", false},  // cut short by an ASCII byte
      {"a\xe2\x82"
       "b",
       false},
      {"\xe2\x82\xb9\xe2\x82", false},  // whole, then cut short
  };
  for (const Case& c : cases) {
    std::string hex;
    for (const unsigned char byte : c.text) hex += std::to_string(byte) + " ";
    EXPECT_EQ(c.valid, is_valid_utf8(c.text)) << hex;
  }
}

// What a reader gets at the start of a text: the character of a whole
// sequence, or U+FFFD over the maximal subpart of a broken one.
TEST(ReadUtf8, ReadsOneCharacterOrTheMaximalSubpart) {
  struct Case {
    char32_t code_point;
    std::size_t length;
    bool well_formed;
    std::string_view text;
  };
  const Case cases[] = {
      {U'a', 1, true, "ab"},
      {0x20B9, 3, true, "\xe2\x82\xb9"},
      {0x1F9FE, 4, true, "\xf0\x9f\xa7\xbe"},
      {0x10FFFF, 4, true, "\xf4\x8f\xbf\xbf"},
      {0xFFFD, 1, false, "\x80\x80"},      // a continuation byte alone
      {0xFFFD, 1, false, "\xc0\x80"},      // never a lead byte
      {0xFFFD, 1, false, "\xe0\x9f\xbf"},  // overlong from its second byte
      {0xFFFD, 1, false, "\xed\xa0\x80"},  // a surrogate
      {0xFFFD, 2, false, "\xe2\x82"},      // cut short at the end
      {0xFFFD, 2, false,
       "\xe2\x82"
       "b"},  // cut short by ASCII
      {0xFFFD, 3, false,
       "\xf0\x9f\xa7"
       "b"},
  };
  for (const Case& c : cases) {
    const Utf8Char read = read_utf8(c.text, 0);
    EXPECT_EQ(c.code_point, read.code_point) << c.text;
    EXPECT_EQ(c.length, read.length) << c.text;
    EXPECT_EQ(c.well_formed, read.well_formed) << c.text;
  }
}

TEST(Utf8Prefix, NeverEndsInsideACharacter) {
  struct Case {
    std::string_view text;
    std::size_t max_bytes;
    std::string_view expected;
  };
  const Case cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 4, "abc"},
      {"abcd", 4, "abcd"},
      {"", 4, ""},
      {"ab\u00e9", 3, "ab"},        // é is C3 A9; the cut falls between them
      {"ab\u00e9", 4, "ab\u00e9"},  // exactly fits
      {"a\u20ac", 2, "a"},          // € is three bytes
      {"a\u20ac", 3, "a"},          // ...cut after its second byte
      {"a\u20acx", 4, "a\u20ac"},   // ...and complete before the limit
      {"ab\U0001F4C4", 3, "ab"},    // 📄 is four bytes
      {"ab\U0001F4C4", 5, "ab"},
      {"ab\U0001F4C4z", 6, "ab\U0001F4C4"},
      {"\U0001F4C4", 0, ""},
      // Malformed text is cut at the limit: stray continuation bytes and a
      // lead byte without its continuation are characters of their own.
      {"a\x80\x80\x80\x80\x80", 4, "a\x80\x80\x80"},
      {"ab\xe2\x82z", 3, "ab\xe2"},
      {"a\x80\x80\x80", 3, "a\x80\x80"},
      {"\xe2\x82", 2, "\xe2\x82"},  // a broken end, as short as allowed
      {"ab\xe2\x82\xb9", 4, "ab"},  // ₹ would need 5 bytes
      {"ab\xe2\x82\xb9x", 5, "ab\xe2\x82\xb9"},
      {"abcdef", 60, "abcdef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_prefix(c.text, c.max_bytes), c.expected) << c.text << " / " << c.max_bytes;
  }
}

// However long a well-formed text, the cut leaves it well formed, a whole
// number of characters long.
TEST(Utf8Prefix, KeepsWellFormedTextWellFormed) {
  std::string rupees;
  for (int k = 0; k < 40; ++k) rupees += "\xe2\x82\xb9";
  for (std::size_t max = 0; max < rupees.size(); ++max) {
    EXPECT_TRUE(is_valid_utf8(utf8_prefix(rupees, max))) << max;
    EXPECT_EQ(utf8_prefix(rupees, max).size(), max / 3 * 3);
  }
}

TEST(AppendUtf8, WritesEachLengthOfSequence) {
  std::string out;
  for (const char32_t c : {U'a', char32_t{0xE9}, char32_t{0x20B9}, char32_t{0x1F9FE}}) {
    append_utf8(out, c);
  }
  EXPECT_EQ("a\xc3\xa9\xe2\x82\xb9\xf0\x9f\xa7\xbe", out);
}

}  // namespace

}  // namespace base
