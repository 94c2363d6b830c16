/*
 * Runs the built program's einvoice command with each case's arguments and compares what it prints
 * with the expected acknowledgement. The acknowledgement timestamp is masked first, so a run at
 * any moment matches. Each run must also leave standard error empty and exit with status 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ack_timestamp_mask.h"
#include "process.h"
#include "text_test_support.h"

namespace test_support {

namespace {

TEST(EinvoiceE2e, PrintsTheAcknowledgement) {
  struct Case {
    std::string expected_out;
    std::vector<std::string> args;
  };
  // The second case uses the demo's step 3 invoice number and total, so it yields the same ack
  // number and IRN that the demo prints.
  const Case cases[] = {
      {join_lines({
           "",
           "🏛️ Generating Government-Compliant E-Invoice Ack for INV-2026-0001...",
           " Ack Number        : 112233595573",
           " Ack Timestamp     : <now>",
           " 64-char Hex IRN   : 8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3",
           " Offline Signed QR : GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|... [TRUNCATED]",
           " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
       }),
       {"einvoice"}},
      {join_lines({
           "",
           "🏛️ Generating Government-Compliant E-Invoice Ack for  DEMO-INV-001 ...",
           " Ack Number        : 112233695578",
           " Ack Timestamp     : <now>",
           " 64-char Hex IRN   : 02dd199167fd12393613f97e20937cd9c6fd13f2b5576b6edba6199730f6757a",
           " Offline Signed QR : GSTIN:07AAAAA0000A1Z5|DOC: DEMO-INV-001 ... [TRUNCATED]",
           " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
       }),
       {"einvoice", "-i", " DEMO-INV-001 ", "--buyer-gstin=", "-t", "295000"}},
      // Totals too large for an acknowledgement number get the largest one.
      {join_lines({
           "",
           "🏛️ Generating Government-Compliant E-Invoice Ack for INV-2026-0001...",
           " Ack Number        : 18446744073709551615",
           " Ack Timestamp     : <now>",
           " 64-char Hex IRN   : 8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3",
           " Offline Signed QR : GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|... [TRUNCATED]",
           " Portal Status     : 100% VALID & NIC COMPLIANT ✅",
       }),
       {"einvoice", "--total", "inf"}},
  };
  for (const Case& c : cases) {
    // The cases end in different arguments ("einvoice", "295000", "inf"), so the last one names
    // the failing case.
    SCOPED_TRACE(c.args.back());
    const ProcessResult result = run_kestrelle(c.args);
    // The expected text holds <now> where the run printed its clock time, so the timestamp is
    // masked before the whole output is compared byte for byte.
    EXPECT_TRUE(BytesEqual(c.expected_out, without_timestamp(result.out)));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace

}  // namespace test_support
