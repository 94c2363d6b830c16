#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pdf {

// The text of a literal string, without its parentheses. A parenthesis
// needs a backslash only when it has no partner within `text`, so that a
// text can never close the string early or leave it open; each text is
// balanced on its own, never against what stands beside it in the string.
void append_balanced_literal(std::string& out, std::string_view text);

// One byte of binary data (a glyph code) in a literal string, written at
// `at`, which has room for two bytes; returns how many it took. Every
// parenthesis and backslash is escaped, since binary data balances nothing,
// and so is a carriage return, which a reader would turn into a line feed.
inline std::size_t put_literal_byte(char* at, unsigned char byte) {
  if (byte == '(' || byte == ')' || byte == '\\') {
    at[0] = '\\';
    at[1] = static_cast<char>(byte);
    return 2;
  }
  if (byte == '\r') {
    at[0] = '\\';
    at[1] = 'r';
    return 2;
  }
  at[0] = static_cast<char>(byte);
  return 1;
}

}  // namespace pdf
