/*
 * Escapes text into a JSON string literal in one of two forms; document form or valid UTF-8 goes
 * straight to the escaper, while other text is cut at each broken sequence, the good parts escaped
 * in wire form with U+FFFD between them.
 */
#include "base/json_string.h"

#include "base/utf8.h"

namespace base {

namespace {

// Appends `text` as the inside of a JSON string: quotes, backslashes and
// control characters escaped, everything else as it is.
void append_escaped(std::string& out, std::string_view text, JsonStrings form) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Printable bytes, UTF-8 bytes above 0x7f included, stay in the pending run and are copied in
    // one append when an escape or the end is reached.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        if (form == JsonStrings::wire) {
          out += "\\b";
          continue;
        }
        break;
      case '\f':
        if (form == JsonStrings::wire) {
          out += "\\f";
          continue;
        }
        break;
      default:
        break;
    }
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
  out.append(text.substr(run));
}

// As append_escaped, with each broken sequence written as U+FFFD.
void append_escaped_replacing(std::string& out, std::string_view text) {
  std::size_t good = 0;
  while (good < text.size()) {
    if (static_cast<unsigned char>(text[good]) < 0x80) {
      ++good;
      continue;
    }
    const Utf8Char c = read_utf8(text, good);
    if (c.well_formed) {
      good += c.length;
      continue;
    }
    append_escaped(out, text.substr(0, good), JsonStrings::wire);
    out += "\xEF\xBF\xBD";
    // The escaped prefix and the broken sequence are both dropped, and the scan restarts at zero
    // on what follows.
    text.remove_prefix(good + c.length);
    good = 0;
  }
  append_escaped(out, text, JsonStrings::wire);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text, JsonStrings form) {
  out += '"';
  if (form == JsonStrings::document || is_valid_utf8(text)) {
    append_escaped(out, text, form);
  } else {
    append_escaped_replacing(out, text);
  }
  out += '"';
}

}  // namespace base
