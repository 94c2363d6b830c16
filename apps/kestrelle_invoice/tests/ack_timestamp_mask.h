#pragma once

#include <regex>
#include <string>

namespace test_support {

// The acknowledgement time of `einvoice` comes from the clock: the line is
// checked for its form and replaced by " Ack Timestamp     : <now>", so that
// the rest of the report can be matched byte for byte. A report without a
// well-formed line comes back unchanged and fails the comparison.
inline std::string without_timestamp(const std::string& report) {
  static const std::regex kLine(
      R"( Ack Timestamp     : \d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00\n)");
  std::smatch match;
  if (!std::regex_search(report, match, kLine)) return report;
  std::string masked = match.prefix().str();
  masked.append(" Ack Timestamp     : <now>\n").append(match.suffix().str());
  return masked;
}

}  // namespace test_support
