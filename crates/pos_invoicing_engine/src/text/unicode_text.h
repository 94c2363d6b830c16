#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"

namespace text {

// Unicode helpers over UTF-8 text.

// Whether `text` is well-formed UTF-8 (is_valid_utf8) comes with the
// decoder every product shares.

// True for the 25 code points with the White_Space property.
bool is_white_space(char32_t c);

// `text` without its leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text);

// The full lower-case mapping of `text`: per-character lower case, U+0130
// becoming "i" followed by U+0307, and a capital sigma at the end of a word
// becoming the final form.
std::string to_lower_full(std::string_view text);

}  // namespace text
