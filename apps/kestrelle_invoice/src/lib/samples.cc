#include "lib/samples.h"

#include <utility>

namespace gateway {

using invoice::LineItem;
using invoice::Party;

Party sample_buyer() {
  return Party{
      .name = "Apex Global Logistics Ltd",
      .gstin = "27BBBBB1111B1Z2",
      .address = "Bandra Kurla Complex, Mumbai 400051",
      .state = "Maharashtra",
      .state_code = "27",
  };
}

Expected<CompiledInvoice> compile_sample_invoice(GatewayEngine& engine, std::string_view invoice_no,
                                                 double amount) {
  std::vector<LineItem> items;
  items.push_back(LineItem{
      .description = "Enterprise Kestrelle Server License",
      .hsn = "9983",
      .quantity = 1.0,
      .rate = amount,
      .gst_rate = 18.0,
  });
  return build_invoice(engine, invoice_no, sample_buyer(), std::move(items));
}

SampleLedger sample_ledger() {
  SampleLedger ledger;
  ledger.receivables = {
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
  ledger.notes = {
      {.note_no = "DN-01",
       .invoice_no = "INV-1001",
       .buyer_gstin = "27BBBBB1111B1Z2",
       .note_date = "2026-11-01",
       .reason = "Rate difference on servers",
       .taxable_amount = 10000.0,
       .gst_amount = 1800.0,
       .kind = NoteKind::Debit},
  };
  ledger.ages = {{.invoice_no = "INV-1001", .days_outstanding = 65},
                 {.invoice_no = "INV-1002", .days_outstanding = 25}};
  return ledger;
}

AgingReport age_sample_ledger() {
  const SampleLedger ledger = sample_ledger();
  return compute_aging(ledger.receivables, ledger.notes, ledger.ages);
}

}  // namespace gateway
