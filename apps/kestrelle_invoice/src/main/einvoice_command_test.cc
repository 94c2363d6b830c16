#include <gtest/gtest.h>

#include <string>

#include "ack_timestamp_mask.h"
#include "app_run.h"
#include "einvoice_test_support.h"
#include "lib/einvoicing.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"
#include "main/console.h"
#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::einvoice_report;
using test_support::join_lines;
using test_support::kDefaultIrn;
using test_support::kDefaultQrShown;
using test_support::RunsQuietlyTo;
using test_support::without_timestamp;

namespace gateway_rows {

using gateway::GatewayEngine;
using gateway::generate_einvoice;
using gateway::make_gateway_engine;

using base::TextOut;
using base::UtcClock;
using base::UtcTime;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const UtcClock kClock = [] { return UtcTime(sys_days(2026y / 12 / 14)) + 8h + 45min + 12s + 5ms; };

std::string report(GatewayEngine& engine, std::string_view invoice_no, double total) {
  TextOut out;
  run_einvoice_command(engine, invoice_no, "27BBBBB1111B1Z2", total, kClock, out);
  return out.str();
}

TEST(EinvoiceCommand, ReportsTheAcknowledgement) {
  GatewayEngine engine = make_gateway_engine();
  EXPECT_TRUE(BytesEqual(
      join_lines({
          "",
          "🏛️ Generating Government-Compliant E-Invoice Ack for INV-2026-0001...",
          " Ack Number        : 112233595573",
          " Ack Timestamp     : 2026-12-14T08:45:12.005+00:00",
          " 64-char Hex IRN   : 8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3",
          " Offline Signed QR : GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|... [TRUNCATED]",
          " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
      }),
      report(engine, "INV-2026-0001", 177000)));
  EXPECT_EQ(engine.einvoices_acknowledged, 1u);
}

TEST(EinvoiceCommand, ShowsTheQrStartWithoutSplittingACharacter) {
  struct Case {
    std::string_view invoice_no;
    std::string_view shown;  // what the report shows of the QR text
  };
  const Case cases[] = {
      // 26 bytes of "GSTIN:...|DOC:" leave room for 14 bytes of the number.
      {"INV-2026-0001", "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|"},
      {"ABCDEFGHIJKLMNOPQRST", "GSTIN:07AAAAA0000A1Z5|DOC:ABCDEFGHIJKLMN"},
      {"", "GSTIN:07AAAAA0000A1Z5|DOC:|DATE:2026-12-"},
      // "₹" is three bytes; 13 ASCII bytes leave one byte for it, so it goes.
      {"ABCDEFGHIJKLM₹99", "GSTIN:07AAAAA0000A1Z5|DOC:ABCDEFGHIJKLM"},
      {"ABCDEFGHIJK₹99", "GSTIN:07AAAAA0000A1Z5|DOC:ABCDEFGHIJK₹"},
      // A blank before the number is shown as typed.
      {" INV-1", "GSTIN:07AAAAA0000A1Z5|DOC: INV-1|DATE:20"},
  };
  for (const Case& c : cases) {
    GatewayEngine engine = make_gateway_engine();
    const std::string text = report(engine, c.invoice_no, 1);
    const std::string line = " Offline Signed QR : " + std::string(c.shown) + "... [TRUNCATED]\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

TEST(EinvoiceCommand, CountsEveryAcknowledgementOfTheRun) {
  GatewayEngine engine = make_gateway_engine();
  for (int i = 0; i < 3; ++i) generate_einvoice(engine, "INV", "", 1, kClock);
  report(engine, "INV", 1);
  EXPECT_EQ(engine.einvoices_acknowledged, 4u);
  EXPECT_EQ(engine.invoices_compiled, 0u);
}

TEST(EinvoiceCommand, EchoesAMebibyteInvoiceNumberAndShowsOnlyTheQrStart) {
  // " INV-2026-0001-INV-2026-0001-...", one mebibyte in all.
  std::string number = " ";
  while (number.size() < 1024 * 1024) number.append("INV-2026-0001-");
  number.resize(1024 * 1024);
  GatewayEngine engine = make_gateway_engine();
  const std::string text = report(engine, number, 177000);

  // The header echoes the number whole; compared apart so that a failure
  // does not print it.
  std::string header = "\n🏛️ Generating Government-Compliant E-Invoice Ack for ";
  header.append(number).append("...\n");
  ASSERT_TRUE(text.starts_with(header)) << text.substr(0, 200);
  // The IRN is the digest of the number without its leading blank, computed
  // once with `{ printf %s 07AAAAA0000A1Z5:2026-2027:INV:; yes INV-2026-0001- |
  // tr -d '\n' | head -c 1048575; } | sha256sum`; the QR line shows the 14
  // bytes of the number that fit in its 40.
  EXPECT_TRUE(BytesEqual(
      join_lines({
          " Ack Number        : 112233595573",
          " Ack Timestamp     : 2026-12-14T08:45:12.005+00:00",
          " 64-char Hex IRN   : f10c2ff9ac178268c94225de61e22657a51e297ef7940bbe43894d5d4b89d0fe",
          " Offline Signed QR : GSTIN:07AAAAA0000A1Z5|DOC: INV-2026-0001... [TRUNCATED]",
          " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
      }),
      std::string_view(text).substr(header.size())));
}

// The total shows only in the acknowledgement number: its assessable share
// (x 0.8475) truncated, where NaN, zero, negatives and the smallest
// subnormal (whose share rounds back to itself) give 0 and the base
// 112233445566, and anything of 2^64 or more gives the largest number.
TEST(EinvoiceCommand, TotalsAtTheEdgesOfTheDoubleRange) {
  struct Case {
    std::string total;
    std::string_view ack_no;
  };
  const Case cases[] = {
      {"nan", "112233445566"},  {"-nan", "112233445566"},          {"inf", "18446744073709551615"},
      {"-inf", "112233445566"}, {"1e308", "18446744073709551615"}, {"-1e308", "112233445566"},
      {"-0", "112233445566"},   {"4.9e-324", "112233445566"},      {"-4.9e-324", "112233445566"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_TRUE(
        RunsQuietlyTo({"einvoice", "--total=" + c.total},
                      einvoice_report("INV-2026-0001", c.ack_no, kDefaultIrn, kDefaultQrShown),
                      without_timestamp));
  }
}

}  // namespace

}  // namespace gateway_rows
