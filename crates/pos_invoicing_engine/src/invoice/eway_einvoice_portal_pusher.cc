#include "invoice/eway_einvoice_portal_pusher.h"

#include <nettle/sha2.h>

#include <charconv>
#include <limits>

#include "text/number_format.h"
#include "text/unicode_text.h"

namespace invoice {

using text::append_fixed;
using text::trim_white_space;

using base::UtcClock;
using base::UtcTime;

namespace {

// Appends `value` in decimal, zero-padded on the left to `width` digits.
void append_padded(std::string& out, long long value, int width) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  for (auto length = end - digits; length < width; ++length) out.push_back('0');
  out.append(digits, end);
}

void append_date(std::string& out, std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  append_padded(out, static_cast<int>(date.year()), 4);
  out.push_back('-');
  append_padded(out, static_cast<unsigned>(date.month()), 2);
  out.push_back('-');
  append_padded(out, static_cast<unsigned>(date.day()), 2);
}

}  // namespace

std::string make_irn(std::string_view supplier_gstin, std::string_view financial_year,
                     std::string_view doc_type, std::string_view invoice_no) {
  std::string identity;
  identity.reserve(supplier_gstin.size() + financial_year.size() + doc_type.size() +
                   invoice_no.size() + 3);
  identity.append(trim_white_space(supplier_gstin));
  identity.push_back(':');
  identity.append(trim_white_space(financial_year));
  identity.push_back(':');
  identity.append(trim_white_space(doc_type));
  identity.push_back(':');
  identity.append(trim_white_space(invoice_no));

  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, identity.size(), reinterpret_cast<const std::uint8_t*>(identity.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);

  constexpr std::string_view kHex = "0123456789abcdef";
  std::string irn;
  irn.reserve(2 * sizeof digest);
  for (std::uint8_t byte : digest) {
    irn.push_back(kHex[byte >> 4]);
    irn.push_back(kHex[byte & 0x0f]);
  }
  return irn;
}

std::uint64_t make_ack_no(double assessable_value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // 2^64 is exact as a double; every double below it truncates into range.
  constexpr double kTwoTo64 = 18446744073709551616.0;
  std::uint64_t whole = 0;
  if (assessable_value >= kTwoTo64) {
    whole = kMax;
  } else if (assessable_value > 0.0) {  // false for NaN
    whole = static_cast<std::uint64_t>(assessable_value);
  }
  // Totals beyond about 2.18e19 rupees would wrap past the largest number;
  // they get the largest number instead, so a bigger total never yields a
  // smaller acknowledgement.
  return whole > kMax - kAckNumberBase ? kMax : whole + kAckNumberBase;
}

std::string format_utc_date(UtcTime time) {
  std::string out;
  append_date(out, std::chrono::floor<std::chrono::days>(time));
  return out;
}

std::string format_rfc3339(UtcTime time) {
  using namespace std::chrono;
  const sys_days day = floor<days>(time);
  const hh_mm_ss clock(floor<seconds>(time) - day);
  const long long nanos = (time - floor<seconds>(time)).count();

  std::string out;
  out.reserve(35);
  append_date(out, day);
  out.push_back('T');
  append_padded(out, clock.hours().count(), 2);
  out.push_back(':');
  append_padded(out, clock.minutes().count(), 2);
  out.push_back(':');
  append_padded(out, clock.seconds().count(), 2);
  // The shortest of milli-, micro- and nanoseconds that shows the fraction
  // exactly; a whole second shows none.
  if (nanos != 0) {
    out.push_back('.');
    if (nanos % 1'000'000 == 0) {
      append_padded(out, nanos / 1'000'000, 3);
    } else if (nanos % 1'000 == 0) {
      append_padded(out, nanos / 1'000, 6);
    } else {
      append_padded(out, nanos, 9);
    }
  }
  out.append("+00:00");
  return out;
}

EInvoiceAck acknowledge_einvoice(std::string_view supplier_gstin, std::string_view invoice_no,
                                 std::string_view buyer_gstin, double total,
                                 const UtcClock& clock) {
  EInvoiceRequest request{
      .supplier_gstin = std::string(supplier_gstin),
      .financial_year = std::string(kEinvoiceFinancialYear),
      .doc_type = std::string(kEinvoiceDocType),
      .invoice_no = std::string(invoice_no),
      .doc_date = format_utc_date(clock()),
      .buyer_gstin = std::string(buyer_gstin),
      .assessable_value = total * kAssessableShare,
      .total_value = total,
  };

  EInvoiceAck ack;
  ack.irn = make_irn(request.supplier_gstin, request.financial_year, request.doc_type,
                     request.invoice_no);
  ack.ack_no = make_ack_no(request.assessable_value);
  // A call that straddles midnight dates the document one day and the
  // acknowledgement the next, as the portal would.
  ack.ack_timestamp = format_rfc3339(clock());

  // The QR text carries the fields untrimmed, as the document states them.
  std::string& qr = ack.signed_qr;
  qr.reserve(64 + request.supplier_gstin.size() + request.invoice_no.size() + ack.irn.size());
  qr.append("GSTIN:").append(request.supplier_gstin);
  qr.append("|DOC:").append(request.invoice_no);
  qr.append("|DATE:").append(request.doc_date);
  qr.append("|VAL:");
  append_fixed(qr, request.total_value, 2);
  qr.append("|IRN:").append(ack.irn);
  return ack;
}

}  // namespace invoice
