#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace einvoice {

// An error is what the portal would reject; a warning is accepted there but
// is something a reviewer should see.
enum class Severity { error, warning };

// One finding about a document: where (a JSON path such as
// "ItemList[2].HsnCd", or "$" for the whole document), how grave, the
// portal's published error code when it publishes one for this rule (0
// otherwise; codes are never invented), and a message that names the value.
struct Finding {
  std::string path;
  Severity severity = Severity::error;
  int code = 0;
  std::string message;
};

// The severities' names in records, in the order of Severity.
inline constexpr std::string_view kSeverityNames[] = {"error", "warning"};

// A finding as a record: path, severity, the code (null where the portal
// publishes none) and the message.
template <typename Visitor>
void describe(Visitor& v, const Finding& finding) {
  v.text("path", finding.path);
  v.choice("severity", kSeverityNames[static_cast<int>(finding.severity)], kSeverityNames);
  v.nullable_integer("code",
                     finding.code != 0 ? std::optional<std::uint64_t>(finding.code) : std::nullopt);
  v.text("message", finding.message);
}

inline bool has_error(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::error) return true;
  }
  return false;
}

}  // namespace einvoice
