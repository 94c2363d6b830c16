#pragma once

#include <string>
#include <string_view>

namespace base {

// The two ways this system writes a JSON string. Both escape what JSON
// requires (quotes, backslashes, control characters); they differ where
// JSON leaves a choice, and each output has always made its own:
enum class JsonStrings {
  // The tool server's answers: U+0008 and U+000C as \b and \f, and each
  // broken UTF-8 sequence as U+FFFD, so that every answer is valid JSON.
  wire,
  // The e-invoice engine's documents, records and quoted values: every
  // control character but \n, \r and \t as \u00XX, and the bytes of the text
  // as given (a document's text is valid UTF-8 as read; a value quoted in a
  // finding is cut at a byte count).
  document,
};

// Appends `text` as a JSON string literal, quotes included.
void append_json_string(std::string& out, std::string_view text, JsonStrings form);

}  // namespace base
