#include "text/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace text {

namespace {

TEST(IsWhiteSpace, AcceptsExactlyTheWhiteSpaceProperty) {
  const std::vector<char32_t> spaces = {
      0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
      0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
      0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
  };
  for (char32_t c : spaces) EXPECT_TRUE(is_white_space(c)) << std::hex << "U+" << +c;

  // Characters other tables call spaces or separators, but Unicode does not
  // give White_Space: zero-width space, the Mongolian vowel separator, the
  // byte-order mark, word joiner, the ASCII information separators and NUL.
  const std::vector<char32_t> look_alikes = {0x200B, 0x180E, 0xFEFF, 0x2060, 0x001C,
                                             0x001F, 0x0000, 0x0008, 0x000E, 0x00AD};
  for (char32_t c : look_alikes) EXPECT_FALSE(is_white_space(c)) << std::hex << "U+" << +c;

  int count = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) count += is_white_space(c) ? 1 : 0;
  EXPECT_EQ(25, count);
}

TEST(TrimWhiteSpace, StripsBothEnds) {
  struct Case {
    std::string_view expected;
    std::string_view input;
  };
  const Case cases[] = {
      {"", ""},
      {"", " \t\n\v\f\r"},
      {"a b", "  a b  "},
      {"x", "\r\nx\r\n"},
      {"paper", "\u00A0paper\u3000"},
      {"x", "\u0085\u1680x\u2028\u2029"},
      {"x", "\u2000\u200Ax\u202F\u205F"},
      // Zero-width space is not White_Space and stays.
      {"\u200Bx\u200B", "\u200Bx\u200B"},
      {"\u00E4", " \u00E4 "},
      {"\U0001F50D", "\U0001F50D\t"},
      // Invalid bytes are kept as non-spaces and never read past.
      {"\x85", "\x85 "},
      {"\xC2", " \xC2"},
      {"\xE3\x80", "\xE3\x80"},
      {"\xFF", "\xE3\x80\x80\xFF\u3000"},
      {"a\xE2", "a\xE2\xE2\x80\x80"},
      // An overlong encoding of a space is not a space.
      {"\xC0\xA0", "\xC0\xA0"},
      {"\xE0\x80\xA0", "\xE0\x80\xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, trim_white_space(c.input))
        << "input: " << testing::PrintToString(c.input);
  }
}

TEST(TrimWhiteSpace, ReturnsAViewIntoTheInput) {
  const std::string text = "  keep  ";
  const std::string_view trimmed = trim_white_space(text);
  EXPECT_EQ(text.data() + 2, trimmed.data());
  EXPECT_EQ(4u, trimmed.size());
}

TEST(ToLowerFull, MapsEveryCharacter) {
  struct Case {
    std::string_view expected;
    std::string_view input;
  };
  const Case cases[] = {
      {"", ""},
      {"abc xyz 123 -_.", "ABC xyz 123 -_."},
      {"\u00E4\u00F6\u00FC\u00DF", "\u00C4\u00D6\u00DC\u00DF"},  // ÄÖÜß: ß has no lower form
      {"\u043F\u0440\u0438\u0432\u0435\u0442", "\u041F\u0420\u0418\u0412\u0415\u0422"},  // Cyrillic
      {"\u01C6", "\u01C5"},          // titlecase digraph Dž
      {"k", "\u212A"},               // Kelvin sign
      {"\U00010428", "\U00010400"},  // Deseret, four bytes each
      {"\u2178", "\u2168"},          // Roman numeral nine, a number with a case
      // Dotted capital I keeps its dot as a combining mark.
      {"i\u0307", "\u0130"},
      {"i\u0307stanbul", "\u0130STANBUL"},
      {"i", "I"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, to_lower_full(c.input)) << "input: " << testing::PrintToString(c.input);
  }
}

TEST(ToLowerFull, CapitalSigmaTakesTheFinalFormOnlyAtTheEndOfAWord) {
  struct Case {
    std::string_view expected;
    std::string_view input;
  };
  const Case cases[] = {
      {"\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"},  // ΟΔΟΣ -> οδος
      {"\u03C3\u03B1", "\u03A3\u03B1"},                          // ΣΑ -> σα
      {"\u03C3", "\u03A3"},                                      // alone: no letter before
      {"\u03C3\u03C2", "\u03A3\u03A3"},
      {"\u03B1\u03C2 \u03B2\u03C2", "\u0391\u03A3 \u0392\u03A3"},
      {"1\u03C3", "1\u03A3"},  // a digit is not cased
      // Case-ignorable characters are looked through on both sides.
      {"\u03B1\u03C2.", "\u0391\u03A3."},
      {"\u03B1'\u03C2", "\u0391'\u03A3"},
      {"\u03B1\u03C3'\u03B1", "\u0391\u03A3'\u0391"},
      {"\u03B1\u03C2\u0301", "\u0391\u03A3\u0301"},              // combining acute
      {"\u03B1\u03C3\u00AD\u03B1", "\u0391\u03A3\u00AD\u0391"},  // soft hyphen
      {"\u03B1\u2019\u0301\u03C2", "\u0391\u2019\u0301\u03A3"},
      // A letter with a case mapping but a symbol category still counts as
      // cased: circled A.
      {"\u24D0\u03C2", "\u24B6\u03A3"},
      // A non-ignorable, uncased character in between breaks the word.
      {"\u03B1-\u03C3", "\u0391-\u03A3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, to_lower_full(c.input)) << "input: " << testing::PrintToString(c.input);
  }
}

TEST(ToLowerFull, CopiesInvalidBytesUnchanged) {
  struct Case {
    std::string_view expected;
    std::string_view input;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       "A\xFF"
       "B"},
      {"\xC3", "\xC3"},                  // lead byte cut off at the end
      {"\x80\xBF", "\x80\xBF"},          // stray continuation bytes
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // encoded surrogate
      {"\xC1\x81", "\xC1\x81"},          // overlong 'A'
      {"\u00E4\xC3", "\u00C4\xC3"},
      // An invalid byte ends a word for the final-sigma rule.
      {"\u03B1\xFF\u03C3", "\u0391\xFF\u03A3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, to_lower_full(c.input)) << "input: " << testing::PrintToString(c.input);
  }
}

}  // namespace

}  // namespace text
