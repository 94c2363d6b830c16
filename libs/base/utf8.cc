#include "base/utf8.h"

namespace base {

Utf8Char read_utf8(std::string_view text, std::size_t position) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[position + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Utf8Char{lead, 1, true};
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return Utf8Char{};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (position + k >= text.size()) return Utf8Char{0xFFFD, k, false};
    const unsigned char next = byte(k);
    if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) {
      return Utf8Char{0xFFFD, k, false};
    }
    c = (c << 6) | (next & 0x3F);
  }
  return Utf8Char{c, length, true};
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // The cut falls before text[max_bytes]. If that byte continues a character,
  // step back to where the character starts; a character has at most three
  // continuation bytes, so anything further back is not one character.
  std::size_t cut = max_bytes;
  const auto is_continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  for (int back = 0; back < 3 && cut > 0 && is_continuation(cut); ++back) --cut;
  if (cut == max_bytes || is_continuation(cut)) return text.substr(0, max_bytes);
  // `cut` is a lead byte; keep it out only if its character really spans the
  // limit, i.e. it is well formed and longer than what precedes the limit.
  const std::size_t length = max_bytes - cut;
  const Utf8Char d = read_utf8_or_byte(text, cut);
  return d.well_formed && d.length > length ? text.substr(0, cut) : text.substr(0, max_bytes);
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = read_utf8(text, i);
    if (!c.well_formed) return false;
    i += c.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace base
