#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tax_invoice/fonts.h"
#include "tax_invoice/tax_invoice.h"

namespace tax_invoice {

struct RenderedTaxInvoice {
  std::vector<std::uint8_t> pdf;
  int pages = 0;
  // What the printed copy could not show as given: characters no font has
  // (left out, never drawn as boxes) and a signed QR text too long to encode.
  std::vector<std::string> findings;
};

// The tax invoice as an A4 PDF: supplier and recipient (and the ship-to and
// dispatch addresses), the document's number, date, place of supply and
// reverse charge, a note's original invoice, an export's endorsement and
// destination, one row per line with its tax and other charges, the HSN/SAC
// summary, every part of the total and the total in words, the payment
// details, the authorised signatory and, once the portal has answered, the
// IRN, the acknowledgement and the signed QR code. Lines and the summary run
// onto as many pages as they need; each copy the invoice asks for follows
// the one before, marked and numbered on its own.
RenderedTaxInvoice render_tax_invoice(const TaxInvoice& invoice, const Fonts& fonts);

}  // namespace tax_invoice
