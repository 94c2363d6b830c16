#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace tax_invoice {

// The code point at `position` in `text`, moving `position` past it. A byte
// that does not start a well-formed sequence reads as U+FFFD and is passed
// over on its own, so that each broken byte of a text given to print counts
// as one character left out.
inline char32_t decode_utf8(std::string_view text, std::size_t& position) {
  const base::Utf8Char c = base::read_utf8_or_byte(text, position);
  position += c.length;
  return c.code_point;
}

// `text` as UTF-16BE, the form PDF text strings and ToUnicode maps take.
void append_utf16be_hex(std::string& out, std::string_view text);

}  // namespace tax_invoice
