#pragma once

// The e-invoice report as the program prints it, with the acknowledgement
// time masked by without_timestamp (ack_timestamp_mask.h). Shared by the
// in-process and whole-program tests.

#include <string>
#include <string_view>

#include "text_test_support.h"

namespace test_support {

// The whole report for `invoice_no`; `qr_shown` is the part of the QR text
// the report shows.
inline std::string einvoice_report(std::string_view invoice_no, std::string_view ack_no,
                                   std::string_view irn, std::string_view qr_shown) {
  const std::string header = "🏛️ Generating Government-Compliant E-Invoice Ack for ";
  return join_lines({
      "",
      header + std::string(invoice_no) + "...",
      " Ack Number        : " + std::string(ack_no),
      " Ack Timestamp     : <now>",
      " 64-char Hex IRN   : " + std::string(irn),
      " Offline Signed QR : " + std::string(qr_shown) + "... [TRUNCATED]",
      " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
  });
}

// The default invoice number's acknowledgement, which no total changes.
inline constexpr std::string_view kDefaultIrn =
    "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3";
inline constexpr std::string_view kDefaultQrShown = "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|";

}  // namespace test_support
