#include "lib/einvoicing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/gateway_engine.h"

namespace gateway {

using invoice::EInvoiceAck;

using base::UtcClock;
using base::UtcTime;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// An invoice number far longer than any portal allows, with a blank at each
// end: "INV-2026-0001-" repeated to fill one mebibyte in all.
std::string mebibyte_invoice_number() {
  constexpr std::size_t kMebibyte = 1024 * 1024;
  std::string number = " ";
  while (number.size() < kMebibyte - 1) number.append("INV-2026-0001-");
  number.resize(kMebibyte - 1);
  number.push_back(' ');
  return number;
}

TEST(GenerateEinvoice, AcknowledgesAMebibyteInvoiceNumberWhole) {
  const std::string number = mebibyte_invoice_number();
  ASSERT_EQ(number.size(), 1048576u);
  GatewayEngine engine = make_gateway_engine();
  const UtcClock clock = [] { return UtcTime(sys_days(2026y / 12 / 14)) + 8h + 45min + 12s; };
  const EInvoiceAck ack = generate_einvoice(engine, number, "27BBBBB1111B1Z2", 177000, clock);

  // The digest of "07AAAAA0000A1Z5:2026-2027:INV:" and the number without its
  // blanks, computed once with
  // `{ printf %s 07AAAAA0000A1Z5:2026-2027:INV:; yes INV-2026-0001- | tr -d '\n' | head -c 1048574;
  // } | sha256sum`.
  constexpr std::string_view kIrn =
      "212ccc5eaee351874b0f2a2128d419401733497cb4fed4549756cc81ac2a75dc";
  EXPECT_EQ(ack.irn, kIrn);
  EXPECT_EQ(ack.ack_no, 112233595573u);
  EXPECT_EQ(ack.ack_timestamp, "2026-12-14T08:45:12+00:00");
  EXPECT_EQ(engine.einvoices_acknowledged, 1u);

  // The QR text carries the whole number, blanks included. Compared in parts
  // so that a failure does not print two mebibytes.
  constexpr std::string_view kBefore = "GSTIN:07AAAAA0000A1Z5|DOC:";
  std::string after = "|DATE:2026-12-14|VAL:177000.00|IRN:";
  after.append(kIrn);
  ASSERT_EQ(ack.signed_qr.size(), kBefore.size() + number.size() + after.size());
  EXPECT_TRUE(ack.signed_qr.starts_with(kBefore));
  EXPECT_TRUE(ack.signed_qr.compare(kBefore.size(), number.size(), number) == 0)
      << "the number in the QR text differs";
  EXPECT_EQ(ack.signed_qr.substr(kBefore.size() + number.size()), after);
}

}  // namespace

}  // namespace gateway
