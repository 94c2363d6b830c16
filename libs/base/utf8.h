#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The one reading of UTF-8 every product shares: what a well-formed
// sequence is (no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF) and how much of a broken one a reader
// replaces.

// One character read from UTF-8 text.
struct Utf8Char {
  char32_t code_point = 0xFFFD;  // U+FFFD when the sequence is broken
  // Bytes read: the whole sequence, or of a broken one its maximal subpart
  // (the longest start of some well-formed sequence, at least one byte),
  // which a reader replaces by one U+FFFD as the Unicode standard
  // recommends (read_utf8_or_byte steps one byte instead).
  std::size_t length = 1;
  bool well_formed = false;
};

// The character that starts at `text[position]` (`position` < size).
Utf8Char read_utf8(std::string_view text, std::size_t position);

// As read_utf8, for a reader that passes over broken text a byte at a time:
// a broken sequence reads as its first byte alone (U+FFFD, length 1), so
// each broken byte counts as one character of its own.
inline Utf8Char read_utf8_or_byte(std::string_view text, std::size_t position) {
  Utf8Char c = read_utf8(text, position);
  if (!c.well_formed) c.length = 1;
  return c;
}

// The longest prefix of `text` of at most `max_bytes` bytes that does not end
// inside a UTF-8 character, for a value cut short to be shown or quoted: a
// well-formed character is kept whole or left out. Bytes that are not UTF-8
// count as characters of their own, so a malformed text is still cut near
// the limit.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// True when `text` is well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view text);

// Appends `c` (a code point up to U+10FFFF) in UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace base
