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
  std::string value;
  bool given = false;
};

// A number member, in units of 10^-decimals of its rule (paise for money).
struct Number {
  std::int64_t value = 0;
  bool given = false;
};

// A member kept as the document wrote it (its JSON text), for the parts the
// engine carries through without computing with them.
struct Raw {
  std::string json;
  bool given = false;
};

// A member that is not in the schema, kept so that the output loses nothing.
struct ExtraMember {
  std::string name;
  std::string json;
};

// What a text member must look like beyond its length.
enum class Form : std::uint8_t {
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
  std::uint32_t min_length = 0, max_length = 0;
  bool required = false;
  Form form = Form::any;
  const std::string_view* choices = nullptr;  // for Form::choice, `choice_count` of them
  std::uint8_t choice_count = 0;
  int code = 0;          // the portal's error code for a wrong value, where it publishes one
  int missing_code = 0;  // and for a missing one
};

struct NumberRule {
  std::uint8_t decimals = 2;
  bool required = false;
  // Required in the portal's schema but computed: pricing fills it in, and
  // its absence is only a warning before pricing.
  bool computed = false;
  std::int64_t min = 0, max = 0;  // in units of 10^-decimals
};

inline constexpr std::int64_t kMaxMoney = 99999999999999;       // 999999999999.99
inline constexpr std::int64_t kMaxFine = 9999999999999;         // 9999999999.999
inline constexpr std::int64_t kMaxUnitPrice = 999999999999999;  // 999999999999.999

inline constexpr std::string_view kYesNo[] = {"Y", "N"};
inline constexpr std::string_view kTaxSchemes[] = {"GST"};
inline constexpr std::string_view kSupplyTypes[] = {"B2B",   "SEZWP",  "SEZWOP",
                                                    "EXPWP", "EXPWOP", "DEXP"};
inline constexpr std::string_view kDocumentTypes[] = {"INV", "CRN", "DBN"};
inline constexpr std::string_view kTransportModes[] = {"1", "2", "3", "4"};
inline constexpr std::string_view kVehicleTypes[] = {"R", "O"};

constexpr TextRule text_rule(std::uint32_t min, std::uint32_t max, bool required,
                             Form form = Form::any, int code = 0) {
  return TextRule{min, max, required, form, nullptr, 0, code, 0};
}
template <std::size_t N>
constexpr TextRule choice_rule(std::uint32_t min, std::uint32_t max, bool required,
                               const std::string_view (&choices)[N], int code = 0) {
  return TextRule{min, max, required, Form::choice, choices, static_cast<std::uint8_t>(N), code, 0};
}
constexpr NumberRule money(bool required = false, bool computed = false) {
  return NumberRule{2, required, computed, 0, kMaxMoney};
}
constexpr NumberRule fine(bool required = false, std::int64_t max = kMaxFine) {
  return NumberRule{3, required, false, 0, max};
}

struct TransactionDetails {
  Text tax_scheme, supply_type, reverse_charge, ecom_gstin, igst_on_intra;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("TaxSch", tax_scheme, choice_rule(3, 10, true, kTaxSchemes));
    v.text("SupTyp", supply_type, choice_rule(3, 10, true, kSupplyTypes));
    v.text("RegRev", reverse_charge, choice_rule(1, 1, false, kYesNo, 2159));
    v.text("EcmGstin", ecom_gstin, text_rule(15, 15, false, Form::gstin));
    v.text("IgstOnIntra", igst_on_intra, choice_rule(1, 1, false, kYesNo));
  }
};

struct DocumentDetails {
  Text type, number, date;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("Typ", type, choice_rule(3, 3, true, kDocumentTypes));
    v.text("No", number, text_rule(1, 16, true, Form::document_no));
    v.text("Dt", date, text_rule(10, 10, true, Form::date, 2282));
  }
};

// The seller, the buyer, and the dispatch and ship-to addresses: one record,
// each with the members its block has.
enum class PartyRole : std::uint8_t { seller, buyer, dispatch, ship };

struct Party {
  Party() = default;
  explicit Party(PartyRole part) : role(part) {}

  PartyRole role = PartyRole::seller;
  Text gstin, legal_name, trade_name, name, place_of_supply, address1, address2, location,
      state_code, phone, email;
  Number pin;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    const bool seller = role == PartyRole::seller, buyer = role == PartyRole::buyer;
    if (seller) v.text("Gstin", gstin, TextRule{15, 15, true, Form::gstin, nullptr, 0, 0, 2155});
    if (buyer) v.text("Gstin", gstin, text_rule(3, 15, true, Form::gstin_or_urp));
    if (role == PartyRole::ship)
      v.text("Gstin", gstin, text_rule(3, 15, false, Form::gstin_or_urp));
    if (role == PartyRole::dispatch) {
      v.text("Nm", name, text_rule(3, 100, true));
    } else {
      v.text("LglNm", legal_name, text_rule(3, 100, true));
      v.text("TrdNm", trade_name, text_rule(3, 100, false));
    }
    if (buyer) v.text("Pos", place_of_supply, text_rule(1, 2, true, Form::state_code, 2243));
    v.text("Addr1", address1, text_rule(1, 100, true));
    v.text("Addr2", address2, text_rule(3, 100, false));
    v.text("Loc", location, text_rule(3, 50, true));
    v.number("Pin", pin, NumberRule{0, !buyer, false, 100000, 999999});
    v.text("Stcd", state_code,
           text_rule(1, 2, true, Form::state_code,
                     seller  ? 2259
                     : buyer ? 2260
                             : 0));
    if (seller || buyer) {
      v.text("Ph", phone, text_rule(6, 12, false, Form::digits));
      v.text("Em", email, text_rule(6, 100, false, Form::email));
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
  bool given = true;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("SlNo", serial_no, text_rule(1, 6, true, Form::digits));
    v.text("PrdDesc", description, text_rule(3, 300, false));
    v.text("IsServc", is_service, choice_rule(1, 1, true, kYesNo));
    v.text("HsnCd", hsn, text_rule(4, 8, true, Form::digits, 2176));
    v.text("Barcde", barcode, text_rule(3, 30, false));
    v.number("Qty", quantity, fine());
    v.number("FreeQty", free_quantity, fine());
    v.text("Unit", unit, text_rule(3, 8, false, Form::letters));
    v.number("UnitPrice", unit_price, fine(true, kMaxUnitPrice));
    v.number("TotAmt", total_amount, money(true, true));
    v.number("Discount", discount, money());
    v.number("PreTaxVal", pre_tax_value, money());
    v.number("AssAmt", assessable_amount, money(true, true));
    v.number("GstRt", gst_rate, fine(true, 999999));
    v.number("IgstAmt", igst_amount, money(false, true));
    v.number("CgstAmt", cgst_amount, money(false, true));
    v.number("SgstAmt", sgst_amount, money(false, true));
    v.number("CesRt", cess_rate, fine(false, 999999));
    v.number("CesAmt", cess_amount, money());
    v.number("CesNonAdvlAmt", cess_non_advol_amount, money());
    v.number("StateCesRt", state_cess_rate, fine(false, 999999));
    v.number("StateCesAmt", state_cess_amount, money());
    v.number("StateCesNonAdvlAmt", state_cess_non_advol_amount, money());
    v.number("OthChrg", other_charges, money());
    v.number("TotItemVal", total_item_value, money(true, true));
    v.text("OrdLineRef", order_line_ref, text_rule(1, 50, false));
    v.text("OrgCntry", origin_country, text_rule(2, 2, false));
    v.text("PrdSlNo", product_serial_no, text_rule(1, 20, false));
    v.raw("BchDtls", batch, '{');
    v.raw("AttribDtls", attributes, '[');
  }
};

struct ValueDetails {
  Number assessable, cgst, sgst, igst, cess, state_cess, discount, other_charges, round_off,
      total_invoice, total_invoice_foreign;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.number("AssVal", assessable, money(true, true));
    v.number("CgstVal", cgst, money(false, true));
    v.number("SgstVal", sgst, money(false, true));
    v.number("IgstVal", igst, money(false, true));
    v.number("CesVal", cess, money(false, true));
    v.number("StCesVal", state_cess, money(false, true));
    v.number("Discount", discount, money());
    v.number("OthChrg", other_charges, money());
    v.number("RndOffAmt", round_off, NumberRule{2, false, false, -9999, 9999});
    v.number("TotInvVal", total_invoice, money(true, true));
    v.number("TotInvValFc", total_invoice_foreign, money());
  }
};

struct ExportDetails {
  Text shipping_bill_no, shipping_bill_date, port, refund_claim, foreign_currency, country_code;
  Number export_duty;
  bool given = false;
  std::vector<ExtraMember> extras;

  template <typename V>
  void describe(V& v) {
    v.text("ShipBNo", shipping_bill_no, text_rule(1, 20, false));
    v.text("ShipBDt", shipping_bill_date, text_rule(10, 10, false, Form::date));
    v.text("Port", port, text_rule(2, 10, false));
    v.text("RefClm", refund_claim, choice_rule(1, 1, false, kYesNo));
    v.text("ForCur", foreign_currency, text_rule(3, 16, false));
    v.text("CntCode", country_code, text_rule(2, 2, false));
    v.number("ExpDuty", export_duty, money());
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
    v.text("TransId", transporter_id, text_rule(15, 15, false, Form::transporter));
    v.text("TransName", transporter_name, text_rule(3, 100, false));
    v.text("TransMode", mode, choice_rule(1, 1, false, kTransportModes));
    v.number("Distance", distance, NumberRule{0, true, false, 0, 4000});
    v.text("TransDocNo", transport_doc_no, text_rule(1, 15, false));
    v.text("TransDocDt", transport_doc_date, text_rule(10, 10, false, Form::date));
    v.text("VehNo", vehicle_no, text_rule(4, 20, false));
    v.text("VehType", vehicle_type, choice_rule(1, 1, false, kVehicleTypes));
  }
};

struct Document {
  Text version;
  TransactionDetails transaction;
  DocumentDetails document;
  Party seller{PartyRole::seller}, buyer{PartyRole::buyer}, dispatch{PartyRole::dispatch},
      ship{PartyRole::ship};
  std::vector<Item> items;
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
    v.text("Version", version, text_rule(1, 6, true));
    v.text("Irn", irn, text_rule(64, 64, false));
    v.object("TranDtls", transaction, true);
    v.object("DocDtls", document, true);
    v.object("SellerDtls", seller, true);
    v.object("BuyerDtls", buyer, true);
    v.object("DispDtls", dispatch, false);
    v.object("ShipDtls", ship, false);
    v.items("ItemList", items, items_given);
    // Required by the portal, but every member is computed: a document
    // without it is priced like one that leaves each total out.
    v.object("ValDtls", values, false);
    v.raw("PayDtls", payment, '{');
    v.raw("RefDtls", references, '{');
    v.raw("AddlDocDtls", additional_documents, '[');
    v.object("ExpDtls", export_details, false);
    v.object("EwbDtls", eway_bill, false);
    v.number("AckNo", ack_no, NumberRule{0, false, false, 0, 999999999999999999});
    v.text("AckDt", ack_date, text_rule(1, 30, false));
    v.text("SignedInvoice", signed_invoice, text_rule(1, 100000, false));
    v.text("SignedQRCode", signed_qr_code, text_rule(1, 100000, false));
    v.text("Status", status, text_rule(1, 10, false));
    v.number("EwbNo", eway_bill_no, NumberRule{0, false, false, 0, 999999999999999999});
    v.text("EwbDt", eway_bill_date, text_rule(1, 30, false));
    v.text("EwbValidTill", eway_bill_valid_till, text_rule(1, 30, false));
  }
};

// Empties `doc` for the next document, keeping the memory its vectors hold.
void clear(Document& doc);
void clear(Item& item);

}  // namespace einvoice
