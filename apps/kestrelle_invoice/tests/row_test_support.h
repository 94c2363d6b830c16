#pragma once

// What the tests expect of the program's rows is read off the rows
// themselves, so that a new operation changes no test that is not about it.

#include <string>
#include <vector>

#include "main/invoice_program.h"
#include "second_program.h"

namespace test_support {

// The names of kestrelle-invoice's tools, in the order the server lists them.
inline std::vector<std::string> tool_names_of_rows() {
  std::vector<std::string> names;
  for (const frontend::OperationRow& row : gateway_rows::invoice_program().operations) {
    if (!row.tool.empty()) names.emplace_back(row.tool);
  }
  return names;
}

// The names as a JSON array: ["status","compile_invoice",...].
inline std::string tool_names_json() {
  std::string text = "[";
  for (const std::string& name : tool_names_of_rows()) {
    if (text.size() > 1) text += ',';
    text += '"' + name + '"';
  }
  return text + "]";
}

}  // namespace test_support
