#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gateway {

// One open sales invoice. Money in rupees.
struct Receivable {
  std::string invoice_no;  // the key that notes and ages refer to
  std::string buyer_gstin;
  std::string invoice_date;  // YYYY-MM-DD, carried only
  double amount = 0.0;
  double outstanding = 0.0;  // still owed; a credit note can take it below zero
  double debit_adjustments = 0.0;
  double credit_adjustments = 0.0;
};

enum class NoteKind { Debit, Credit };

// A debit note raises what an invoice owes, a credit note lowers it, by the
// note's taxable amount plus its GST.
struct AdjustmentNote {
  std::string note_no;
  std::string invoice_no;
  std::string buyer_gstin;  // carried only
  std::string note_date;    // YYYY-MM-DD, carried only
  std::string reason;       // carried only
  double taxable_amount = 0.0;
  double gst_amount = 0.0;
  NoteKind kind = NoteKind::Debit;
};

// How long an invoice has been open. Ages are given, not worked out from dates.
struct InvoiceAge {
  std::string invoice_no;
  std::int64_t days_outstanding = 0;
};

// The receivables after their notes, and what they owe by age. Money in
// rupees, not rounded.
struct AgingReport {
  std::vector<Receivable> reconciled;  // one per distinct invoice number, in no set order
  double total_adjustment = 0.0;       // debit notes add, credit notes subtract
  double bucket_0_30 = 0.0;            // also invoices with no age, and ages of 0 or less
  double bucket_31_60 = 0.0;
  double bucket_61_90 = 0.0;
  double bucket_over_90 = 0.0;
  double total_outstanding = 0.0;  // the four buckets together
};

// Applies `notes` to the invoices they name and buckets what each invoice
// still owes by its entry in `ages`. A later receivable or age with the same
// invoice number replaces an earlier one; a note naming no receivable is
// ignored. An invoice owing nothing, less than nothing or NaN adds 0 to its
// bucket. The caller's lists are left as they are.
AgingReport compute_aging(std::span<const Receivable> receivables,
                          std::span<const AdjustmentNote> notes, std::span<const InvoiceAge> ages);

}  // namespace gateway
