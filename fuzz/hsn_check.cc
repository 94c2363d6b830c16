#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "lib/hsn_directory.h"
#include "text/unicode_text.h"

namespace fuzz_checks {

using gateway::builtin_hsn_directory;
using gateway::hsn_lookup;
using gateway::HsnEntry;

using text::to_lower_full;
using text::trim_white_space;

using base::is_valid_utf8;

namespace {

bool same_row(const HsnEntry& a, const HsnEntry& b) {
  return a.code == b.code && a.description == b.description && a.gst_rate == b.gst_rate &&
         a.cess_rate == b.cess_rate && a.is_service == b.is_service;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

// The search worked out the plain way for a query of ASCII characters only,
// where white space and lower case need no tables.
std::vector<HsnEntry> ascii_search(const std::vector<HsnEntry>& directory, std::string_view query) {
  std::vector<HsnEntry> hits;
  const bool digits =
      std::all_of(query.begin(), query.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::string_view keyword = query;
  while (!keyword.empty() && is_ascii_white_space(keyword.front())) keyword.remove_prefix(1);
  while (!keyword.empty() && is_ascii_white_space(keyword.back())) keyword.remove_suffix(1);
  const std::string lower = ascii_lower(keyword);
  for (const HsnEntry& entry : directory) {
    const bool match = digits ? entry.code.starts_with(query)
                              : ascii_lower(entry.description).find(lower) != std::string::npos ||
                                    entry.code.find(lower) != std::string::npos;
    if (match) hits.push_back(entry);
  }
  return hits;
}

std::string check_trim(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.data() < text.data() || trimmed.data() + trimmed.size() > text.data() + text.size()) {
    return "trim_white_space returned text outside its argument";
  }
  // What was cut off is white space through and through, and nothing more
  // is left to cut.
  const std::string_view head =
      text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()));
  const std::string_view tail = text.substr(head.size() + trimmed.size());
  if (!trim_white_space(head).empty() || !trim_white_space(tail).empty()) {
    return "trim_white_space cut more than white space";
  }
  if (trim_white_space(trimmed) != trimmed) return "trim_white_space left white space at an end";
  if (is_valid_utf8(text) && !is_valid_utf8(trimmed)) {
    return "trim_white_space cut a character in two";
  }
  return "";
}

}  // namespace

std::string check_hsn_lookup(std::string_view query) {
  const std::vector<HsnEntry> directory = builtin_hsn_directory();
  const std::vector<HsnEntry> hits = hsn_lookup(directory, query);

  // Hits are rows of the directory, each at most once, in directory order.
  std::size_t next = 0;
  for (const HsnEntry& hit : hits) {
    while (next < directory.size() && !same_row(directory[next], hit)) ++next;
    if (next == directory.size()) return "a hit that is not a later row of the directory";
    ++next;
  }
  if (is_ascii(query)) {
    const std::vector<HsnEntry> expected = ascii_search(directory, query);
    if (!std::equal(hits.begin(), hits.end(), expected.begin(), expected.end(), same_row)) {
      return "hits differ from a plain ASCII search";
    }
  }

  if (std::string problem = check_trim(query); !problem.empty()) return problem;
  const std::string lower = to_lower_full(query);
  if (is_valid_utf8(query) && !is_valid_utf8(lower)) return "to_lower_full made invalid UTF-8";
  if (is_ascii(query) && lower != ascii_lower(query)) return "to_lower_full differs on ASCII";
  return "";
}

}  // namespace fuzz_checks
