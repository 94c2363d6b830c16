#pragma once

#include "einvoice/document.h"
#include "tax_invoice/tax_invoice.h"

namespace einvoice_rows {

// The printed tax invoice of an e-invoice document. The document should be
// priced first (einvoice::fill_in), so that every computed value it left out
// is there to print. Names are the legal names, states are named from the
// state master, and the portal's answer is printed when the document carries
// its IRN and signed QR code.
tax_invoice::TaxInvoice tax_invoice_from_document(const einvoice::Document& doc);

}  // namespace einvoice_rows
