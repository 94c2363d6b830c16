#pragma once

// The e-invoice report as the program prints it, with the acknowledgement
// time masked (ack_timestamp_mask.h), shared by the in-process and
// whole-program tests.

#include <string>
#include <string_view>

// The whole report for `invoice_no`, its timestamp line masked.
inline std::string einvoice_report(std::string_view invoice_no, std::string_view ack_no,
                                   std::string_view irn, std::string_view qr_shown) {
  std::string report = "\n🏛️ Generating Government-Compliant E-Invoice Ack for ";
  report.append(invoice_no).append("...\n Ack Number        : ").append(ack_no);
  report.append("\n Ack Timestamp     : <now>\n 64-char Hex IRN   : ").append(irn);
  report.append("\n Offline Signed QR : ").append(qr_shown);
  report.append("... [TRUNCATED]\n Portal Status     : 100% VALID & NIC COMPLIANT ✅\n");
  return report;
}

// The default invoice number's acknowledgement, which no total changes.
inline constexpr std::string_view kDefaultIrn =
    "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3";
inline constexpr std::string_view kDefaultQrShown = "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|";
