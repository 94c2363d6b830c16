#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

// One row of the HSN (goods) / SAC (services) directory.
struct HsnEntry {
  std::string code;
  std::string description;
  double gst_rate = 0.0;   // percent
  double cess_rate = 0.0;  // percent, 0.0 where no compensation cess applies
  bool is_service = false;
};

// The eight built-in rows, in the order every search result keeps.
std::vector<HsnEntry> builtin_hsn_directory();

// Searches the directory. A query made only of ASCII digits (the empty query
// included) matches code prefixes; anything else is a keyword, trimmed and
// lower-cased, found in a lower-cased description or in a code. Returns
// copies of the matching rows in directory order.
std::vector<HsnEntry> hsn_lookup(std::span<const HsnEntry> directory, std::string_view query);

}  // namespace gateway
