#include "einvoice_rows/from_document.h"

#include <string>

#include "einvoice/gstin.h"

namespace einvoice_rows {

using tax_invoice::PortalAnswer;
using tax_invoice::TaxDocumentType;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;
using tax_invoice::TaxParty;

namespace {

std::string text(const einvoice::Text& member) { return member.given ? member.value : ""; }

// Unit prices come in thousandths of a rupee; the invoice prints paise,
// halves away from zero as amounts are rounded everywhere.
std::int64_t milli_to_paise(std::int64_t milli) {
  return milli >= 0 ? (milli / 10 + (milli % 10 >= 5 ? 1 : 0))
                    : (milli / 10 - (milli % 10 <= -5 ? 1 : 0));
}

TaxParty party(const einvoice::Party& source) {
  TaxParty out;
  out.name = text(source.legal_name);
  if (out.name.empty()) out.name = text(source.name);
  if (source.address1.given) out.address_lines.push_back(source.address1.value);
  if (source.address2.given) out.address_lines.push_back(source.address2.value);
  out.location = text(source.location);
  if (source.pin.given) out.pin = std::to_string(source.pin.value);
  out.gstin = text(source.gstin);
  if (source.state_code.given) {
    out.state_code = einvoice::normal_state_code(source.state_code.value);
    if (const einvoice::State* state = einvoice::find_state(source.state_code.value)) {
      out.state_name = std::string(state->name);
    }
  }
  return out;
}

}  // namespace

TaxInvoice tax_invoice_from_document(const einvoice::Document& doc) {
  TaxInvoice invoice;
  invoice.seller = party(doc.seller);
  invoice.buyer = party(doc.buyer);
  const std::string type = text(doc.document.type);
  invoice.type = type == "CRN"   ? TaxDocumentType::kCreditNote
                 : type == "DBN" ? TaxDocumentType::kDebitNote
                                 : TaxDocumentType::kInvoice;
  invoice.number = text(doc.document.number);
  invoice.date = text(doc.document.date);
  if (doc.buyer.place_of_supply.given) {
    invoice.place_of_supply_code = einvoice::normal_state_code(doc.buyer.place_of_supply.value);
    if (const einvoice::State* state = einvoice::find_state(doc.buyer.place_of_supply.value)) {
      invoice.place_of_supply_name = std::string(state->name);
    }
  }
  invoice.reverse_charge = text(doc.transaction.reverse_charge) == "Y";

  for (const einvoice::Item& item : doc.items) {
    TaxInvoiceLine line;
    line.number = text(item.serial_no);
    line.description = text(item.description);
    line.hsn = text(item.hsn);
    line.quantity_thousandths = item.quantity.value;
    line.unit = text(item.unit);
    line.unit_price_paise = milli_to_paise(item.unit_price.value);
    line.discount_paise = item.discount.value;
    line.taxable_value_paise = item.assessable_amount.value;
    line.gst_rate_thousandths = item.gst_rate.value;
    line.cgst_paise = item.cgst_amount.value;
    line.sgst_paise = item.sgst_amount.value;
    line.igst_paise = item.igst_amount.value;
    // Central and state cess, by rate and by quantity, in one column.
    line.cess_paise = item.cess_amount.value + item.cess_non_advol_amount.value +
                      item.state_cess_amount.value + item.state_cess_non_advol_amount.value;
    invoice.lines.push_back(std::move(line));
  }

  const einvoice::ValueDetails& values = doc.values;
  invoice.totals = {.taxable_value_paise = values.assessable.value,
                    .cgst_paise = values.cgst.value,
                    .sgst_paise = values.sgst.value,
                    .igst_paise = values.igst.value,
                    .cess_paise = values.cess.value + values.state_cess.value,
                    .other_charges_paise = values.other_charges.value,
                    .discount_paise = values.discount.value,
                    .round_off_paise = values.round_off.value,
                    .total_paise = values.total_invoice.value};

  if (doc.irn.given && doc.signed_qr_code.given) {
    invoice.portal =
        PortalAnswer{.irn = doc.irn.value,
                     .ack_no = doc.ack_no.given ? std::to_string(doc.ack_no.value) : std::string(),
                     .ack_date = text(doc.ack_date),
                     .signed_qr_code = doc.signed_qr_code.value};
  }
  return invoice;
}

}  // namespace einvoice_rows
