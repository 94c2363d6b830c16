#pragma once

// The compile report as the program prints it, shared by the in-process and
// whole-program tests.

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// The whole report for `invoice_no`, with the totals as printed ("INR …") and
// the size of the rendered document.
inline std::string compile_report(std::string_view invoice_no, std::string_view subtotal,
                                  std::string_view grand_total, std::size_t pdf_size) {
  std::string report = "\n📄 Compiling Sub-Millisecond Tax Invoice ";
  report.append(invoice_no).append("...\n Invoice No         : ").append(invoice_no);
  report.append("\n Taxable Subtotal   : ").append(subtotal);
  report.append("\n Grand Total (with Tax): ").append(grand_total);
  report.append("\n Native PDF Bytes   : ").append(std::to_string(pdf_size));
  report.append(" bytes generated in <1ms\n PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)\n");
  return report;
}

}  // namespace test_support
