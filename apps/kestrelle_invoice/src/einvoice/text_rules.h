#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The facts about text that the checks of a document and of the blocks it
// keeps as written share.

namespace einvoice {

// The characters of UTF-8 text, as the schema counts lengths.
std::size_t characters(std::string_view text);

// A value as it is named in a finding: a JSON string, cut at 80 bytes.
std::string quoted_text(std::string_view text);

// Whether `number` is a document number of the schema's form: a letter or
// 1-9 first, then letters, digits, / and -, 16 characters at most.
bool document_number_ok(std::string_view number);

}  // namespace einvoice
