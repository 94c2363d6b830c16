#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code point at `position` in `text`, moving `position` past it. A byte
// that does not start a well-formed sequence reads as U+FFFD and is passed
// over on its own.
char32_t decode_utf8(std::string_view text, std::size_t& position);

// Appends `c` in UTF-8.
void append_utf8(std::string& out, char32_t c);

// `text` as UTF-16BE, the form PDF text strings and ToUnicode maps take.
void append_utf16be_hex(std::string& out, std::string_view text);
