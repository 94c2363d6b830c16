#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace einvoice {

// Documents nest a few levels; anything deeper than this is refused before
// it can cost stack or time.
inline constexpr int kMaxNesting = 64;

struct SyntaxError {
  std::size_t offset = 0;  // byte offset of the fault in the text
  std::string message;     // what was expected or found there
};

// The first fault that keeps `text` from being one JSON value: invalid UTF-8,
// the grammar, nesting deeper than kMaxNesting, or text after the value.
// Runs only once the fast parser has refused a document, to say where.
std::optional<SyntaxError> find_syntax_error(std::string_view text);

// Line and column (both from 1; columns count characters) of a byte offset.
struct TextPosition {
  std::size_t line = 1, column = 1;
};
TextPosition position_of(std::string_view text, std::size_t offset);

// The offset of the first byte that is not part of valid UTF-8, or npos.
std::size_t invalid_utf8_offset(std::string_view text);

}  // namespace einvoice
