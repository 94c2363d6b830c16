/*
 * Holds one e-invoice as plain structs of Text, Number and Raw members, each carrying a given
 * flag, so that a member left out can be told apart from an empty or zero one. Each part's
 * templated describe calls a visitor once for each member, handing it the JSON name, the field, a
 * TextRule or NumberRule and a description. A visitor passed to describe must offer text, number,
 * object, items and raw with these arguments. Party serves four blocks and picks its members by
 * role, which must be set when it is built. Members the schema does not name go into extras.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One e-invoice document (FORM GST INV-01, schema version 1.1) as the engine
// holds it, apart from any JSON: checking, pricing, the IRN, the JSON output
// and the PDF all read this record. Each part lists its members once, in
// `describe`, with the schema's facts about each (name, length, form,
// decimals, range, whether required); the reader, the checks, the writer and
// the JSON Schema of the benchmark all walk that one list.

namespace einvoice {

// A text member: its value and whether the document gave it.
struct Text {
  // The text as given; an empty value with given true is a member written as "", which is not the
  // same as a member left out.
  std::string value;
  bool given = false;
};

// A number member, in units of 10^-decimals of its rule (paise for money).
struct Number {
  // Scaled by the rule's decimals: a Pin with 0 decimals holds 560001 as it stands, and money of
  // 2500.50 holds 250050.
  std::int64_t value = 0;
  bool given = false;
};

// A member kept as the document wrote it (its JSON text), for the parts the
// engine carries through without computing with them.
struct Raw {
  // The member's own JSON text; for BchDtls it starts with '{' and for AttribDtls with '['.
  std::string json;
  bool given = false;
};

// A member that is not in the schema, kept so that the output loses nothing.
struct ExtraMember {
  // The member's JSON name and its value as JSON text.
  std::string name;
  std::string json;
};

// What a text member must look like beyond its length.
enum class Form : std::uint8_t {
  // Only the length bounds apply.
  any,
  digits,        // only 0-9
  gstin,         // a GSTIN (form and check character)
  gstin_or_urp,  // a GSTIN, or URP for an unregistered buyer abroad
  transporter,   // a transporter id: a GSTIN or an enrolment id with the same check character
  document_no,   // ^[a-zA-Z1-9][a-zA-Z0-9/-]{0,15}$
  letters,       // only A-Z and a-z
  date,          // dd/mm/yyyy
  yes_no,        // Y or N
  state_code,    // a code of the state master
  choice,        // one of `choices`
  email,
};

struct TextRule {
  // Bounds on the value's length: GSTIN members use 15 and 15, so only a value of exactly that
  // length fits.
  std::uint32_t min_length = 0, max_length = 0;
  bool required = false;
  Form form = Form::any;
  // Points into a static array such as kYesNo; the rule does not own it, and the inline constexpr
  // arrays outlive every rule.
  const std::string_view* choices = nullptr;  // for Form::choice, `choice_count` of them
  std::uint8_t choice_count = 0;
  // Zero means no code. text_rule and choice_rule set code but leave missing_code at 0, so the
  // seller's GSTIN spells out its rule in braces to give one.
  int code = 0;          // the portal's error code for a wrong value, where it publishes one
  int missing_code = 0;  // and for a missing one
};

struct NumberRule {
  // 0 for whole numbers such as Pin, Distance and AckNo, 3 for quantities, prices and rates.
  std::uint8_t decimals = 2;
  bool required = false;
  // Required in the portal's schema but computed: pricing fills it in, and
  // its absence is only a warning before pricing.
  bool computed = false;
  // Both bounds are in the scaled unit: RndOffAmt's -9999 to 9999 paise is -99.99 to 99.99 rupees.
  std::int64_t min = 0, max = 0;  // in units of 10^-decimals
};

inline constexpr std::int64_t kMaxMoney = 99999999999999;       // 999999999999.99
inline constexpr std::int64_t kMaxFine = 9999999999999;         // 9999999999.999
inline constexpr std::int64_t kMaxUnitPrice = 999999999999999;  // 999999999999.999

// Choice lists for choice_rule; each rule reads its size from the array's type.
inline constexpr std::string_view kYesNo[] = {"Y", "N"};
inline constexpr std::string_view kTaxSchemes[] = {"GST"};
inline constexpr std::string_view kSupplyTypes[] = {"B2B",   "SEZWP",  "SEZWOP",
                                                    "EXPWP", "EXPWOP", "DEXP"};
inline constexpr std::string_view kDocumentTypes[] = {"INV", "CRN", "DBN"};
inline constexpr std::string_view kTransportModes[] = {"1", "2", "3", "4"};
inline constexpr std::string_view kVehicleTypes[] = {"R", "O"};

// choices stay null and missing_code stays 0; code is the code for a wrong value.
constexpr TextRule text_rule(std::uint32_t min, std::uint32_t max, bool required,
                             Form form = Form::any, int code = 0) {
  return TextRule{min, max, required, form, nullptr, 0, code, 0};
}
// N is deduced from the array, so adding an entry to a list such as kSupplyTypes updates
// choice_count by itself; a list may hold at most 255 entries.
template <std::size_t N>
constexpr TextRule choice_rule(std::uint32_t min, std::uint32_t max, bool required,
                               const std::string_view (&choices)[N], int code = 0) {
  return TextRule{min, max, required, Form::choice, choices, static_cast<std::uint8_t>(N), code, 0};
}
// Two decimals from 0 to kMaxMoney, so a negative amount is out of range for every member built
// this way; RndOffAmt writes its own rule to allow a sign.
constexpr NumberRule money(bool required = false, bool computed = false) {
  return NumberRule{2, required, computed, 0, kMaxMoney};
}
// Three decimals and never computed; the maximum can be raised: the rate members pass 999999
// (999.999 %) and UnitPrice passes kMaxUnitPrice.
constexpr NumberRule fine(bool required = false, std::int64_t max = kMaxFine) {
  return NumberRule{3, required, false, 0, max};
}

struct TransactionDetails {
  Text tax_scheme, supply_type, reverse_charge, ecom_gstin, igst_on_intra;
  // Whether the TranDtls object appeared in the document.
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("TaxSch", tax_scheme, choice_rule(3, 10, true, kTaxSchemes), "Tax scheme: GST");
    v.text("SupTyp", supply_type, choice_rule(3, 10, true, kSupplyTypes),
           "Type of supply: B2B, to an SEZ with tax paid (SEZWP) or without (SEZWOP), export with "
           "tax paid (EXPWP) or without (EXPWOP), deemed export (DEXP)");
    // Optional, but when given it must be a single Y or N; code 2159 is reported for any other
    // value.
    v.text("RegRev", reverse_charge, choice_rule(1, 1, false, kYesNo, 2159),
           "Y when the recipient pays the tax on reverse charge, else N");
    v.text("EcmGstin", ecom_gstin, text_rule(15, 15, false, Form::gstin),
           "GSTIN of the e-commerce operator collecting tax at source on the supply");
    v.text("IgstOnIntra", igst_on_intra, choice_rule(1, 1, false, kYesNo),
           "Y when IGST is charged on a supply within one state (such as to an SEZ), else N");
  }
};

struct DocumentDetails {
  Text type, number, date;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    // Each of INV, CRN and DBN has three letters, so the length rule and the choice list agree.
    v.text("Typ", type, choice_rule(3, 3, true, kDocumentTypes),
           "Document type: INV (tax invoice), CRN (credit note) or DBN (debit note)");
    v.text("No", number, text_rule(1, 16, true, Form::document_no),
           "Document number, unique in the financial year: up to 16 letters, digits, / and -, not "
           "starting with 0, / or -");
    v.text("Dt", date, text_rule(10, 10, true, Form::date, 2282), "Document date, dd/mm/yyyy");
  }
};

// The seller, the buyer, and the dispatch and ship-to addresses: one record,
// each with the members its block has.
enum class PartyRole : std::uint8_t { seller, buyer, dispatch, ship };

struct Party {
  // A default Party is a seller; Document builds each of its parties with an explicit role.
  Party() = default;
  explicit Party(PartyRole part) : role(part) {}

  // Not visited by describe, so neither reading nor clear changes it; it decides which members the
  // block has.
  PartyRole role = PartyRole::seller;
  Text gstin, legal_name, trade_name, name, place_of_supply, address1, address2, location,
      state_code, phone, email;
  Number pin;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    // Roles other than dispatch and ship are tested by name: a party has a GSTIN only as seller,
    // buyer or ship, and the seller's is the only one of fixed length with a missing-value code.
    const bool seller = role == PartyRole::seller, buyer = role == PartyRole::buyer;
    if (seller)
      v.text("Gstin", gstin, TextRule{15, 15, true, Form::gstin, nullptr, 0, 0, 2155},
             "The supplier's GSTIN");
    if (buyer)
      v.text("Gstin", gstin, text_rule(3, 15, true, Form::gstin_or_urp),
             "The recipient's GSTIN, or URP for a recipient outside India");
    if (role == PartyRole::ship)
      v.text("Gstin", gstin, text_rule(3, 15, false, Form::gstin_or_urp),
             "GSTIN of the place shipped to, or URP");
    if (role == PartyRole::dispatch) {
      // A dispatch block names the place in Nm, and every other role uses LglNm and TrdNm.
      v.text("Nm", name, text_rule(3, 100, true),
             "Name of the place the goods are dispatched from");
    } else {
      v.text("LglNm", legal_name, text_rule(3, 100, true), "Legal name, as registered");
      v.text("TrdNm", trade_name, text_rule(3, 100, false), "Trade name");
    }
    // Only the buyer has a place of supply.
    if (buyer)
      v.text("Pos", place_of_supply, text_rule(1, 2, true, Form::state_code, 2243),
             "Place of supply: the state code, as text (96 for a supply outside India)");
    v.text("Addr1", address1, text_rule(1, 100, true), "Address, first line");
    v.text("Addr2", address2, text_rule(3, 100, false), "Address, second line");
    v.text("Loc", location, text_rule(3, 50, true), "Place: city, town or village");
    // Whole number from 100000 to 999999, so exactly six digits; required for every role except
    // the buyer.
    v.number("Pin", pin, NumberRule{0, !buyer, false, 100000, 999999},
             "PIN code, a 6-digit number (999999 for a place outside India)");
    // The wrong-value code depends on the role: seller 2259, buyer 2260, dispatch and ship none.
    v.text("Stcd", state_code,
           text_rule(1, 2, true, Form::state_code,
                     seller  ? 2259
                     : buyer ? 2260
                             : 0),
           "State code, as text (such as \"29\"; 96 outside India)");
    if (seller || buyer) {
      // Phone and e-mail are visited only for the seller and the buyer.
      v.text("Ph", phone, text_rule(6, 12, false, Form::digits), "Phone number, 6 to 12 digits");
      v.text("Em", email, text_rule(6, 100, false, Form::email), "E-mail address");
    }
  }
};

struct Item {
  Text serial_no, description, is_service, hsn, barcode, unit, order_line_ref, origin_country,
      product_serial_no;
  Number quantity, free_quantity, unit_price, total_amount, discount, pre_tax_value,
      assessable_amount, gst_rate, igst_amount, cgst_amount, sgst_amount, cess_rate, cess_amount,
      cess_non_advol_amount, state_cess_rate, state_cess_amount, state_cess_non_advol_amount,
      other_charges, total_item_value;
  Raw batch, attributes;
  // Starts true, unlike the object parts, and clear(Item) does not touch it.
  bool given = true;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("SlNo", serial_no, text_rule(1, 6, true, Form::digits),
           "Serial number of the line, digits as text (such as \"1\")");
    v.text("PrdDesc", description, text_rule(3, 300, false), "Description of the goods or service");
    v.text("IsServc", is_service, choice_rule(1, 1, true, kYesNo), "Y for a service, N for goods");
    v.text("HsnCd", hsn, text_rule(4, 8, true, Form::digits, 2176),
           "HSN code of the goods or SAC of the service, 4 to 8 digits as text");
    v.text("Barcde", barcode, text_rule(3, 30, false), "Barcode");
    // Not required by its rule, although a TotAmt left out is worked out from the quantity times
    // UnitPrice.
    v.number("Qty", quantity, fine(), "Quantity, up to 3 decimals");
    v.number("FreeQty", free_quantity, fine(), "Quantity given free, up to 3 decimals");
    v.text("Unit", unit, text_rule(3, 8, false, Form::letters),
           "Unit quantity code (UQC) of the portal, such as NOS, KGS or OTH");
    // Required, with its own upper bound above kMaxFine: up to 999999999999.999 rupees.
    v.number("UnitPrice", unit_price, fine(true, kMaxUnitPrice),
             "Price of one unit in rupees, before tax, up to 3 decimals");
    // Required and computed: before pricing, a missing TotAmt only draws a warning.
    v.number("TotAmt", total_amount, money(true, true),
             "Gross amount: quantity times unit price, in rupees; computed when left out");
    v.number("Discount", discount, money(), "Discount on the line, in rupees");
    v.number("PreTaxVal", pre_tax_value, money(), "Pre-tax value, in rupees");
    v.number("AssAmt", assessable_amount, money(true, true),
             "Taxable value: gross amount less discount plus other charges, in rupees; computed "
             "when left out");
    // In thousandths of a per cent, so 18 % is 18000; the rule checks only the range, and the list
    // of accepted rates is checked apart from it.
    v.number("GstRt", gst_rate, fine(true, 999999),
             "GST rate in percent, one the portal accepts (0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, "
             "18, 28, 40)");
    // Neither IGST nor CGST and SGST is required; which of them applies is worked out from the
    // document, and the missing ones are computed.
    v.number("IgstAmt", igst_amount, money(false, true),
             "IGST on the line, in rupees; computed when left out");
    v.number("CgstAmt", cgst_amount, money(false, true),
             "CGST on the line, in rupees; computed when left out");
    v.number("SgstAmt", sgst_amount, money(false, true),
             "SGST or UTGST on the line, in rupees; computed when left out");
    v.number("CesRt", cess_rate, fine(false, 999999), "Compensation cess rate in percent");
    // The cess amounts are plain money, not computed, so a missing one stays missing after
    // pricing.
    v.number("CesAmt", cess_amount, money(), "Compensation cess on the taxable value, in rupees");
    v.number("CesNonAdvlAmt", cess_non_advol_amount, money(),
             "Compensation cess not charged on value (per unit), in rupees");
    v.number("StateCesRt", state_cess_rate, fine(false, 999999), "State cess rate in percent");
    v.number("StateCesAmt", state_cess_amount, money(),
             "State cess on the taxable value, in rupees");
    v.number("StateCesNonAdvlAmt", state_cess_non_advol_amount, money(),
             "State cess not charged on value, in rupees");
    v.number("OthChrg", other_charges, money(), "Other charges on the line, in rupees");
    v.number("TotItemVal", total_item_value, money(true, true),
             "Total of the line: taxable value with every tax, cess and charge, in rupees; "
             "computed when left out");
    v.text("OrdLineRef", order_line_ref, text_rule(1, 50, false),
           "Reference of the line in the purchase order");
    v.text("OrgCntry", origin_country, text_rule(2, 2, false),
           "Country of origin, its 2-letter code");
    v.text("PrdSlNo", product_serial_no, text_rule(1, 20, false), "Serial number of the product");
    // Kept as raw JSON; the character passed is the one that must open the member's value.
    v.raw("BchDtls", batch, '{', "Batch: name (Nm), expiry date (ExpDt) and warranty date (WrDt)");
    v.raw("AttribDtls", attributes, '[',
          "Attributes of the product: name (Nm) and value (Val) pairs");
  }
};

struct ValueDetails {
  Number assessable, cgst, sgst, igst, cess, state_cess, discount, other_charges, round_off,
      total_invoice, total_invoice_foreign;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.number("AssVal", assessable, money(true, true),
             "Taxable value of the document, the sum of the lines; computed when left out");
    v.number("CgstVal", cgst, money(false, true), "CGST of the document; computed when left out");
    v.number("SgstVal", sgst, money(false, true),
             "SGST or UTGST of the document; computed when left out");
    v.number("IgstVal", igst, money(false, true), "IGST of the document; computed when left out");
    v.number("CesVal", cess, money(false, true),
             "Compensation cess of the document; computed when left out");
    v.number("StCesVal", state_cess, money(false, true),
             "State cess of the document; computed when left out");
    v.number("Discount", discount, money(),
             "Discount on the whole document, after the lines, in rupees");
    v.number("OthChrg", other_charges, money(), "Other charges on the whole document, in rupees");
    // The only money member here allowed to go below zero, since it builds its own rule instead of
    // calling money().
    v.number("RndOffAmt", round_off, NumberRule{2, false, false, -9999, 9999},
             "Rounding of the total, -99.99 to 99.99 rupees");
    v.number("TotInvVal", total_invoice, money(true, true),
             "Total value of the document, in rupees; computed when left out");
    // Plain money, not computed, since no foreign exchange rate is held.
    v.number("TotInvValFc", total_invoice_foreign, money(),
             "Total value in the foreign currency of an export");
  }
};

struct ExportDetails {
  // Every member is optional, so an ExpDtls block may carry any subset of them.
  Text shipping_bill_no, shipping_bill_date, port, refund_claim, foreign_currency, country_code;
  Number export_duty;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("ShipBNo", shipping_bill_no, text_rule(1, 20, false), "Shipping bill number");
    v.text("ShipBDt", shipping_bill_date, text_rule(10, 10, false, Form::date),
           "Shipping bill date, dd/mm/yyyy");
    v.text("Port", port, text_rule(2, 10, false), "Port code");
    v.text("RefClm", refund_claim, choice_rule(1, 1, false, kYesNo),
           "Y when a refund is claimed, else N");
    v.text("ForCur", foreign_currency, text_rule(3, 16, false),
           "Foreign currency code, such as USD");
    v.text("CntCode", country_code, text_rule(2, 2, false),
           "Country of destination, its 2-letter code");
    v.number("ExpDuty", export_duty, money(), "Export duty, in rupees");
  }
};

struct EwayBillDetails {
  Text transporter_id, transporter_name, mode, transport_doc_no, transport_doc_date, vehicle_no,
      vehicle_type;
  Number distance;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("TransId", transporter_id, text_rule(15, 15, false, Form::transporter),
           "Transporter's GSTIN or enrolment id");
    v.text("TransName", transporter_name, text_rule(3, 100, false), "Transporter's name");
    v.text("TransMode", mode, choice_rule(1, 1, false, kTransportModes),
           "Mode of transport: 1 road, 2 rail, 3 air, 4 ship");
    // Required whenever an EwbDtls block is present, even though the block itself is optional;
    // whole kilometres from 0 to 4000.
    v.number("Distance", distance, NumberRule{0, true, false, 0, 4000},
             "Distance in km, 0 to 4000 (0: the portal works it out from the PINs)");
    v.text("TransDocNo", transport_doc_no, text_rule(1, 15, false), "Transport document number");
    v.text("TransDocDt", transport_doc_date, text_rule(10, 10, false, Form::date),
           "Transport document date, dd/mm/yyyy");
    v.text("VehNo", vehicle_no, text_rule(4, 20, false), "Vehicle number");
    v.text("VehType", vehicle_type, choice_rule(1, 1, false, kVehicleTypes),
           "Vehicle type: R regular, O over-dimensional cargo");
  }
};

struct Document {
  Text version;
  TransactionDetails transaction;
  DocumentDetails document;
  // The roles are fixed here; a Party built without one would be described as a seller.
  Party seller{PartyRole::seller}, buyer{PartyRole::buyer}, dispatch{PartyRole::dispatch},
      ship{PartyRole::ship};
  std::vector<Item> items;
  // Kept apart from the vector, so an empty ItemList written as [] differs from one left out.
  bool items_given = false;
  ValueDetails values;
  Raw payment, references, additional_documents;
  ExportDetails export_details;
  EwayBillDetails eway_bill;
  // The portal's answer, when the document already carries it.
  Text irn, ack_date, signed_qr_code, signed_invoice, status, eway_bill_date, eway_bill_valid_till;
  Number ack_no, eway_bill_no;
  bool given = true;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    // Only the length is checked, so any text of one to six characters passes this rule.
    v.text("Version", version, text_rule(1, 6, true), "Version of the e-invoice schema: 1.1");
    v.text("Irn", irn, text_rule(64, 64, false),
           "Invoice Reference Number in the portal's answer, 64 hexadecimal digits");
    v.object("TranDtls", transaction, true,
             "Transaction details: tax scheme, type of supply, reverse charge");
    v.object("DocDtls", document, true, "Document details: type, number and date");
    v.object("SellerDtls", seller, true, "The supplier");
    v.object("BuyerDtls", buyer, true, "The recipient");
    v.object("DispDtls", dispatch, false,
             "Where the goods are dispatched from, when not the supplier's address");
    v.object("ShipDtls", ship, false,
             "Where the goods are shipped to, when not the recipient's address");
    v.items("ItemList", items, items_given, "The lines of the document, 1 to 1000");
    // Required by the portal, but every member is computed: a document
    // without it is priced like one that leaves each total out.
    v.object("ValDtls", values, false,
             "Totals of the document; every member is computed when left out");
    v.raw("PayDtls", payment, '{', "Payment details: payee, mode, terms, account");
    v.raw("RefDtls", references, '{', "References: invoice period, preceding documents, contracts");
    v.raw("AddlDocDtls", additional_documents, '[',
          "Supporting documents: URL, document and further information");
    v.object("ExpDtls", export_details, false, "Export details");
    v.object("EwbDtls", eway_bill, false,
             "E-way bill details: transporter, mode, distance, vehicle");
    // A whole number up to 18 nines, which still fits in a signed 64-bit value.
    v.number("AckNo", ack_no, NumberRule{0, false, false, 0, 999999999999999999},
             "Acknowledgement number in the portal's answer");
    v.text("AckDt", ack_date, text_rule(1, 30, false),
           "Acknowledgement date and time in the portal's answer");
    v.text("SignedInvoice", signed_invoice, text_rule(1, 100000, false),
           "The invoice signed by the portal, in the portal's answer");
    v.text("SignedQRCode", signed_qr_code, text_rule(1, 100000, false),
           "The signed QR code text in the portal's answer");
    v.text("Status", status, text_rule(1, 10, false),
           "Status of the IRN in the portal's answer (ACT or CNL)");
    v.number("EwbNo", eway_bill_no, NumberRule{0, false, false, 0, 999999999999999999},
             "E-way bill number in the portal's answer");
    v.text("EwbDt", eway_bill_date, text_rule(1, 30, false),
           "E-way bill date in the portal's answer");
    v.text("EwbValidTill", eway_bill_valid_till, text_rule(1, 30, false),
           "Last day the e-way bill is valid, in the portal's answer");
  }
};

// Empties `doc` for the next document, keeping the memory its vectors hold.
void clear(Document& doc);
// Empties one line for reuse; its given flag keeps whatever value it had.
void clear(Item& item);

}  // namespace einvoice
