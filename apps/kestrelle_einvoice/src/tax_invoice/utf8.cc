#include "tax_invoice/utf8.h"

namespace tax_invoice {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_unit(std::string& out, unsigned unit) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

}  // namespace

void append_utf16be_hex(std::string& out, std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const char32_t c = decode_utf8(text, position);
    if (c >= 0x10000) {
      append_unit(out, 0xD800 + ((c - 0x10000) >> 10));
      append_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      append_unit(out, c);
    }
  }
}

}  // namespace tax_invoice
