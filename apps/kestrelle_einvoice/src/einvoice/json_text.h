#pragma once

#include <string>
#include <string_view>

namespace einvoice {

// Appends `text` (valid UTF-8) as a JSON string literal: quotes, the escapes
// JSON requires, and control characters as \u00XX.
void append_json_string(std::string& out, std::string_view text);

// Whether `text` is exactly one number of the JSON grammar.
bool is_json_number(std::string_view text);

}  // namespace einvoice
