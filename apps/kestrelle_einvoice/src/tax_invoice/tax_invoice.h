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
  bool service = false;  // the document's IsServc
  // A line of services, or of a value alone, may give no quantity; it then
  // prints none rather than "0 NOS".
  bool has_quantity = true;
  std::int64_t quantity_thousandths = 0;
  std::string unit;  // the portal's unit code, e.g. "NOS", "KGS"
  // In thousandths of a rupee, as the document gives it: a unit price of
  // ₹33.333 is printed so, not rounded to paise.
  std::int64_t unit_price_thousandths = 0;
  std::int64_t discount_paise = 0;
  std::int64_t taxable_value_paise = 0;
  std::int64_t gst_rate_thousandths = 0;  // 18 % is 18000
  std::int64_t cgst_paise = 0;
  std::int64_t sgst_paise = 0;
  std::int64_t igst_paise = 0;
  std::int64_t cess_paise = 0;
  // Freight, packing or tax collected at source on the line: part of the
  // line's value, though not of its taxable value.
  std::int64_t other_charges_paise = 0;
};

struct TaxInvoiceTotals {
  std::int64_t taxable_value_paise = 0;
  std::int64_t cgst_paise = 0;
  std::int64_t sgst_paise = 0;
  std::int64_t igst_paise = 0;
  std::int64_t cess_paise = 0;
  // The lines' own other charges together, and the invoice's apart from them.
  std::int64_t line_other_charges_paise = 0;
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

// What Rule 46 makes an export or a supply to an SEZ carry: its endorsement,
// with or without payment of integrated tax.
enum class SupplyKind {
  kDomestic,
  kExportWithTax,
  kExportUnderBond,
  kSezWithTax,
  kSezUnderBond,
  kDeemedExport,
};

// The shipping bill and destination of an export.
struct ExportFacts {
  std::string country;  // the country of destination as given, e.g. "US"
  std::string port;     // the port code, e.g. "INBLR4"
  std::string shipping_bill_no;
  std::string shipping_bill_date;
  std::string currency;
};

// The invoice a credit or debit note amends (Rule 53(1A)).
struct PrecedingInvoice {
  std::string number;
  std::string date;
};

// The e-way bill the portal generated with the IRN, and the transport the
// document names.
struct EwayBill {
  std::string number;
  std::string date;
  std::string valid_until;
  std::string transporter;
  std::string vehicle_no;
};

// How and where the recipient pays.
struct PaymentFacts {
  std::string payee;
  std::string account;
  std::string ifsc;  // the branch's IFSC
  std::string mode;
  std::string terms;
  std::string credit_days;
  std::optional<std::int64_t> due_paise;
};

// The copies Rule 48 names: the original for the recipient, the duplicate
// for the transporter and the triplicate for the supplier.
enum class InvoiceCopy { kOriginal, kDuplicate, kTriplicate };

struct TaxInvoice {
  TaxParty seller;
  TaxParty buyer;
  TaxDocumentType type = TaxDocumentType::kInvoice;
  std::string number;
  std::string date;  // dd/mm/yyyy, as the document gives it
  std::string place_of_supply_code;
  std::string place_of_supply_name;
  bool reverse_charge = false;
  SupplyKind supply = SupplyKind::kDomestic;
  // Printed where the goods leave from or go to another address than the
  // supplier's or the recipient's.
  std::optional<TaxParty> dispatch_from;
  std::optional<TaxParty> ship_to;
  std::optional<ExportFacts> export_facts;
  std::vector<PrecedingInvoice> preceding;
  std::optional<EwayBill> eway_bill;
  std::optional<PaymentFacts> payment;
  std::vector<TaxInvoiceLine> lines;
  TaxInvoiceTotals totals;
  std::optional<PortalAnswer> portal;
  // The copies the file carries, one after another, each marked.
  std::vector<InvoiceCopy> copies = {InvoiceCopy::kOriginal};
};

}  // namespace tax_invoice
