#include "frontend/operation.h"
#include "lib/aging.h"
#include "lib/samples.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/reports.h"

namespace gateway_rows {

using frontend::OpContext;
using frontend::OpResult;
using frontend::OpValues;

using gateway::age_sample_ledger;
using gateway::AgingReport;

using base::TextOut;

void write_aging_header(TextOut& out) {
  out << "\n⏳ Calculating 30-60-90 Day Aging & Debit Note Matching...\n";
}

void write_aging_report(const AgingReport& report, TextOut& out) {
  out << " Reconciled Invoices: " << report.reconciled.size()
      << " | Total Adjustment: " << format_inr(report.total_adjustment) << '\n'
      << " Bucket 0-30 Days   : " << format_inr(report.bucket_0_30) << '\n'
      << " Bucket 31-60 Days  : " << format_inr(report.bucket_31_60) << '\n'
      << " Bucket 61-90 Days  : " << format_inr(report.bucket_61_90) << '\n'
      << " Bucket >90 Days    : " << format_inr(report.bucket_over_90) << '\n'
      << " Total Outstanding  : " << format_inr(report.total_outstanding) << '\n';
}

void run_aging_command(TextOut& out) {
  write_aging_header(out);
  write_aging_report(age_sample_ledger(), out);
}

OpResult run_aging(OpContext&, const OpValues&, TextOut& report) {
  run_aging_command(report);
  return {};
}

}  // namespace gateway_rows
