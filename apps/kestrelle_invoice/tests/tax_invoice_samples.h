#pragma once

// Tax invoices the renderer's tests and benchmarks print: a supplier in
// Karnataka, a recipient in Maharashtra or Karnataka, and as many lines as a
// case needs, each priced in whole paise.

#include <cstdint>
#include <string>

#include "tax_invoice/tax_invoice.h"

namespace test_support {

// Paise of `rate_thousandths` (per cent, in thousandths) of `paise`, halves
// away from zero.
inline std::int64_t tax_on(std::int64_t paise, std::int64_t rate_thousandths) {
  const std::int64_t scaled = paise * rate_thousandths;
  return (scaled + (scaled >= 0 ? 50'000 : -50'000)) / 100'000;
}

// A text shaped like the portal's signed QR payload (a JSON Web Token):
// three base64url parts, about 900 characters.
inline std::string sample_signed_qr(const std::string& number) {
  std::string token =
      "eyJhbGciOiJSUzI1NiIsImtpZCI6IjQ0NDQwNUM3ODFFNDgyNTA3MkIzNENBNEY4QkRDNjA2Qzg2QjU3MjAiLCJ0eXAi"
      "OiJKV1QifQ.";
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::uint32_t state = 2166136261u;
  for (char c : number) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  for (int i = 0; i < 560; ++i) {
    state = state * 1664525u + 1013904223u;
    token += alphabet[state >> 26];
  }
  token += '.';
  for (int i = 0; i < 342; ++i) {
    state = state * 1664525u + 1013904223u;
    token += alphabet[state >> 26];
  }
  return token;
}

struct SampleOptions {
  int lines = 10;
  bool interstate = true;
  bool portal = true;
  std::string buyer_name = "Apex Global Logistics Ltd";
  // Added to every unit price, so that a batch's documents differ in every
  // amount.
  std::int64_t price_offset_paise = 0;
};

inline tax_invoice::TaxInvoice sample_tax_invoice(const SampleOptions& options = {}) {
  tax_invoice::TaxInvoice invoice;
  invoice.seller = {.name = "Veldmoran Kestrelle Enterprise Pvt Ltd",
                    .address_lines = {"No. 14, 2nd Floor, Residency Road", "Shanthala Nagar"},
                    .location = "Bengaluru",
                    .pin = "560025",
                    .gstin = "29AAFCC9980M1ZR",
                    .state_name = "Karnataka",
                    .state_code = "29"};
  invoice.buyer = {.name = options.buyer_name,
                   .address_lines = {"Plot C-66, G Block, Bandra Kurla Complex"},
                   .location = options.interstate ? "Mumbai" : "Mysuru",
                   .pin = options.interstate ? "400051" : "570001",
                   .gstin = options.interstate ? "27AAPFU0939F1ZV" : "29AAPFU0939F1ZX",
                   .state_name = options.interstate ? "Maharashtra" : "Karnataka",
                   .state_code = options.interstate ? "27" : "29"};
  invoice.number = "KV/2026-27/0042";
  invoice.date = "14/12/2026";
  invoice.place_of_supply_code = invoice.buyer.state_code;
  invoice.place_of_supply_name = invoice.buyer.state_name;
  static const char* const kGoods[] = {"Industrial barcode scanner", "Thermal receipt printer",
                                       "Cash drawer, steel", "POS terminal 15 inch touch",
                                       "Kestrelle server licence, one year"};
  static const char* const kHsn[] = {"84716060", "84433250", "94032090", "84705000", "997331"};
  for (int i = 1; i <= options.lines; ++i) {
    tax_invoice::TaxInvoiceLine line;
    line.number = std::to_string(i);
    const int kind = (i - 1) % 5;
    line.description = std::string(kGoods[kind]);
    if (options.lines > 10) {
      // Long documents name each line once, so that a reader can count them.
      char tag[24];
      std::snprintf(tag, sizeof tag, " item-%03d", i);
      line.description += tag;
    }
    line.hsn = kHsn[kind];
    line.quantity_thousandths = (i % 4 + 1) * 1000;
    line.unit = kind == 4 ? "OTH" : "NOS";
    const std::int64_t unit_price_paise = 1'250'000 + 37'550 * i + options.price_offset_paise;
    line.unit_price_thousandths = unit_price_paise * 10;
    line.discount_paise = i % 3 == 0 ? 50'000 : 0;
    line.taxable_value_paise =
        unit_price_paise * line.quantity_thousandths / 1000 - line.discount_paise;
    line.gst_rate_thousandths = 18'000;
    if (options.interstate) {
      line.igst_paise = tax_on(line.taxable_value_paise, 18'000);
    } else {
      line.cgst_paise = tax_on(line.taxable_value_paise, 9'000);
      line.sgst_paise = line.cgst_paise;
    }
    invoice.totals.taxable_value_paise += line.taxable_value_paise;
    invoice.totals.cgst_paise += line.cgst_paise;
    invoice.totals.sgst_paise += line.sgst_paise;
    invoice.totals.igst_paise += line.igst_paise;
    invoice.lines.push_back(std::move(line));
  }
  const std::int64_t exact = invoice.totals.taxable_value_paise + invoice.totals.cgst_paise +
                             invoice.totals.sgst_paise + invoice.totals.igst_paise;
  // Rounded to whole rupees, as invoices usually are.
  invoice.totals.total_paise = (exact + 50) / 100 * 100;
  invoice.totals.round_off_paise = invoice.totals.total_paise - exact;
  if (options.portal) {
    invoice.portal = tax_invoice::PortalAnswer{
        .irn = "23f498ee41441ecad30f72ba5b9907506c3df70a17b0e0dff46b76a786400662",
        .ack_no = "112610045678901",
        .ack_date = "14/12/2026 11:42:07",
        .signed_qr_code = sample_signed_qr(invoice.number)};
  }
  return invoice;
}

}  // namespace test_support
