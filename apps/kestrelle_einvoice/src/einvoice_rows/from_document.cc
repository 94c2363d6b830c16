/*
 * Turns a read and priced e-invoice document into the printed tax invoice model, and reads which
 * copies to print. tax_invoice_from_document copies parties, document facts, addresses, transport,
 * export and portal data, and per-line figures, leaving an optional block empty when it would
 * print nothing. Two members kept as raw JSON, the references and the payment block, are parsed
 * here with simdjson's on-demand parser into flat name and text lists, matched by name without
 * regard to case. Amounts are copied as the integer paise and thousandths the document holds; only
 * the per-line other charges are summed here. read_copies and copy_file_suffix work on their own,
 * choosing and naming the printed copies.
 */
#include "einvoice_rows/from_document.h"

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/text_rules.h"

namespace einvoice_rows {

using tax_invoice::EwayBill;
using tax_invoice::ExportFacts;
using tax_invoice::InvoiceCopy;
using tax_invoice::PaymentFacts;
using tax_invoice::PortalAnswer;
using tax_invoice::PrecedingInvoice;
using tax_invoice::SupplyKind;
using tax_invoice::TaxDocumentType;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;
using tax_invoice::TaxParty;

namespace {

// Empty when the member was not given, so a missing member and an empty one print the same.
std::string text(const einvoice::Text& member) { return member.given ? member.value : ""; }

namespace od = simdjson::ondemand;

// Prefers the legal name and falls back to the trade name when the legal name is absent or empty.
// Address lines keep their order and skip absent ones, so a party with only address2 gets one
// line. The state name is filled only when find_state knows the code; otherwise the normalised
// code is kept with an empty name.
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

// Whether an address block names another place than the party's own.
bool same_place(const TaxParty& a, const TaxParty& b) {
  // Names and GSTINs are not compared, so a block at the party's address under another name counts
  // as the same place.
  return a.address_lines == b.address_lines && a.location == b.location && a.pin == b.pin &&
         a.state_code == b.state_code;
}

// The match is case-sensitive; any other code, including an absent one read as empty text or a
// lower-case one, is domestic.
SupplyKind supply_kind(std::string_view supply_type) {
  if (supply_type == "EXPWP") return SupplyKind::kExportWithTax;
  if (supply_type == "EXPWOP") return SupplyKind::kExportUnderBond;
  if (supply_type == "SEZWP") return SupplyKind::kSezWithTax;
  if (supply_type == "SEZWOP") return SupplyKind::kSezUnderBond;
  if (supply_type == "DEXP") return SupplyKind::kDeemedExport;
  return SupplyKind::kDomestic;
}

// A member of a block kept as the document wrote it: its text, or for a
// number the digits as written, which are read as exact decimals.
struct BlockMember {
  std::string name;
  std::string text;
  // True for a JSON number; text then holds its raw token, such as 10.5, not a converted double.
  bool number = false;
};

// The members of one object, names matched without regard to case as the
// portal reads them; null members are absent. The document has been
// checked, so a block that cannot be read is left unprinted.
std::vector<BlockMember> block_members(od::object object) {
  std::vector<BlockMember> members;
  for (auto field_result : object) {
    od::field field;
    std::string_view key;
    if (std::move(field_result).get(field) || field.unescaped_key().get(key)) return members;
    od::value value = field.value();
    od::json_type type;
    if (value.type().get(type)) return members;
    if (type == od::json_type::string) {
      std::string_view text;
      if (value.get_string().get(text)) return members;
      members.push_back({std::string(key), std::string(text), false});
    } else if (type == od::json_type::number) {
      // raw_json_token can carry the whitespace up to the next token, so it is trimmed before
      // being kept as the number's text.
      members.push_back({std::string(key),
                         std::string(einvoice::trim_trailing_space(value.raw_json_token())), true});
    }
  }
  return members;
}

// Linear and case-insensitive, first match wins, so "Accdet" finds a lookup for "AccDet".
const BlockMember* find_member(const std::vector<BlockMember>& members, std::string_view name) {
  for (const BlockMember& member : members) {
    if (einvoice::equal_ignoring_case(member.name, name)) return &member;
  }
  return nullptr;
}

// An absent member and an empty string both give empty text; a number gives its digits as written,
// so a credit day count of 30 gives "30".
std::string member_text(const std::vector<BlockMember>& members, std::string_view name) {
  const BlockMember* member = find_member(members, name);
  return member != nullptr ? member->text : std::string();
}

std::optional<PaymentFacts> payment(const einvoice::Raw& raw) {
  if (!raw.given) return std::nullopt;
  // One parser per thread, reused across calls; the JSON is copied into a padded string because
  // simdjson needs padding past the end of its input.
  thread_local od::parser parser;
  const simdjson::padded_string input(raw.json);
  od::document document;
  od::object object;
  // A block that is not a JSON object prints no payment.
  if (parser.iterate(input).get(document) || document.get_object().get(object)) {
    return std::nullopt;
  }
  const std::vector<BlockMember> members = block_members(object);
  PaymentFacts out;
  out.payee = member_text(members, "Nm");
  out.account = member_text(members, "AccDet");
  out.ifsc = member_text(members, "FinInsBr");
  out.mode = member_text(members, "Mode");
  out.terms = member_text(members, "PayTerm");
  out.credit_days = member_text(members, "CrDay");
  // The due amount counts only when written as a JSON number; its digits are parsed as an exact
  // decimal to two places, so 10.5 becomes 1050 paise. A quoted or unparseable amount leaves
  // due_paise empty.
  if (const BlockMember* due = find_member(members, "PaymtDue"); due != nullptr && due->number) {
    const einvoice::ParsedNumber parsed = einvoice::parse_decimal(due->text, 2);
    if (parsed.problem == einvoice::NumberProblem::none) out.due_paise = parsed.value;
  }
  // A block whose members are all absent, null or empty, such as {"Mode": null}, prints no payment
  // section.
  if (out.payee.empty() && out.account.empty() && out.ifsc.empty() && out.mode.empty() &&
      out.terms.empty() && out.credit_days.empty() && !out.due_paise) {
    return std::nullopt;
  }
  return out;
}

// Collects number and date from each entry of every PrecDocDtls array, whatever the key's case;
// other top-level members are skipped, and a key given twice has both arrays read in order.
std::vector<PrecedingInvoice> preceding_invoices(const einvoice::Raw& raw) {
  std::vector<PrecedingInvoice> out;
  if (!raw.given) return out;
  thread_local od::parser parser;
  const simdjson::padded_string input(raw.json);
  od::document document;
  od::object object;
  if (parser.iterate(input).get(document) || document.get_object().get(object)) return out;
  for (auto field_result : object) {
    od::field field;
    std::string_view key;
    // A malformed field, a non-array value or a non-object entry ends the walk, keeping the
    // entries read so far.
    if (std::move(field_result).get(field) || field.unescaped_key().get(key)) return out;
    if (!einvoice::equal_ignoring_case(key, "PrecDocDtls")) continue;
    od::array array;
    if (field.value().get_array().get(array)) return out;
    for (auto element : array) {
      od::object entry;
      if (element.get_object().get(entry)) return out;
      const std::vector<BlockMember> members = block_members(entry);
      PrecedingInvoice invoice{member_text(members, "InvNo"), member_text(members, "InvDt")};
      // Entries without an invoice number are dropped; a missing date is kept as empty text.
      if (!invoice.number.empty()) out.push_back(std::move(invoice));
    }
  }
  return out;
}

}  // namespace

// Parties are built first because the dispatch and ship blocks are compared against them; the
// totals are assigned last, after the line loop has summed the line charges.
TaxInvoice tax_invoice_from_document(const einvoice::Document& doc) {
  TaxInvoice invoice;
  invoice.seller = party(doc.seller);
  invoice.buyer = party(doc.buyer);
  const std::string type = text(doc.document.type);
  // Only CRN and DBN make notes; any other or absent type prints as an invoice.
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
  // Only exactly "Y" is reverse charge; absent text reads as no.
  invoice.reverse_charge = text(doc.transaction.reverse_charge) == "Y";
  invoice.supply = supply_kind(text(doc.transaction.supply_type));
  if (doc.dispatch.given) {
    TaxParty from = party(doc.dispatch);
    // Dispatch and ship blocks at the seller's or buyer's own place are left out, so that address
    // prints once.
    if (!same_place(from, invoice.seller)) invoice.dispatch_from = std::move(from);
  }
  if (doc.ship.given) {
    TaxParty to = party(doc.ship);
    if (!same_place(to, invoice.buyer)) invoice.ship_to = std::move(to);
  }
  if (doc.export_details.given) {
    const einvoice::ExportDetails& exported = doc.export_details;
    ExportFacts facts{.country = text(exported.country_code),
                      .port = text(exported.port),
                      .shipping_bill_no = text(exported.shipping_bill_no),
                      .shipping_bill_date = text(exported.shipping_bill_date),
                      .currency = text(exported.foreign_currency)};
    // Kept only if at least one of the five fields has text.
    if (!facts.country.empty() || !facts.port.empty() || !facts.shipping_bill_no.empty() ||
        !facts.shipping_bill_date.empty() || !facts.currency.empty()) {
      invoice.export_facts = std::move(facts);
    }
  }
  invoice.preceding = preceding_invoices(doc.references);
  invoice.payment = payment(doc.payment);
  // An e-way block appears when its number, transporter or vehicle is given; a date alone does not
  // create it, and a missing number prints as empty text.
  if (doc.eway_bill_no.given || doc.eway_bill.transporter_name.given ||
      doc.eway_bill.vehicle_no.given) {
    invoice.eway_bill =
        EwayBill{.number = doc.eway_bill_no.given ? std::to_string(doc.eway_bill_no.value) : "",
                 .date = text(doc.eway_bill_date),
                 .valid_until = text(doc.eway_bill_valid_till),
                 .transporter = text(doc.eway_bill.transporter_name),
                 .vehicle_no = text(doc.eway_bill.vehicle_no)};
  }

  for (const einvoice::Item& item : doc.items) {
    TaxInvoiceLine line;
    line.number = text(item.serial_no);
    line.description = text(item.description);
    line.hsn = text(item.hsn);
    line.service = text(item.is_service) == "Y";
    // The quantity is copied whether or not it was given, so readers must check has_quantity.
    line.has_quantity = item.quantity.given;
    line.quantity_thousandths = item.quantity.value;
    line.unit = text(item.unit);
    // Figures are taken as stored without checking their given flag.
    line.unit_price_thousandths = item.unit_price.value;
    line.discount_paise = item.discount.value;
    line.taxable_value_paise = item.assessable_amount.value;
    line.gst_rate_thousandths = item.gst_rate.value;
    line.cgst_paise = item.cgst_amount.value;
    line.sgst_paise = item.sgst_amount.value;
    line.igst_paise = item.igst_amount.value;
    // Central and state cess, by rate and by quantity, in one column.
    line.cess_paise = item.cess_amount.value + item.cess_non_advol_amount.value +
                      item.state_cess_amount.value + item.state_cess_non_advol_amount.value;
    line.other_charges_paise = item.other_charges.value;
    // add_amounts accumulates each line's other charges into the totals, which are replaced below.
    invoice.totals.line_other_charges_paise =
        einvoice::add_amounts(invoice.totals.line_other_charges_paise, line.other_charges_paise);
    invoice.lines.push_back(std::move(line));
  }

  const einvoice::ValueDetails& values = doc.values;
  // Saved before the aggregate assignment replaces the whole totals struct; without it the line
  // sum would be lost.
  const std::int64_t line_other_charges = invoice.totals.line_other_charges_paise;
  // Totals come from the document's value block, not from summing the lines; central and state
  // cess share one column as on the lines.
  invoice.totals = {.taxable_value_paise = values.assessable.value,
                    .cgst_paise = values.cgst.value,
                    .sgst_paise = values.sgst.value,
                    .igst_paise = values.igst.value,
                    .cess_paise = values.cess.value + values.state_cess.value,
                    .line_other_charges_paise = line_other_charges,
                    .other_charges_paise = values.other_charges.value,
                    .discount_paise = values.discount.value,
                    .round_off_paise = values.round_off.value,
                    .total_paise = values.total_invoice.value};

  // The portal block needs both IRN and signed QR code; a missing acknowledgement number prints as
  // empty text.
  if (doc.irn.given && doc.signed_qr_code.given) {
    invoice.portal =
        PortalAnswer{.irn = doc.irn.value,
                     .ack_no = doc.ack_no.given ? std::to_string(doc.ack_no.value) : std::string(),
                     .ack_date = text(doc.ack_date),
                     .signed_qr_code = doc.signed_qr_code.value};
  }
  return invoice;
}

// Splits on commas, trims spaces round each name, and sets one flag per copy, so input order and
// repeats do not matter: "duplicate,original" sets flags 0 and 1 and yields original then
// duplicate. Names are case-sensitive. Empty input, an empty name from a leading or trailing
// comma, or any unknown name fails.
bool read_copies(std::string_view given, std::vector<InvoiceCopy>& copies, std::string& error) {
  bool wanted[3] = {false, false, false};
  std::string_view rest = given;
  // The loop runs at least once, so empty input is tested as an empty name and rejected.
  do {
    const std::size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Without this, "original," would leave rest empty and end the loop with the trailing comma
    // unnoticed; clearing the name makes it fail.
    if (comma != std::string_view::npos && rest.empty()) name = {};  // a trailing comma
    while (name.starts_with(' ')) name.remove_prefix(1);
    while (name.ends_with(' ')) name.remove_suffix(1);
    if (name == "all") {
      wanted[0] = wanted[1] = wanted[2] = true;
    } else if (name == "original" || name == "duplicate" || name == "triplicate") {
      wanted[name == "original" ? 0 : name == "duplicate" ? 1 : 2] = true;
    } else {
      error =
          "takes original, duplicate, triplicate or all, or a list of them joined by "
          "commas, not '" +
          std::string(given) + "'";
      return false;
    }
  } while (!rest.empty());
  // Cleared only after the whole list is accepted, so a failed read leaves the caller's vector as
  // it was.
  copies.clear();
  if (wanted[0]) copies.push_back(InvoiceCopy::kOriginal);
  if (wanted[1]) copies.push_back(InvoiceCopy::kDuplicate);
  if (wanted[2]) copies.push_back(InvoiceCopy::kTriplicate);
  return true;
}

// The original gets an empty suffix, so its file keeps the base name.
std::string_view copy_file_suffix(InvoiceCopy copy) {
  switch (copy) {
    case InvoiceCopy::kDuplicate:
      return "-duplicate";
    case InvoiceCopy::kTriplicate:
      return "-triplicate";
    case InvoiceCopy::kOriginal:
      break;
  }
  return {};
}

}  // namespace einvoice_rows
