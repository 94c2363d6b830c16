/*
 * Tests the offline e-invoice acknowledgement against exact expected values. It covers the IRN
 * digest and the trimming before it, how the acknowledgement number truncates and saturates, the
 * UTC date and RFC 3339 formats, and the assembled acknowledgement. The clocks are lambdas: either
 * fixed_clock, which returns one instant on every read, or a scripted list of readings, so every
 * expected string is exact. The acknowledgement tests reuse the first MakeIrn digest, because the
 * constant financial year and document type leave only the supplier and the number to vary.
 */
#include "invoice/eway_einvoice_portal_pusher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace invoice {

using base::UtcClock;
using base::UtcTime;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// One supplier GSTIN for every test, so a digest expected in one test also holds in another.
constexpr std::string_view kSupplier = "07AAAAA0000A1Z5";
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

UtcTime at(sys_days day, nanoseconds since_midnight) { return UtcTime(day) + since_midnight; }

// Every read returns the same instant, so the document date and the acknowledgement time come from
// one moment.
UtcClock fixed_clock(UtcTime time) {
  return [time] { return time; };
}

// Digests computed once with `printf %s TEXT | sha256sum`.
TEST(MakeIrn, IsTheSha256OfTheJoinedIdentity) {
  EXPECT_EQ(make_irn(kSupplier, "2026-2027", "INV", "INV-2026-0001"),
            "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3");
  EXPECT_EQ(make_irn(kSupplier, "2026-2027", "INV", "DEMO-INV-001"),
            "02dd199167fd12393613f97e20937cd9c6fd13f2b5576b6edba6199730f6757a");
  // An empty number still hashes the three ':' separators with the other fields, giving a full
  // digest rather than an empty IRN.
  EXPECT_EQ(make_irn(kSupplier, "2026-2027", "INV", ""),
            "f3ab55df1ceaee9506bbd410bd648ea363976e0bdc13b2101dc7021548340fe7");
}

TEST(MakeIrn, IgnoresUnicodeWhiteSpaceAroundEachField) {
  const std::string plain = make_irn(kSupplier, "2026-2027", "INV", "INV-2026-0001");
  EXPECT_EQ(make_irn(kSupplier, "2026-2027", "INV", "  INV-2026-0001\t\n"), plain);
  // No-break space, ideographic space, line separator, tab and line feed are all trimmed, so each
  // call hashes the same identity as `plain`.
  EXPECT_EQ(make_irn("\u00A007AAAAA0000A1Z5\u3000", " 2026-2027", "INV\u2028", "INV-2026-0001"),
            plain);
  // Blanks inside the number are part of it.
  EXPECT_NE(make_irn(kSupplier, "2026-2027", "INV", "INV-2026 0001"), plain);
  EXPECT_NE(make_irn(kSupplier, "2026-2027", "INV", "inv-2026-0001"), plain);
}

TEST(MakeIrn, IsAlways64LowercaseHexDigits) {
  for (std::string_view number : {"", "x", "INV-2026-0001", "दस्तावेज़-७", "\xff\xfe"}) {
    const std::string irn = make_irn(kSupplier, "2026-2027", "INV", number);
    ASSERT_EQ(irn.size(), 64u) << number;
    EXPECT_EQ(irn.find_first_not_of("0123456789abcdef"), std::string::npos) << irn;
  }
}

TEST(MakeAckNo, TruncatesTheAssessableValueAndAddsTheBase) {
  // kMax − kAckNumberBase is the largest whole value that can take the base without wrapping; the
  // double just below it must add normally.
  const double below_limit =
      std::nextafter(18446743961476106049.0, 0.0);  // the largest that still fits
  struct Case {
    double total;
    std::uint64_t expected;
  };
  // Each total is scaled by kAssessableShare first: 295000 × 0.8475 = 250012.5 truncates to
  // 250012, and 250012 + 112233445566 = 112233695578. 177000 gives 150007.5, hence 112233595573. A
  // scaled denormal stays positive but truncates to 0.
  const Case cases[] = {
      {295000, 112233695578u},
      {118000, 112233545571u},
      {177000, 112233595573u},
      {0, 112233445566u},
      {-0.0, 112233445566u},
      {1.17, 112233445566u},  // 0.991575 truncates to 0
      {-295000, 112233445566u},
      {-std::numeric_limits<double>::infinity(), 112233445566u},
      {std::numeric_limits<double>::quiet_NaN(), 112233445566u},
      {std::numeric_limits<double>::denorm_min(), 112233445566u},
      {std::numeric_limits<double>::infinity(), kMax},
      {1e300, kMax},
      {std::numeric_limits<double>::max(), kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_ack_no(c.total * kAssessableShare), c.expected) << c.total;
  }
  // Around the largest assessable value whose number still fits in 64 bits.
  EXPECT_EQ(make_ack_no(below_limit), static_cast<std::uint64_t>(below_limit) + kAckNumberBase);
  EXPECT_LT(make_ack_no(below_limit), kMax);
  EXPECT_EQ(make_ack_no(std::nextafter(below_limit, 1e30)), kMax);
  // The double just below 2^64 is 2^64 − 2048, which is still above the bound after truncation, so
  // it saturates like 2^64 itself.
  EXPECT_EQ(make_ack_no(18446744073709551616.0), kMax);  // 2^64
  EXPECT_EQ(make_ack_no(std::nextafter(18446744073709551616.0, 0.0)), kMax);
}

TEST(FormatRfc3339, ShowsTheShortestExactFraction) {
  const sys_days day = 2026y / 12 / 14;
  const nanoseconds base = 8h + 45min + 12s;
  struct Case {
    nanoseconds fraction;
    std::string_view expected;
  };
  // 120us is 120000 ns, a whole number of microseconds but not of milliseconds, so it prints six
  // digits with leading zeros. 123456700ns leaves 700 ns over and needs all nine.
  const Case cases[] = {
      {0ns, "2026-12-14T08:45:12+00:00"},
      {123ms, "2026-12-14T08:45:12.123+00:00"},
      {1ms, "2026-12-14T08:45:12.001+00:00"},
      {123456us, "2026-12-14T08:45:12.123456+00:00"},
      {120us, "2026-12-14T08:45:12.000120+00:00"},
      {123456700ns, "2026-12-14T08:45:12.123456700+00:00"},
      {1ns, "2026-12-14T08:45:12.000000001+00:00"},
      {999999999ns, "2026-12-14T08:45:12.999999999+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_rfc3339(at(day, base + c.fraction)), c.expected);
  }
  EXPECT_EQ(format_rfc3339(at(sys_days(2000y / 1 / 1), 0ns)), "2000-01-01T00:00:00+00:00");
  EXPECT_EQ(format_rfc3339(at(sys_days(2024y / 2 / 29), 23h + 59min + 59s + 5ms)),
            "2024-02-29T23:59:59.005+00:00");
  // Before the epoch the fraction still counts up from the whole second.
  EXPECT_EQ(format_rfc3339(UtcTime(-1ns)), "1969-12-31T23:59:59.999999999+00:00");
  // The date floors to the day too, so one nanosecond before the epoch still belongs to the
  // previous day.
  EXPECT_EQ(format_utc_date(UtcTime(-1ns)), "1969-12-31");
  EXPECT_EQ(format_utc_date(at(day, 23h)), "2026-12-14");
}

TEST(AcknowledgeEinvoice, FillsEveryFieldFromTheClockAndTheTotal) {
  // The 700 ns remainder forces the nine-digit fraction; 295000 gives the same number as in the
  // MakeAckNo cases.
  const UtcTime time = at(2026y / 12 / 14, 8h + 45min + 12s + 123456700ns);
  const EInvoiceAck ack = acknowledge_einvoice(kSupplier, "INV-2026-0001", "27BBBBB1111B1Z2",
                                               295000, fixed_clock(time));
  EXPECT_EQ(ack.ack_no, 112233695578u);
  EXPECT_EQ(ack.ack_timestamp, "2026-12-14T08:45:12.123456700+00:00");
  // Same digest as the first MakeIrn case, since the supplier, year, document type and number all
  // match it.
  EXPECT_EQ(ack.irn, "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3");
  EXPECT_EQ(ack.signed_qr,
            "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|DATE:2026-12-14|VAL:295000.00|IRN:"
            "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3");
}

TEST(AcknowledgeEinvoice, IrnDependsOnlyOnSupplierAndNumber) {
  const EInvoiceAck first =
      acknowledge_einvoice(kSupplier, "INV-2026-0001", "27BBBBB1111B1Z2", 295000,
                           fixed_clock(UtcTime(sys_days(2026y / 1 / 1))));
  // Padded number, empty buyer, negative total and a later date; only the trimmed number and the
  // supplier reach the IRN.
  const EInvoiceAck other = acknowledge_einvoice(kSupplier, " INV-2026-0001 ", "", -1,
                                                 fixed_clock(UtcTime(sys_days(2031y / 7 / 9))));
  EXPECT_EQ(first.irn, other.irn);
  // −1 scales to a negative assessable value, so the number is the bare base instead of
  // 112233695578.
  EXPECT_NE(first.ack_no, other.ack_no);
  // The QR text keeps the number as given, blanks and all.
  EXPECT_NE(other.signed_qr.find("|DOC: INV-2026-0001 |DATE:2031-07-09|VAL:-1.00|"),
            std::string::npos)
      << other.signed_qr;
  EXPECT_NE(acknowledge_einvoice("27AAAAA0000A1Z5", "INV-2026-0001", "", 1,
                                 fixed_clock(UtcTime(sys_days(2026y / 1 / 1))))
                .irn,
            first.irn);
}

TEST(AcknowledgeEinvoice, ReadsTheClockTwiceDatingDocumentThenAcknowledgement) {
  // A call that straddles midnight: the document is dated before it, the
  // acknowledgement after it.
  std::vector<UtcTime> readings = {at(2026y / 12 / 14, 23h + 59min + 59s + 999ms),
                                   at(2026y / 12 / 15, 1ms)};
  std::size_t next = 0;
  const EInvoiceAck ack =
      acknowledge_einvoice(kSupplier, "INV-9", "", 0, [&] { return readings.at(next++); });
  EXPECT_EQ(next, 2u);
  EXPECT_NE(ack.signed_qr.find("|DATE:2026-12-14|"), std::string::npos) << ack.signed_qr;
  EXPECT_EQ(ack.ack_timestamp, "2026-12-15T00:00:00.001+00:00");
}

TEST(AcknowledgeEinvoice, TotalsAtTheEdgesOfTheRangeStillAcknowledge) {
  const UtcClock clock = fixed_clock(UtcTime(sys_days(2026y / 12 / 14)));
  struct Case {
    double total;
    std::string_view value;
    std::uint64_t ack_no;
  };
  // NaN of either sign prints with no sign, while infinities keep theirs. +inf saturates the
  // number; −inf and NaN fall back to the base.
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "|VAL:NaN|", 112233445566u},
      {-std::numeric_limits<double>::quiet_NaN(), "|VAL:NaN|", 112233445566u},
      {std::numeric_limits<double>::infinity(), "|VAL:inf|", kMax},
      {-std::numeric_limits<double>::infinity(), "|VAL:-inf|", 112233445566u},
      {0.125, "|VAL:0.12|", 112233445566u},  // display rounding: ties to even
      // The total is shown as given, so a negative zero keeps its sign.
      {-0.0, "|VAL:-0.00|", 112233445566u},
      {std::numeric_limits<double>::denorm_min(), "|VAL:0.00|", 112233445566u},
      {-std::numeric_limits<double>::denorm_min(), "|VAL:-0.00|", 112233445566u},
      // Every digit of the exact value of -1e308.
      {-1e308,
       "|VAL:-"
       "1000000000000000010979063629440455417404923096773118463368106829031575854049114915371633289"
       "7849468889906124966972117251561159028374314008832830700919814604603127166450293302718569748"
       "9699588559043338384466165001178426897626212945177628091195786707458122783970171784415105291"
       "802893207873272974885715430223118336.00|",
       112233445566u},
  };
  for (const Case& c : cases) {
    const EInvoiceAck ack = acknowledge_einvoice(kSupplier, "N", "", c.total, clock);
    EXPECT_NE(ack.signed_qr.find(c.value), std::string::npos) << ack.signed_qr;
    EXPECT_EQ(ack.ack_no, c.ack_no);
  }
}

}  // namespace

}  // namespace invoice
