#pragma once

#include <string>
#include <vector>

namespace invoice {

// The records of a tax invoice. Money is held in rupees as doubles, rates in
// percent (18.0 is 18 %). Nothing here validates its fields: a GSTIN of the
// wrong length or a negative quantity is carried as given.

// One business party: the supplier or a buyer.
struct Party {
  std::string name;
  std::string gstin;  // 15 characters when well formed
  std::string address;
  std::string state;
  std::string state_code;  // two-digit GST state code, such as "07"
};

// One line as the caller supplies it, before pricing.
struct LineItem {
  std::string description;
  std::string hsn;
  double quantity = 0.0;
  double rate = 0.0;  // per unit, before tax
  double gst_rate = 0.0;
};

// One priced line: the item's fields followed by the amounts computed for it.
struct InvoiceLine {
  std::string description;
  std::string hsn;
  double quantity = 0.0;
  double rate = 0.0;
  double gst_rate = 0.0;
  double taxable_value = 0.0;
  double cgst = 0.0;
  double sgst = 0.0;
  double igst = 0.0;
  double total = 0.0;
};

struct Invoice {
  std::string invoice_no;
  std::string invoice_date;
  Party supplier;
  Party buyer;
  std::vector<InvoiceLine> lines;
  double taxable_subtotal = 0.0;
  double total_cgst = 0.0;
  double total_sgst = 0.0;
  double total_igst = 0.0;
  double grand_total = 0.0;
};

}  // namespace invoice
