#include "lib/aging.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace gateway {

namespace {

// A hash map from invoice number to the position of that invoice in
// `reconciled`. Open addressing in one flat array: a lookup touches one slot
// (with the key's hash kept beside it) and the key's text only on a hash
// match, and building it allocates once. A ledger of a million invoices
// otherwise spends most of its time chasing list nodes through memory.
class InvoiceIndex {
 public:
  // Room for `count` distinct numbers at a load of at most one half.
  explicit InvoiceIndex(std::size_t count)
      : slots_(std::bit_ceil(count * 2 + 2)), mask_(slots_.size() - 1) {}

  // The position stored for `key`, inserting `position` first if `key` is
  // new; the flag tells which.
  std::pair<std::size_t, bool> try_emplace(std::string_view key, std::size_t position) {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.position == kEmpty) {
        slot = {hash, key, position};
        return {position, true};
      }
      if (slot.hash == hash && slot.key == key) return {slot.position, false};
    }
  }

  std::optional<std::size_t> find(std::string_view key) const {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.position == kEmpty) return std::nullopt;
      if (slot.hash == hash && slot.key == key) return slot.position;
    }
  }

 private:
  static constexpr std::size_t kEmpty = SIZE_MAX;
  struct Slot {
    std::size_t hash = 0;
    std::string_view key;  // views the caller's list, which outlives the index
    std::size_t position = kEmpty;
  };
  std::vector<Slot> slots_;
  std::size_t mask_;
};

}  // namespace

AgingReport compute_aging(std::span<const Receivable> receivables,
                          std::span<const AdjustmentNote> notes, std::span<const InvoiceAge> ages) {
  AgingReport report;

  // The index holds views of invoice numbers in the caller's lists, so no
  // number is copied twice.
  InvoiceIndex by_invoice(receivables.size());
  report.reconciled.reserve(receivables.size());
  for (const Receivable& receivable : receivables) {
    auto [at, inserted] = by_invoice.try_emplace(receivable.invoice_no, report.reconciled.size());
    if (inserted) {
      report.reconciled.push_back(receivable);
    } else {
      // A re-issued record supersedes the earlier one as a whole.
      report.reconciled[at] = receivable;
    }
  }

  for (const AdjustmentNote& note : notes) {
    const std::optional<std::size_t> found = by_invoice.find(note.invoice_no);
    if (!found) continue;
    Receivable& invoice = report.reconciled[*found];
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

  // Ages are looked up through the same index: each age costs one lookup
  // and lands beside its invoice, and a later age for a number replaces an
  // earlier one. Ages of invoices that are not open are of no use.
  std::vector<std::optional<std::int64_t>> age_of(report.reconciled.size());
  for (const InvoiceAge& age : ages) {
    if (const std::optional<std::size_t> found = by_invoice.find(age.invoice_no)) {
      age_of[*found] = age.days_outstanding;
    }
  }

  for (std::size_t i = 0; i < report.reconciled.size(); ++i) {
    // An over-credited invoice owes nothing; its credit balance is the
    // buyer's and does not offset what other invoices owe. The comparison
    // also turns NaN into nothing owed.
    const double outstanding = report.reconciled[i].outstanding;
    const double owed = outstanding > 0.0 ? outstanding : 0.0;
    report.total_outstanding += owed;
    // An invoice without an age is taken as current.
    const std::int64_t days = age_of[i].value_or(0);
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

}  // namespace gateway
