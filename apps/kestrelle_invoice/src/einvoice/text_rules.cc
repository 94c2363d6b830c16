#include "einvoice/text_rules.h"

#include <algorithm>

#include "einvoice/json_text.h"

namespace einvoice {

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

std::string quoted_text(std::string_view text) {
  std::string out;
  append_json_string(out, text.size() > 80 ? text.substr(0, 80) : text);
  return out;
}

bool document_number_ok(std::string_view number) {
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (number.empty() || number.size() > 16) return false;
  if (!alnum(number[0]) || number[0] == '0') return false;
  return std::all_of(number.begin() + 1, number.end(),
                     [&](char c) { return alnum(c) || c == '/' || c == '-'; });
}

}  // namespace einvoice
