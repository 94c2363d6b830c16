#include "mcp/message_limits.h"

bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closer is a syntax error the parser reports; it must not
      // lower the count below zero and so let deeper nesting through.
      --depth;
    }
  }
  return false;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ScreenedLine screen_line(std::string_view line) {
  ScreenedLine screened;
  screened.line = line;
  const auto replace = [&](std::size_t at, std::string_view with) {
    if (screened.rewritten.empty()) screened.rewritten.assign(line);
    screened.rewritten.replace(at, with.size(), with);
  };
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] != '\\') {
          ++i;
          continue;
        }
        const long unit = escaped_unit(line, i);
        if (unit < 0) {
          i += 2;
        } else if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(line, i + 6))) {
          i += 12;
        } else {
          if (is_high_surrogate(unit) || is_low_surrogate(unit)) replace(i, "\\ufffd");
          i += 6;
        }
      }
      ++i;
    } else {
      ++i;
    }
  }
  return screened;
}
