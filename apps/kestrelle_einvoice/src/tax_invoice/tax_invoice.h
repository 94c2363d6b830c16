#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tax_invoice {

// The facts a GST tax invoice (or a credit or debit note) prints, as the
// renderer reads them. Money is counted in whole paise and quantities and
// rates in thousandths, so that what is printed is exactly what was priced.

struct TaxParty {
  std::string name;
  std::vector<std::string> address_lines;
  std::string location;  // city or town
  std::string pin;
  std::string gstin;  // "URP" for an unregistered or overseas recipient
  std::string state_name;
  std::string state_code;  // two digits, "96" for a place outside India
};

enum class TaxDocumentType { kInvoice, kCreditNote, kDebitNote };

struct TaxInvoiceLine {
  std::string number;  // the document's own serial number for the line
  std::string description;
  std::string hsn;  // HSN for goods, SAC (99…) for services
  std::int64_t quantity_thousandths = 0;
  std::string unit;  // the portal's unit code, e.g. "NOS", "KGS"
  std::int64_t unit_price_paise = 0;
  std::int64_t discount_paise = 0;
  std::int64_t taxable_value_paise = 0;
  std::int64_t gst_rate_thousandths = 0;  // 18 % is 18000
  std::int64_t cgst_paise = 0;
  std::int64_t sgst_paise = 0;
  std::int64_t igst_paise = 0;
  std::int64_t cess_paise = 0;
};

struct TaxInvoiceTotals {
  std::int64_t taxable_value_paise = 0;
  std::int64_t cgst_paise = 0;
  std::int64_t sgst_paise = 0;
  std::int64_t igst_paise = 0;
  std::int64_t cess_paise = 0;
  std::int64_t other_charges_paise = 0;
  std::int64_t discount_paise = 0;
  std::int64_t round_off_paise = 0;
  std::int64_t total_paise = 0;
};

// What the Invoice Registration Portal answered: from then on the document
// is a registered e-invoice, and its printed copy carries the IRN and the
// portal's signed QR code.
struct PortalAnswer {
  std::string irn;
  std::string ack_no;
  std::string ack_date;
  std::string signed_qr_code;
};

struct TaxInvoice {
  TaxParty seller;
  TaxParty buyer;
  TaxDocumentType type = TaxDocumentType::kInvoice;
  std::string number;
  std::string date;  // dd/mm/yyyy, as the document gives it
  std::string place_of_supply_code;
  std::string place_of_supply_name;
  bool reverse_charge = false;
  std::vector<TaxInvoiceLine> lines;
  TaxInvoiceTotals totals;
  std::optional<PortalAnswer> portal;
};

}  // namespace tax_invoice
