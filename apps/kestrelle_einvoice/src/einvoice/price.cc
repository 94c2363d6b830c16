/*
 * Works out a document's amounts from what it gives. tax_treatment reads the supply type and state
 * codes to choose IGST or CGST plus SGST, and price computes each line and the invoice totals.
 * fill_in then writes those results only into fields the document left out. When summing, price
 * prefers every given amount over its own figure, so the totals follow the document wherever it
 * gives a value. fill_in expects the Pricing that price made for the same document, and pairs
 * lines by index.
 */
#include "einvoice/price.h"

#include "einvoice/decimal.h"
#include "einvoice/gstin.h"

namespace einvoice {
namespace {

// The document's value when given, else the computed one; every later sum goes through this, so
// given amounts override computed ones.
std::int64_t used(const Number& given, std::int64_t computed) {
  return given.given ? given.value : computed;
}

// Never overwrites a given field, so the document's own values survive and a second fill changes
// nothing.
void fill(Number& field, std::int64_t value) {
  if (field.given) return;
  field.value = value;
  field.given = true;
}

}  // namespace

TaxTreatment tax_treatment(const Document& doc) {
  TaxTreatment treatment;
  const std::string& supply = doc.transaction.supply_type.value;
  const bool sez = supply == "SEZWP" || supply == "SEZWOP";
  const bool export_supply = supply == "EXPWP" || supply == "EXPWOP";
  treatment.without_payment = supply == "SEZWOP" || supply == "EXPWOP";
  // Two unreadable state codes both give -1 and compare equal, which chooses CGST and SGST; known
  // is then false unless SEZ, export or the intra-state flag forces IGST.
  treatment.igst =
      sez || export_supply || doc.transaction.igst_on_intra.value == "Y" ||
      state_number(doc.seller.state_code.value) != state_number(doc.buyer.place_of_supply.value);
  treatment.item_value_may_exclude_tax =
      supply == "EXPWP" || doc.transaction.reverse_charge.value == "Y";
  treatment.taxes_unchecked = doc.document.type.value == "CRN" || doc.document.type.value == "DBN";
  treatment.known = doc.transaction.supply_type.given &&
                    (sez || export_supply || doc.transaction.igst_on_intra.value == "Y" ||
                     (state_number(doc.seller.state_code.value) >= 0 &&
                      state_number(doc.buyer.place_of_supply.value) >= 0));
  return treatment;
}

Pricing price(const Document& doc) {
  Pricing pricing;
  pricing.treatment = tax_treatment(doc);
  const TaxTreatment& treatment = pricing.treatment;
  pricing.items.reserve(doc.items.size());
  for (const Item& item : doc.items) {
    ItemPrice line;
    // Quantity takes precedence for the computed total, but a given total_amount still wins when
    // used picks the figure below.
    if (item.quantity.given) {
      line.total_known = true;
      line.total_amount = line_amount(item.quantity.value, item.unit_price.value);
    } else if (item.total_amount.given) {
      line.total_known = true;
      line.total_amount = item.total_amount.value;
    }
    line.taxes_known = treatment.known && item.gst_rate.given;
    const std::int64_t total = used(item.total_amount, line.total_amount);
    line.assessable = subtract_amounts(total, item.discount.value);
    const std::int64_t assessable = used(item.assessable_amount, line.assessable);
    const std::int64_t rate = item.gst_rate.value;
    // SEZ and export supplies always take this branch, and those without payment carry zero IGST.
    if (treatment.igst) {
      line.igst = treatment.without_payment ? 0 : tax_amount(assessable, rate);
    } else {
      line.cgst = tax_amount(assessable, rate, 2);
      line.sgst = line.cgst;
      // CGST and SGST are equal: where the line gives one of them (within
      // the tolerance, if not to the paisa), the other is that one.
      if (item.cgst_amount.given && !item.sgst_amount.given) {
        line.sgst = item.cgst_amount.value;
      } else if (item.sgst_amount.given && !item.cgst_amount.given) {
        line.cgst = item.sgst_amount.value;
      }
    }
    line.cess = tax_amount(assessable, item.cess_rate.value);
    line.state_cess = tax_amount(assessable, item.state_cess_rate.value);
    const std::int64_t igst = used(item.igst_amount, line.igst);
    const std::int64_t cgst = used(item.cgst_amount, line.cgst);
    const std::int64_t sgst = used(item.sgst_amount, line.sgst);
    // Non-ad-valorem cess is added as given, since no rate derives it.
    const std::int64_t cess =
        add_amounts(used(item.cess_amount, line.cess), item.cess_non_advol_amount.value);
    const std::int64_t state_cess = add_amounts(used(item.state_cess_amount, line.state_cess),
                                                item.state_cess_non_advol_amount.value);
    const std::int64_t taxes =
        add_amounts(add_amounts(add_amounts(igst, cgst), add_amounts(sgst, cess)), state_cess);
    // Other charges are added after the assessable amount and before tax.
    line.item_value_without_tax = add_amounts(assessable, item.other_charges.value);
    line.item_value = add_amounts(line.item_value_without_tax, taxes);

    // ANDed line by line, so a single line with neither a computable total nor a given assessable
    // amount makes the invoice totals unknown.
    pricing.totals_known =
        pricing.totals_known && (line.total_known || item.assessable_amount.given);
    // Taxes count as given only when all three of IGST, CGST and SGST are given; cess is not
    // required.
    const bool taxes_given =
        item.igst_amount.given && item.cgst_amount.given && item.sgst_amount.given;
    pricing.taxes_known = pricing.taxes_known && (line.taxes_known || taxes_given);
    pricing.assessable = add_amounts(pricing.assessable, assessable);
    pricing.igst = add_amounts(pricing.igst, igst);
    pricing.cgst = add_amounts(pricing.cgst, cgst);
    pricing.sgst = add_amounts(pricing.sgst, sgst);
    pricing.cess = add_amounts(pricing.cess, cess);
    pricing.state_cess = add_amounts(pricing.state_cess, state_cess);
    // The line's given total value wins over the computed one.
    pricing.item_values =
        add_amounts(pricing.item_values, used(item.total_item_value, line.item_value));
    pricing.items.push_back(line);
  }
  // The portal's rule: the invoice total is the lines' total values, plus
  // the invoice's other charges, less its discount, plus the rounding.
  pricing.total_invoice =
      add_amounts(subtract_amounts(add_amounts(pricing.item_values, doc.values.other_charges.value),
                                   doc.values.discount.value),
                  doc.values.round_off.value);
  // Example: line values 100000, other charges 5000, discount 2000 and round-off 30 give an
  // invoice total of 103030.
  return pricing;
}

void fill_in(Document& doc, const Pricing& pricing) {
  // Overwritten even when the document gives a version.
  doc.version.value = "1.1";
  doc.version.given = true;
  // Stops at the shorter of the two lists, so only lines present in both are filled.
  for (std::size_t i = 0; i < doc.items.size() && i < pricing.items.size(); ++i) {
    Item& item = doc.items[i];
    const ItemPrice& line = pricing.items[i];
    // An unknown total is left absent rather than filled.
    if (line.total_known) fill(item.total_amount, line.total_amount);
    fill(item.assessable_amount, line.assessable);
    // All three taxes are filled when absent, so the branch price did not take fills in the
    // default value of ItemPrice.
    fill(item.igst_amount, line.igst);
    fill(item.cgst_amount, line.cgst);
    fill(item.sgst_amount, line.sgst);
    // Cess amounts are filled only where a cess rate is given.
    if (item.cess_rate.given) fill(item.cess_amount, line.cess);
    if (item.state_cess_rate.given) fill(item.state_cess_amount, line.state_cess);
    fill(item.total_item_value, line.item_value);
  }
  ValueDetails& values = doc.values;
  // Marked given even when it was absent, so the document always gains a value block.
  values.given = true;
  fill(values.assessable, pricing.assessable);
  fill(values.cgst, pricing.cgst);
  fill(values.sgst, pricing.sgst);
  fill(values.igst, pricing.igst);
  fill(values.cess, pricing.cess);
  fill(values.state_cess, pricing.state_cess);
  fill(values.total_invoice, pricing.total_invoice);
}

}  // namespace einvoice
