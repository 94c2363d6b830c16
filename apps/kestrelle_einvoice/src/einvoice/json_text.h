#pragma once

#include <string_view>

namespace einvoice {

// Whether `text` is exactly one number of the JSON grammar.
bool is_json_number(std::string_view text);

}  // namespace einvoice
