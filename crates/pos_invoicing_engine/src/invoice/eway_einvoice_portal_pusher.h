#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace invoice {

// The offline e-invoice acknowledgement: what the government portal would
// answer for a tax invoice, made locally. Nothing is sent and nothing is
// signed; "signed QR" is only what the portal calls the text.

inline constexpr std::string_view kEinvoiceFinancialYear = "2026-2027";
inline constexpr std::string_view kEinvoiceDocType = "INV";
inline constexpr std::uint64_t kAckNumberBase = 112233445566u;
// Share of the invoice total taken as its assessable value.
inline constexpr double kAssessableShare = 0.8475;

// The document as it would be registered with the portal.
struct EInvoiceRequest {
  std::string supplier_gstin;
  std::string financial_year;
  std::string doc_type;
  std::string invoice_no;
  std::string doc_date;  // YYYY-MM-DD, UTC
  std::string buyer_gstin;
  double assessable_value = 0.0;  // rupees
  double total_value = 0.0;       // rupees
};

struct EInvoiceAck {
  std::string ack_timestamp;  // RFC 3339, UTC, "+00:00"
  std::string irn;            // 64 lowercase hex digits
  std::string signed_qr;
  std::uint64_t ack_no = 0;
};

// Builds the request and its acknowledgement. The clock is read twice, once
// for the document date and once for the acknowledgement time, as the portal
// stamps them separately. Accepts any text and any total.
EInvoiceAck acknowledge_einvoice(std::string_view supplier_gstin, std::string_view invoice_no,
                                 std::string_view buyer_gstin, double total,
                                 const base::UtcClock& clock);

// The Invoice Reference Number: SHA-256 over the four identity fields, each
// trimmed of Unicode white space and joined with ':', in lowercase hex.
std::string make_irn(std::string_view supplier_gstin, std::string_view financial_year,
                     std::string_view doc_type, std::string_view invoice_no);

// The acknowledgement number: the assessable value truncated to a whole
// number (NaN and negatives give 0) plus the base, saturating at 2^64 - 1.
std::uint64_t make_ack_no(double assessable_value);

// "2026-12-14".
std::string format_utc_date(base::UtcTime time);

// "2026-12-14T08:45:12+00:00", with ".123", ".123456" or ".123456789" when
// the second has a fraction.
std::string format_rfc3339(base::UtcTime time);

}  // namespace invoice
