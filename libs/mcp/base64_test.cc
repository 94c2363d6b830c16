/*
 * Checks base64_encode against fixed input bytes and expected texts, covering empty input, every
 * padding length, both extra alphabet characters and the whole alphabet.
 */
#include "mcp/base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace mcp {

namespace {

// Copies the characters of a string as bytes, so the text vectors can be written as literals.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The test vectors of RFC 4648, section 10, and bytes that exercise every
// bit of the alphabet.
TEST(Base64Encode, KnownAnswers) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string_view text;
  };
  // The inputs of one to six bytes leave remainders of 1, 2 and 0 after groups of three, giving
  // two '=', one '=' and no padding.
  const Case cases[] = {
      {bytes_of(""), ""},
      {bytes_of("f"), "Zg=="},
      {bytes_of("fo"), "Zm8="},
      {bytes_of("foo"), "Zm9v"},
      {bytes_of("foob"), "Zm9vYg=="},
      {bytes_of("fooba"), "Zm9vYmE="},
      {bytes_of("foobar"), "Zm9vYmFy"},
      {{0x00}, "AA=="},
      {{0x00, 0x00, 0x00}, "AAAA"},
      {{0xff, 0xff, 0xff}, "////"},
      {{0xfb, 0xef, 0xbe}, "++++"},
      {{0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8b, 0x30, 0xd3, 0x8f,
        0x41, 0x14, 0x93, 0x51, 0x55, 0x97, 0x61, 0x96, 0x9b, 0x71, 0xd7, 0x9f,
        0x82, 0x18, 0xa3, 0x92, 0x59, 0xa7, 0xa2, 0x9a, 0xab, 0xb2, 0xdb, 0xaf,
        0xc3, 0x1c, 0xb3, 0xd3, 0x5d, 0xb7, 0xe3, 0x9e, 0xbb, 0xf3, 0xdf, 0xbf},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
      {bytes_of("%PDF-1.4\n"), "JVBERi0xLjQK"},
  };
  // Prints the expected text on failure so that the failing case can be found.
  for (const Case& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
}

}  // namespace

}  // namespace mcp
