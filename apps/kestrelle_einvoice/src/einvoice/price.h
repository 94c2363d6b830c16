#pragma once

#include <cstdint>
#include <vector>

#include "einvoice/document.h"

namespace einvoice {

// Which taxes a document's lines carry.
struct TaxTreatment {
  // IGST: the seller's state differs from the place of supply, the supply
  // goes to an SEZ or abroad, or IgstOnIntra says so. CGST and SGST otherwise.
  bool igst = false;
  // SEZWOP and EXPWOP go under bond or letter of undertaking: the tax is not
  // paid, so a line's IGST is 0 (the portal does not check a 0 IGST there).
  bool without_payment = false;
  // For EXPWP and reverse charge the portal takes a line's total value with
  // or without its taxes.
  bool item_value_may_exclude_tax = false;
  // The portal does not check the tax amounts of credit and debit notes
  // against their rates.
  bool taxes_unchecked = false;
  // Whether the document says which taxes apply: its supply type, and for a
  // supply that may be within a state, the seller's state and the place of
  // supply. When it does not, the one missing member is the finding, and the
  // checks that need the answer are left out.
  bool known = false;
};

TaxTreatment tax_treatment(const Document& doc);

// The values each line should carry, each computed from the values the line
// gives above it (or, where it gives none, from the computed ones), so that
// one wrong value is named once and not again in everything after it.
struct ItemPrice {
  bool total_known = false;  // false when neither Qty nor TotAmt is given
  // Whether the line's taxes can be computed: the treatment is known and the
  // line gives its rate.
  bool taxes_known = false;
  std::int64_t total_amount = 0, assessable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0,
               state_cess = 0, item_value = 0;
  std::int64_t item_value_without_tax = 0;
};

struct Pricing {
  TaxTreatment treatment;
  std::vector<ItemPrice> items;
  // Sums of the lines' values (as given, or computed where not given).
  std::int64_t assessable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, state_cess = 0,
               item_values = 0;
  std::int64_t total_invoice = 0;
  // Whether every line's amount and taxes could be computed, so that the sums
  // mean something to compare with.
  bool totals_known = true, taxes_known = true;
};

// Money is exact decimal throughout: every amount is in paise, each line's tax
// is rounded to paise with halves away from zero, CGST and SGST are each half
// the rate rounded (so always equal), and totals are sums of rounded lines.
// Sums never wrap: they are held within ±kComputedLimit (decimal.h).
Pricing price(const Document& doc);

// Fills in every computed value the document leaves out, and sets Version to
// "1.1". Values the document gives are kept as they are.
void fill_in(Document& doc, const Pricing& pricing);

}  // namespace einvoice
