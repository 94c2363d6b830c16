#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The facts about text that the reader, the checks of a document and the
// checks of the blocks it keeps as written share, with the words their
// findings use, so that one rule reads the same wherever it is broken.

namespace einvoice {

// The characters of UTF-8 text, as the schema counts lengths.
std::size_t characters(std::string_view text);

// A value as it is named in a finding: a JSON string, cut at 80 bytes.
std::string quoted_text(std::string_view text);

// Whether every byte is an ASCII letter.
bool all_letters(std::string_view text);

// Whether two member names are the same without regard to ASCII case, as the
// portal reads them.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// A JSON token without the white space the parser leaves after it.
std::string_view trim_trailing_space(std::string_view token);

// The finding about a text of `length` characters outside `min` to `max`:
// "NAME "value" has N characters; the schema allows MIN to MAX".
std::string length_finding(std::string_view name, std::string_view value, std::size_t length,
                           std::uint32_t min, std::uint32_t max);

// What the schema's text pattern and the portal say of a free text: the end
// of a finding (" has a double quote, ..."), or nullptr when it is plain.
const char* text_pattern_problem(std::string_view value);

// Whether `number` is a document number of the schema's form: a letter or
// 1-9 first, then letters, digits, / and -, 16 characters at most; and the
// end of the finding when it is not.
bool document_number_ok(std::string_view number);
inline constexpr std::string_view kDocumentNumberForm =
    " does not match ^[a-zA-Z1-9][a-zA-Z0-9/-]{0,15}$ (a letter or 1-9 first, then letters, "
    "digits, / and -)";

}  // namespace einvoice
