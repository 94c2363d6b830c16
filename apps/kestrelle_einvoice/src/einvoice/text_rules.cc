/*
 * Small text helpers shared by the checks. They count UTF-8 characters by skipping continuation
 * bytes, quote a value for a finding, test and compare ASCII letters, and trim the white space
 * after a JSON token. They also word the length, text-pattern and document-number findings. Each
 * function stands alone, reads only its arguments and keeps no state.
 */
#include "einvoice/text_rules.h"

#include <algorithm>

#include "base/json_string.h"
#include "base/utf8.h"
#include "einvoice/json_text.h"

using base::append_json_string;
using base::JsonStrings;
using base::utf8_prefix;

namespace einvoice {

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // A byte counts unless it is a continuation byte (10xxxxxx): "é" as C3 A9 counts once, since C3
  // & 0xC0 is 0xC0 and A9 & 0xC0 is 0x80; bytes are not checked for valid UTF-8.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

std::string quoted_text(std::string_view text) {
  std::string out;
  // The prefix is taken before escaping, so the 80-byte limit applies to the raw text and the
  // quoted result can be longer.
  append_json_string(out, utf8_prefix(text, 80), JsonStrings::document);
  return out;
}

bool all_letters(std::string_view text) {
  // Empty text passes, since all_of over no bytes is true; any byte of 0x80 or above fails.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only A-Z is folded, so bytes outside ASCII must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim_trailing_space(std::string_view token) {
  // Only trailing space, tab, newline and carriage return are removed; a token of nothing but
  // these becomes empty.
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r')) {
    token.remove_suffix(1);
  }
  return token;
}

std::string length_finding(std::string_view name, std::string_view value, std::size_t length,
                           std::uint32_t min, std::uint32_t max) {
  // For min 1 and max 100 this gives "1 to 100"; for min = max = 15 just "15".
  const std::string allowed =
      min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  return std::string(name) + " " + quoted_text(value) + " has " + std::to_string(length) +
         " characters; the schema allows " + allowed;
}

const char* text_pattern_problem(std::string_view value) {
  // The schema's pattern for text leaves out the double quote; the portal
  // refuses a backslash too, although the pattern allows it.
  if (value.find('"') != std::string_view::npos) {
    return " has a double quote, which the schema does not allow in text";
  }
  if (value.find('\\') != std::string_view::npos) {
    return " has a backslash, which the portal refuses in text";
  }
  return nullptr;
}

bool document_number_ok(std::string_view number) {
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  // Size is in bytes, but any byte outside ASCII fails alnum, so a passing number is at most 16
  // characters too.
  if (number.empty() || number.size() > 16) return false;
  // The first character may not be 0, / or -: "0123" and "-A" fail, "A/1" and "9-0" pass.
  if (!alnum(number[0]) || number[0] == '0') return false;
  return std::all_of(number.begin() + 1, number.end(),
                     [&](char c) { return alnum(c) || c == '/' || c == '-'; });
}

}  // namespace einvoice
