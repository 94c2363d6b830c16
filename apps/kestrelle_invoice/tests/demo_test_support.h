#pragma once

// The demonstration's report as a fresh run prints it, shared by the
// in-process and whole-program tests.

#include <string>
#include <string_view>

#include "text_test_support.h"

namespace test_support {

inline const std::string kDemoRule(80, '=');

// The opening banner and step 1 up to its gateway line, before its check.
inline std::string demo_opening() {
  return join_lines({
      "",
      kDemoRule,
      " 📄 VELDMORAN KESTRELLE INVOICE — 10-IN-1 HUMAN VERIFICATION DEMONSTRATION",
      kDemoRule,
      "",
      "[1/5] Testing Invoicing Gateway Status & Telemetry...",
      " -> Gateway: GW-DELHI-HQ | Air-Gap Mode: true",
  });
}

// The script up to and including step 4's routing line.
inline std::string demo_script_through_routing(std::string_view routing_line) {
  return demo_opening() +
         join_lines({
             " -> Gateway status verified ✅",
             "",
             "[2/5] Testing Sub-Millisecond Native PDF Invoice Compiler...",
             " -> Invoice Built: DEMO-INV-001 | Total: INR 295000.00",
             " -> Native PDF: 1518 bytes compiled in <1ms",
             " -> PDF compilation passed ✅",
             "",
             "[3/5] Testing Offline Government NIC E-Invoice IRN & QR Generator...",
             // sha256("07AAAAA0000A1Z5:2026-2027:INV:DEMO-INV-001") starts so.
             " -> Ack No: 112233695578 | IRN: 02dd199167fd1239...",
             " -> E-Invoice generation passed ✅",
             "",
             "[4/5] Testing In-Memory HSN Search & Place of Supply Split...",
             " -> HSN Search for 'Computer': Found 1 records",
             routing_line,
         });
}

inline const std::string kDemoRoutedInterstate =
    " -> POS Route: 07 (Delhi) to 27 (Mumbai) => Interstate: true | IGST: INR 18000.00";

// Every step passing, and the closing banner.
inline std::string demo_full_script() {
  return demo_script_through_routing(kDemoRoutedInterstate) +
         join_lines({
             " -> Tax routing passed ✅",
             "",
             "[5/5] Testing Section 194Q TDS & Statutory Deduction Calculator...",
             " -> TDS 194Q Applicable: true | TDS Amount: INR 1000.00",
             " -> Statutory calculation passed ✅",
             "",
             kDemoRule,
             " 🎉 ALL 10 KESTRELLE INVOICING SUB-ENGINES VERIFIED & OPERATIONAL (100% PASS)",
             kDemoRule,
             "",
         });
}

}  // namespace test_support
