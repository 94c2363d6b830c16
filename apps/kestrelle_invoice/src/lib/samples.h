#pragma once

#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "lib/aging.h"
#include "lib/engine_result.h"
#include "lib/gateway_engine.h"
#include "lib/invoicing.h"

namespace gateway {

// The built-in samples the operations run on, for the command line and the
// tools alike.

// The buyer of the compile operation's invoice: a business in Maharashtra.
invoice::Party sample_buyer();

// The invoice `compile` builds: one licence line of `amount` to the sample
// buyer, counted in `engine`.
[[nodiscard]] Expected<CompiledInvoice> compile_sample_invoice(GatewayEngine& engine,
                                                               std::string_view invoice_no,
                                                               double amount);

// The sample ledger: two invoices to one buyer, a debit note for a rate
// difference on the older one, and their ages.
struct SampleLedger {
  std::vector<Receivable> receivables;
  std::vector<AdjustmentNote> notes;
  std::vector<InvoiceAge> ages;
};
SampleLedger sample_ledger();

// The sample ledger, reconciled and aged.
AgingReport age_sample_ledger();

}  // namespace gateway
