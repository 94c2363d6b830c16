#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "einvoice/document.h"
#include "tax_invoice/tax_invoice.h"

namespace einvoice_rows {

// The printed tax invoice of an e-invoice document. The document should be
// priced first (einvoice::fill_in), so that every computed value it left out
// is there to print. Names are the legal names, states are named from the
// state master, and the portal's answer is printed when the document carries
// its IRN and signed QR code.
tax_invoice::TaxInvoice tax_invoice_from_document(const einvoice::Document& doc);

// The copies Rule 48 names, read from the pdf command's `--copies` (and the
// tool's `copies`): "original", "duplicate", "triplicate", "all", or a list
// of them joined by commas, in any order; they print in the Rule's order.
// False, with `error` saying why, for any other text.
bool read_copies(std::string_view given, std::vector<tax_invoice::InvoiceCopy>& copies,
                 std::string& error);

// The suffix of a copy's file name when each copy has a file of its own:
// none for the original, "-duplicate" and "-triplicate".
std::string_view copy_file_suffix(tax_invoice::InvoiceCopy copy);

}  // namespace einvoice_rows
