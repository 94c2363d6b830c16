#include "lib/aging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

namespace {

Receivable open_invoice(std::string_view invoice_no, double outstanding) {
  return {.invoice_no = std::string(invoice_no),
          .buyer_gstin = "27BBBBB1111B1Z2",
          .invoice_date = "2026-09-01",
          .amount = outstanding,
          .outstanding = outstanding};
}

AdjustmentNote note(std::string_view invoice_no, NoteKind kind, double taxable, double gst) {
  return {.note_no = kind == NoteKind::Debit ? "DN-01" : "CN-01",
          .invoice_no = std::string(invoice_no),
          .buyer_gstin = "27BBBBB1111B1Z2",
          .note_date = "2026-11-01",
          .reason = "Rate difference",
          .taxable_amount = taxable,
          .gst_amount = gst,
          .kind = kind};
}

const Receivable* find_invoice(const AgingReport& report, std::string_view invoice_no) {
  auto it = std::find_if(report.reconciled.begin(), report.reconciled.end(),
                         [&](const Receivable& r) { return r.invoice_no == invoice_no; });
  return it == report.reconciled.end() ? nullptr : &*it;
}

struct Buckets {
  double b0_30 = 0.0;
  double b31_60 = 0.0;
  double b61_90 = 0.0;
  double over_90 = 0.0;
  double total = 0.0;
};

void expect_buckets(const Buckets& expected, const AgingReport& report) {
  EXPECT_EQ(expected.b0_30, report.bucket_0_30);
  EXPECT_EQ(expected.b31_60, report.bucket_31_60);
  EXPECT_EQ(expected.b61_90, report.bucket_61_90);
  EXPECT_EQ(expected.over_90, report.bucket_over_90);
  EXPECT_EQ(expected.total, report.total_outstanding);
}

TEST(ComputeAging, BucketBoundaries) {
  struct Case {
    Buckets expected;
    std::int64_t days;
  };
  const Case cases[] = {
      {{100, 0, 0, 0, 100}, 30},
      {{0, 100, 0, 0, 100}, 31},
      {{0, 100, 0, 0, 100}, 60},
      {{0, 0, 100, 0, 100}, 61},
      {{0, 0, 100, 0, 100}, 90},
      {{0, 0, 0, 100, 100}, 91},
      {{100, 0, 0, 0, 100}, 0},
      {{100, 0, 0, 0, 100}, -5},
      {{100, 0, 0, 0, 100}, std::numeric_limits<std::int64_t>::min()},
      {{0, 0, 0, 100, 100}, std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    const std::vector<Receivable> receivables = {open_invoice("INV-1", 100)};
    const std::vector<InvoiceAge> ages = {{"INV-1", c.days}};
    expect_buckets(c.expected, compute_aging(receivables, {}, ages));
  }
}

TEST(ComputeAging, SampleLedger) {
  const std::vector<Receivable> receivables = {open_invoice("INV-1001", 100000),
                                               open_invoice("INV-1002", 50000)};
  const std::vector<AdjustmentNote> notes = {note("INV-1001", NoteKind::Debit, 10000, 1800)};
  const std::vector<InvoiceAge> ages = {{"INV-1001", 65}, {"INV-1002", 25}};
  const AgingReport report = compute_aging(receivables, notes, ages);

  ASSERT_EQ(2u, report.reconciled.size());
  EXPECT_EQ(11800.0, report.total_adjustment);
  expect_buckets({50000, 0, 111800, 0, 161800}, report);
  const Receivable* debited = find_invoice(report, "INV-1001");
  ASSERT_NE(nullptr, debited);
  EXPECT_EQ(111800.0, debited->outstanding);
  EXPECT_EQ(11800.0, debited->debit_adjustments);
  EXPECT_EQ(0.0, debited->credit_adjustments);
  EXPECT_EQ(100000.0, debited->amount);
  const Receivable* untouched = find_invoice(report, "INV-1002");
  ASSERT_NE(nullptr, untouched);
  EXPECT_EQ(50000.0, untouched->outstanding);
  EXPECT_EQ(0.0, untouched->debit_adjustments);
}

TEST(ComputeAging, InvoicesWithoutAnAgeAreCurrent) {
  const std::vector<Receivable> receivables = {open_invoice("INV-1", 100),
                                               open_invoice("INV-2", 250)};
  expect_buckets({350, 0, 0, 0, 350}, compute_aging(receivables, {}, {}));

  // An age for another invoice, or under another spelling, does not count.
  const std::vector<InvoiceAge> ages = {{"INV-2", 45}, {"inv-1", 95}, {"INV-3", 95}};
  expect_buckets({100, 250, 0, 0, 350}, compute_aging(receivables, {}, ages));
}

TEST(ComputeAging, NotesAdjustOnlyTheirInvoice) {
  const std::vector<Receivable> receivables = {open_invoice("INV-1", 10000),
                                               open_invoice("INV-2", 500)};
  const std::vector<InvoiceAge> ages = {{"INV-1", 40}};

  // A note for no known invoice is ignored, also when only the case differs.
  const std::vector<AdjustmentNote> stray = {note("INV-9", NoteKind::Debit, 100, 18),
                                             note("inv-1", NoteKind::Credit, 100, 18),
                                             note("INV-1 ", NoteKind::Credit, 100, 18)};
  AgingReport report = compute_aging(receivables, stray, ages);
  EXPECT_EQ(0.0, report.total_adjustment);
  expect_buckets({500, 10000, 0, 0, 10500}, report);

  // Credit beyond the invoice leaves it owing less than nothing; it adds
  // nothing to its bucket and does not offset the other invoice.
  const std::vector<AdjustmentNote> over_credit = {note("INV-1", NoteKind::Credit, 10000, 1800)};
  report = compute_aging(receivables, over_credit, ages);
  EXPECT_EQ(-11800.0, report.total_adjustment);
  expect_buckets({500, 0, 0, 0, 500}, report);
  const Receivable* credited = find_invoice(report, "INV-1");
  ASSERT_NE(nullptr, credited);
  EXPECT_EQ(-1800.0, credited->outstanding);
  EXPECT_EQ(11800.0, credited->credit_adjustments);
  EXPECT_EQ(0.0, credited->debit_adjustments);

  // Several notes on one invoice accumulate, in both directions.
  const std::vector<AdjustmentNote> mixed = {note("INV-1", NoteKind::Debit, 1000, 180),
                                             note("INV-1", NoteKind::Credit, 500, 90),
                                             note("INV-1", NoteKind::Debit, 0.25, 0.5)};
  report = compute_aging(receivables, mixed, ages);
  EXPECT_EQ(590.75, report.total_adjustment);
  const Receivable* adjusted = find_invoice(report, "INV-1");
  ASSERT_NE(nullptr, adjusted);
  EXPECT_EQ(10590.75, adjusted->outstanding);
  EXPECT_EQ(1180.75, adjusted->debit_adjustments);
  EXPECT_EQ(590.0, adjusted->credit_adjustments);
  expect_buckets({500, 10590.75, 0, 0, 11090.75}, report);
}

TEST(ComputeAging, NothingOwedCountsAsZero) {
  const std::vector<Receivable> receivables = {
      open_invoice("INV-NAN", std::numeric_limits<double>::quiet_NaN()),
      open_invoice("INV-NEG", -300), open_invoice("INV-ZERO", 0), open_invoice("INV-OK", 75)};
  const std::vector<InvoiceAge> ages = {{"INV-NAN", 95}, {"INV-NEG", 95}, {"INV-ZERO", 95}};
  const AgingReport report = compute_aging(receivables, {}, ages);
  EXPECT_EQ(4u, report.reconciled.size());
  expect_buckets({75, 0, 0, 0, 75}, report);
}

TEST(ComputeAging, LaterDuplicatesReplaceEarlierOnes) {
  Receivable reissued = open_invoice("INV-1", 700);
  reissued.buyer_gstin = "29CCCCC2222C1Z3";
  reissued.debit_adjustments = 5;
  const std::vector<Receivable> receivables = {open_invoice("INV-1", 100),
                                               open_invoice("INV-2", 40), reissued};
  // The note lands on the record that replaced the first one.
  const std::vector<AdjustmentNote> notes = {note("INV-1", NoteKind::Debit, 10, 0)};
  const std::vector<InvoiceAge> ages = {{"INV-1", 95}, {"INV-2", 10}, {"INV-1", 35}};
  const AgingReport report = compute_aging(receivables, notes, ages);

  ASSERT_EQ(2u, report.reconciled.size());
  const Receivable* kept = find_invoice(report, "INV-1");
  ASSERT_NE(nullptr, kept);
  EXPECT_EQ("29CCCCC2222C1Z3", kept->buyer_gstin);
  EXPECT_EQ(700.0, kept->amount);
  EXPECT_EQ(710.0, kept->outstanding);
  EXPECT_EQ(15.0, kept->debit_adjustments);
  // The later age, 35 days, decides.
  expect_buckets({40, 710, 0, 0, 750}, report);
}

// Invoice numbers are found through an open-addressed table whose probe runs
// past its last slot back to the first. Three numbers whose hashes all end
// in six one bits land on the last slot of any table of up to 64 slots (three
// invoices take 8), so the second and third are stored only by that
// wrap-around, and their notes and ages are found only by it.
TEST(ComputeAging, NumbersThatCollideAtTheEndOfTheIndexAreStillFound) {
  std::vector<std::string> numbers;
  for (int i = 0; numbers.size() < 3; ++i) {
    std::string number = "INV-" + std::to_string(i);
    if ((std::hash<std::string_view>{}(number)&63) == 63) numbers.push_back(std::move(number));
  }
  const std::vector<Receivable> receivables = {
      open_invoice(numbers[0], 100), open_invoice(numbers[1], 200), open_invoice(numbers[2], 400)};
  const std::vector<AdjustmentNote> notes = {note(numbers[1], NoteKind::Debit, 10, 0),
                                             note(numbers[2], NoteKind::Credit, 40, 0)};
  const std::vector<InvoiceAge> ages = {{.invoice_no = numbers[0], .days_outstanding = 45},
                                        {.invoice_no = numbers[1], .days_outstanding = 75},
                                        {.invoice_no = numbers[2], .days_outstanding = 120}};
  const AgingReport report = compute_aging(receivables, notes, ages);
  ASSERT_EQ(3u, report.reconciled.size());
  EXPECT_EQ(210, find_invoice(report, numbers[1])->outstanding);
  EXPECT_EQ(360, find_invoice(report, numbers[2])->outstanding);
  expect_buckets({0, 100, 210, 360, 670}, report);
}

TEST(ComputeAging, EmptyLists) {
  const std::vector<AdjustmentNote> notes = {note("INV-1", NoteKind::Credit, 100, 18)};
  const std::vector<InvoiceAge> ages = {{"INV-1", 95}};
  for (const AgingReport& report : {compute_aging({}, {}, {}), compute_aging({}, notes, ages)}) {
    EXPECT_TRUE(report.reconciled.empty());
    EXPECT_EQ(0.0, report.total_adjustment);
    expect_buckets({}, report);
  }
}

TEST(ComputeAging, LeavesTheCallersListsAlone) {
  const std::vector<Receivable> receivables = {open_invoice("INV-1", 100),
                                               open_invoice("INV-1", 200)};
  const std::vector<AdjustmentNote> notes = {note("INV-1", NoteKind::Credit, 50, 9)};
  const std::vector<InvoiceAge> ages = {{"INV-1", 70}, {"INV-1", 20}};
  const std::vector<Receivable> receivables_before = receivables;
  const std::vector<AdjustmentNote> notes_before = notes;
  const std::vector<InvoiceAge> ages_before = ages;

  const AgingReport report = compute_aging(receivables, notes, ages);
  EXPECT_EQ(141.0, report.total_outstanding);

  auto same_receivable = [](const Receivable& a, const Receivable& b) {
    return a.invoice_no == b.invoice_no && a.buyer_gstin == b.buyer_gstin &&
           a.invoice_date == b.invoice_date && a.amount == b.amount &&
           a.outstanding == b.outstanding && a.debit_adjustments == b.debit_adjustments &&
           a.credit_adjustments == b.credit_adjustments;
  };
  auto same_note = [](const AdjustmentNote& a, const AdjustmentNote& b) {
    return a.note_no == b.note_no && a.invoice_no == b.invoice_no &&
           a.taxable_amount == b.taxable_amount && a.gst_amount == b.gst_amount && a.kind == b.kind;
  };
  auto same_age = [](const InvoiceAge& a, const InvoiceAge& b) {
    return a.invoice_no == b.invoice_no && a.days_outstanding == b.days_outstanding;
  };
  EXPECT_TRUE(std::equal(receivables.begin(), receivables.end(), receivables_before.begin(),
                         receivables_before.end(), same_receivable));
  EXPECT_TRUE(
      std::equal(notes.begin(), notes.end(), notes_before.begin(), notes_before.end(), same_note));
  EXPECT_TRUE(
      std::equal(ages.begin(), ages.end(), ages_before.begin(), ages_before.end(), same_age));

  // A second run over the same lists gives the same figures.
  const AgingReport again = compute_aging(receivables, notes, ages);
  EXPECT_EQ(report.total_outstanding, again.total_outstanding);
  EXPECT_EQ(report.total_adjustment, again.total_adjustment);
}

}  // namespace

}  // namespace gateway
