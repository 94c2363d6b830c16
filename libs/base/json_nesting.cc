/*
 * Scans JSON a byte at a time, tracking string state and bracket depth; nests_deeper_than runs a
 * fresh scanner and stops at the first opener past the limit.
 */
#include "base/json_nesting.h"

namespace base {

JsonNesting::Byte JsonNesting::read(char c) {
  if (in_string) {
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      in_string = false;
      return Byte::string_closes;
    }
    return Byte::text;
  }
  switch (c) {
    case '"':
      in_string = true;
      return Byte::string_opens;
    case '[':
    case '{':
      ++depth;
      return Byte::opens;
    case ']':
    case '}':
      if (depth > 0) --depth;
      return Byte::closes;
  }
  return Byte::other;
}

bool nests_deeper_than(std::string_view text, int limit) {
  JsonNesting nesting;
  for (const char c : text) {
    // Checking only after openers suffices because depth rises only there: with limit 64, the 65th
    // '[' returns true.
    if (nesting.read(c) == JsonNesting::Byte::opens && nesting.depth > limit) return true;
  }
  return false;
}

}  // namespace base
