#include "lib/aging.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

AgingReport compute_aging(std::span<const Receivable> receivables,
                          std::span<const AdjustmentNote> notes, std::span<const InvoiceAge> ages) {
  AgingReport report;

  // The maps hold views of invoice numbers in the caller's lists, which
  // outlive this call, so no number is copied twice; each view leads to the
  // position of that invoice's copy in `reconciled`.
  std::unordered_map<std::string_view, std::size_t> by_invoice;
  by_invoice.reserve(receivables.size());
  report.reconciled.reserve(receivables.size());
  for (const Receivable& receivable : receivables) {
    auto [at, inserted] = by_invoice.try_emplace(receivable.invoice_no, report.reconciled.size());
    if (inserted) {
      report.reconciled.push_back(receivable);
    } else {
      // A re-issued record supersedes the earlier one as a whole.
      report.reconciled[at->second] = receivable;
    }
  }

  for (const AdjustmentNote& note : notes) {
    auto found = by_invoice.find(note.invoice_no);
    if (found == by_invoice.end()) continue;
    Receivable& invoice = report.reconciled[found->second];
    const double amount = note.taxable_amount + note.gst_amount;
    if (note.kind == NoteKind::Debit) {
      invoice.outstanding += amount;
      invoice.debit_adjustments += amount;
      report.total_adjustment += amount;
    } else {
      invoice.credit_adjustments += amount;
      invoice.outstanding -= amount;
      report.total_adjustment -= amount;
    }
  }

  std::unordered_map<std::string_view, std::int64_t> age_of;
  age_of.reserve(ages.size());
  for (const InvoiceAge& age : ages) age_of.insert_or_assign(age.invoice_no, age.days_outstanding);

  for (const Receivable& invoice : report.reconciled) {
    // An over-credited invoice owes nothing; its credit balance is the
    // buyer's and does not offset what other invoices owe. The comparison
    // also turns NaN into nothing owed.
    const double owed = invoice.outstanding > 0.0 ? invoice.outstanding : 0.0;
    report.total_outstanding += owed;
    auto found = age_of.find(invoice.invoice_no);
    // An invoice without an age is taken as current.
    const std::int64_t days = found == age_of.end() ? 0 : found->second;
    if (days <= 30) {
      report.bucket_0_30 += owed;
    } else if (days <= 60) {
      report.bucket_31_60 += owed;
    } else if (days <= 90) {
      report.bucket_61_90 += owed;
    } else {
      report.bucket_over_90 += owed;
    }
  }
  return report;
}
