#pragma once

#include <string>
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

inline bool has_error(const std::vector<Finding>& findings) {
  for (const Finding& finding : findings) {
    if (finding.severity == Severity::error) return true;
  }
  return false;
}

}  // namespace einvoice
