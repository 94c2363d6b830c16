#include "lib/hsn_directory.h"

#include <algorithm>

#include "text/unicode_text.h"

namespace gateway {

using text::to_lower_full;
using text::trim_white_space;

std::vector<HsnEntry> builtin_hsn_directory() {
  return {
      {"8471", "Automatic data processing machines, computers, hardware", 18.0, 0.0, false},
      {"8517", "Telephone sets, smartphones, telecommunication apparatus", 18.0, 0.0, false},
      {"9983", "Information technology consultancy and support services", 18.0, 0.0, true},
      {"9984", "Telecommunications and broadcasting services", 18.0, 0.0, true},
      {"4811", "Paper, paperboard, thermal receipt rolls", 12.0, 0.0, false},
      {"1905", "Bread, pastry, cakes, biscuits and bakers wares", 5.0, 0.0, false},
      {"8703", "Motor cars and motor vehicles for transport of persons", 28.0, 22.0, false},
      {"9963", "Accommodation, food and beverage restaurant services", 5.0, 0.0, true},
  };
}

namespace {

bool is_ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<HsnEntry> hsn_lookup(std::span<const HsnEntry> directory, std::string_view query) {
  std::vector<HsnEntry> hits;
  // The mode is chosen on the query as typed: " 71" is a word to look for,
  // while "71" asks for codes in chapter 71. Trimming a digits-only query
  // would change nothing.
  if (is_ascii_digits(query)) {
    for (const HsnEntry& entry : directory) {
      if (std::string_view(entry.code).starts_with(query)) hits.push_back(entry);
    }
    return hits;
  }
  const std::string keyword = to_lower_full(trim_white_space(query));
  for (const HsnEntry& entry : directory) {
    // Codes are compared as stored: they are digits and have no case.
    if (to_lower_full(entry.description).find(keyword) != std::string::npos ||
        entry.code.find(keyword) != std::string::npos) {
      hits.push_back(entry);
    }
  }
  return hits;
}

}  // namespace gateway
