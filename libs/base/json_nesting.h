#pragma once

#include <string_view>

namespace base {

// Follows JSON text a byte at a time: whether each byte lies inside a string
// (a backslash escaping the byte after it) and how deep the arrays and
// objects around it nest. The text need not be valid JSON: a parser judges
// that afterwards. A closer with nothing open is a syntax error the parser
// reports; it leaves the depth at zero, so that it cannot let deeper nesting
// through. Its state is all in the record, so a scan can stop where one piece
// of input ends and go on in the next.
struct JsonNesting {
  // What one byte was.
  enum class Byte {
    text,           // inside a string, its quotes and escapes included
    string_opens,   // the quote that opens a string
    string_closes,  // the quote that closes it
    opens,          // '[' or '{' outside strings
    closes,         // ']' or '}' outside strings
    other,          // anything else outside strings
  };

  int depth = 0;
  bool in_string = false;
  bool escaped = false;  // the next byte of the string is escaped

  Byte read(char c);
};

// Whether the arrays and objects of `text` nest deeper than `limit`.
bool nests_deeper_than(std::string_view text, int limit);

}  // namespace base
