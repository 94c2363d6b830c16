#pragma once

// Findings as lines the engine's tests compare: "PATH: error [CODE]: MESSAGE".

#include <string>
#include <vector>

#include "einvoice/finding.h"

// In the engine's namespace, beside the describe() of a finding as a record,
// so that the engine's tests find both.
namespace einvoice {

inline std::string describe(const std::vector<einvoice::Finding>& findings) {
  std::string out;
  for (const einvoice::Finding& f : findings) {
    out += f.path + (f.severity == einvoice::Severity::error ? ": error [" : ": warning [") +
           std::to_string(f.code) + "]: " + f.message + "\n";
  }
  return out;
}

}  // namespace einvoice
