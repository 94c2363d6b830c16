#include <gtest/gtest.h>

#include "app_run.h"
#include "text_test_support.h"

using test_support::join_lines;
using test_support::RunsQuietlyTo;

namespace gateway_rows {

namespace {

TEST(AgingCommand, ReportsTheSampleLedger) {
  EXPECT_TRUE(
      RunsQuietlyTo({"aging"}, join_lines({
                                   "",
                                   "\u23F3 Calculating 30-60-90 Day Aging & Debit Note Matching...",
                                   " Reconciled Invoices: 2 | Total Adjustment: INR 11800.00",
                                   " Bucket 0-30 Days   : INR 50000.00",
                                   " Bucket 31-60 Days  : INR 0.00",
                                   " Bucket 61-90 Days  : INR 111800.00",
                                   " Bucket >90 Days    : INR 0.00",
                                   " Total Outstanding  : INR 161800.00",
                               })));
}

}  // namespace

}  // namespace gateway_rows
