/*
 * Finds the first place where a document's text stops being one JSON value, and why. The whole
 * text is checked for valid UTF-8 first; then a recursive-descent Scanner walks the grammar with
 * one byte cursor, at_. Each Scanner method either moves at_ past what it accepts, or calls fail,
 * which stores the offset and message and returns false so every caller unwinds at once.
 * position_of then turns that byte offset into a line and a column.
 */
#include "einvoice/syntax.h"

#include <cstdint>

namespace einvoice {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII is shown quoted and any other byte in hex, so a message never carries a raw
// control or non-ASCII byte; 0xc3, for example, gives "byte 0xc3", and an offset past the text
// gives "the end of the document".
std::string describe_byte(std::string_view text, std::size_t at) {
  if (at >= text.size()) return "the end of the document";
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

// A recursive-descent reader of the JSON grammar that stops at the first
// fault. Depth is bounded by kMaxNesting, so recursion is too.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::optional<SyntaxError> run() {
    skip_space();
    // The top-level value starts at depth 0, so the outermost object or array is depth 1.
    if (!value(0)) return error_;
    skip_space();
    // Only spaces, tabs and line ends may follow the value; anything else is reported at its first
    // byte.
    if (at_ < text_.size()) {
      fail("text after the end of the document: " + describe_byte(text_, at_));
      return error_;
    }
    return std::nullopt;
  }

 private:
  bool fail(std::string message) {
    error_ = SyntaxError{at_, std::move(message)};
    return false;
  }
  bool expected(const char* what) {
    return fail(std::string("expected ") + what + ", found " + describe_byte(text_, at_));
  }
  void skip_space() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
  }
  // Steps over `c` when it is the next byte.
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return expected("a value");
    at_ += word.size();
    return true;
  }
  bool value(int depth) {
    if (at_ >= text_.size()) return expected("a value");
    switch (text_[at_]) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        if (text_[at_] == '-' || is_digit(text_[at_])) return number();
        return expected("a value");
    }
  }
  // Depth counts the container being opened, so 64 nested arrays pass. The 65th fails before its
  // bracket is stepped over, and the error offset points at that bracket.
  bool deeper(int depth) {
    if (depth <= kMaxNesting) return true;
    return fail("nesting deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  bool object(int depth) {
    if (!deeper(depth)) return false;
    ++at_;
    skip_space();
    if (take('}')) return true;
    for (;;) {
      skip_space();
      // A closing brace right after a comma also lands here, so a trailing comma is refused.
      if (at_ >= text_.size() || text_[at_] != '"')
        return expected("a member name in double quotes");
      if (!string()) return false;
      skip_space();
      if (!take(':')) return expected("':'");
      skip_space();
      if (!value(depth)) return false;
      skip_space();
      if (take(',')) continue;
      if (take('}')) return true;
      return expected("',' or '}'");
    }
  }
  bool array(int depth) {
    if (!deeper(depth)) return false;
    ++at_;
    skip_space();
    if (take(']')) return true;
    for (;;) {
      skip_space();
      if (!value(depth)) return false;
      skip_space();
      if (take(',')) continue;
      if (take(']')) return true;
      return expected("',' or ']'");
    }
  }
  bool string() {
    ++at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return fail("a control character inside a string: " + describe_byte(text_, at_));
      if (c == '\\') {
        ++at_;
        if (at_ >= text_.size()) break;
        const char e = text_[at_];
        if (e == 'u') {
          // The backslash's offset, so a surrogate error points at the escape itself and quotes
          // its six bytes.
          const std::size_t escape = at_ - 1;
          int code = 0;
          if (!hex4(code)) return false;
          // A UTF-16 surrogate stands only in a pair, high then low; alone it
          // is no character, and the parser refuses it.
          if (code >= 0xdc00 && code <= 0xdfff) return lone_surrogate(escape);
          if (code >= 0xd800 && code <= 0xdbff) {
            int low = 0;
            if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') {
              return lone_surrogate(escape);
            }
            // hex4 expects at_ on the 'u', so only the backslash is stepped over here.
            at_ += 1;
            if (!hex4(low)) return false;
            if (low < 0xdc00 || low > 0xdfff) return lone_surrogate(escape);
          }
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return fail("an unknown escape \\" + describe_byte(text_, at_));
        }
        ++at_;
        continue;
      }
      ++at_;
    }
    return fail("a string that is not closed");
  }
  // The four hexadecimal digits after the `u` at at_; at_ moves past them.
  bool hex4(int& code) {
    code = 0;
    for (int k = 1; k <= 4; ++k) {
      const char h = at_ + k < text_.size() ? text_[at_ + k] : '\0';
      int digit;
      if (is_digit(h)) {
        digit = h - '0';
      } else if (h >= 'a' && h <= 'f') {
        digit = h - 'a' + 10;
      } else if (h >= 'A' && h <= 'F') {
        digit = h - 'A' + 10;
      } else {
        at_ += k;
        return expected("four hexadecimal digits after \\u");
      }
      code = code * 16 + digit;
    }
    at_ += 5;
    return true;
  }
  bool lone_surrogate(std::size_t escape) {
    at_ = escape;
    return fail("a lone UTF-16 surrogate " + std::string(text_.substr(escape, 6)) +
                ", which stands for no character");
  }
  bool number() {
    take('-');
    if (at_ >= text_.size() || !is_digit(text_[at_])) return expected("a digit");
    // A lone 0 is a whole integer part: "0" and "0.5" pass, "01" fails.
    if (text_[at_] == '0') {
      ++at_;
      if (at_ < text_.size() && is_digit(text_[at_])) return fail("a number with a leading zero");
    } else {
      while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    }
    if (take('.')) {
      if (at_ >= text_.size() || !is_digit(text_[at_]))
        return expected("a digit after the decimal point");
      while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (at_ >= text_.size() || !is_digit(text_[at_])) return expected("a digit in the exponent");
      while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::optional<SyntaxError> error_;
};

}  // namespace

// A lead byte gives the sequence length and its payload bits; each continuation byte adds six
// more. C0 80 decodes to 0, below the 0x80 a two-byte form needs, so it is overlong. ED A0 80
// decodes to 0xD800, a surrogate; F4 90 80 80 decodes to 0x110000, past the last code point.
std::size_t invalid_utf8_offset(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t code;
    if ((c & 0xe0) == 0xc0) {
      length = 2;
      code = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3;
      code = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4;
      code = c & 0x07;
    } else {
      // A continuation byte with no lead byte, or a byte from 0xf8 up, starts no sequence.
      return i;
    }
    // A sequence cut short by the end of the text is reported at its lead byte.
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return i;
      code = (code << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return i;
    i += length;
  }
  return std::string_view::npos;
}

std::optional<SyntaxError> find_syntax_error(std::string_view text) {
  const std::size_t bad = invalid_utf8_offset(text);
  // UTF-8 is checked over the whole text first, so an invalid byte anywhere is reported even when
  // a grammar fault comes before it.
  if (bad != std::string_view::npos) return SyntaxError{bad, "invalid UTF-8"};
  return Scanner(text).run();
}

TextPosition position_of(std::string_view text, std::size_t offset) {
  TextPosition position;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

}  // namespace einvoice
