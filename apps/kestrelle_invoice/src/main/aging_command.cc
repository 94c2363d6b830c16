#include <vector>

#include "lib/aging.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/reports.h"

namespace {

// The sample ledger: two invoices to one buyer, a debit note for a rate
// difference on the older one, and their ages.
std::vector<Receivable> sample_receivables() {
  return {
      {.invoice_no = "INV-1001",
       .buyer_gstin = "27BBBBB1111B1Z2",
       .invoice_date = "2026-09-01",
       .amount = 100000.0,
       .outstanding = 100000.0},
      {.invoice_no = "INV-1002",
       .buyer_gstin = "27BBBBB1111B1Z2",
       .invoice_date = "2026-10-10",
       .amount = 50000.0,
       .outstanding = 50000.0},
  };
}

std::vector<AdjustmentNote> sample_notes() {
  return {
      {.note_no = "DN-01",
       .invoice_no = "INV-1001",
       .buyer_gstin = "27BBBBB1111B1Z2",
       .note_date = "2026-11-01",
       .reason = "Rate difference on servers",
       .taxable_amount = 10000.0,
       .gst_amount = 1800.0,
       .kind = NoteKind::Debit},
  };
}

std::vector<InvoiceAge> sample_ages() {
  return {{.invoice_no = "INV-1001", .days_outstanding = 65},
          {.invoice_no = "INV-1002", .days_outstanding = 25}};
}

}  // namespace

void write_aging_header(TextOut& out) {
  out << "\n⏳ Calculating 30-60-90 Day Aging & Debit Note Matching...\n";
}

AgingReport age_sample_ledger() {
  const std::vector<Receivable> receivables = sample_receivables();
  const std::vector<AdjustmentNote> notes = sample_notes();
  const std::vector<InvoiceAge> ages = sample_ages();
  return compute_aging(receivables, notes, ages);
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
