#include "lib/pos_router.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace gateway {

namespace {

struct SplitCase {
  bool interstate;
  double igst;
  double cgst;
  double sgst;
  double total;
  std::string_view buyer_state;
  double taxable_value;
  double gst_rate = 18.0;
};

std::string describe(const SplitCase& c) {
  return "buyer " + testing::PrintToString(std::string(c.buyer_state)) + ", value " +
         testing::PrintToString(c.taxable_value) + ", rate " + testing::PrintToString(c.gst_rate);
}

// Amounts are compared as doubles, exactly: a rounded amount is the double
// nearest its paise and carries no residue.
TEST(RoutePos, SplitsByPlaceOfSupply) {
  const SplitCase cases[] = {
      {true, 18000.0, 0.0, 0.0, 18000.0, "27", 100000},
      {false, 0.0, 9000.0, 9000.0, 18000.0, "07", 100000},
      // 22.5 paise rounds up; the halves are 11.25 paise each and round down,
      // so intrastate comes to a paisa less.
      {true, 0.23, 0.0, 0.0, 0.23, "27", 1.25},
      {false, 0.0, 0.11, 0.11, 0.22, "07", 1.25},
      // Here the halves are ties themselves and each rounds up: a paisa more.
      {true, 0.45, 0.0, 0.0, 0.45, "27", 2.5},
      {false, 0.0, 0.23, 0.23, 0.46, "07", 2.5},
      {true, 0.01, 0.0, 0.0, 0.01, "27", 0.05},
      {false, 0.0, 0.0, 0.0, 0.0, "07", 0.05},
      // Halves round away from zero, so a negative value mirrors the positive.
      {true, -18000.0, 0.0, 0.0, -18000.0, "27", -100000},
      {false, 0.0, -9000.0, -9000.0, -18000.0, "07", -100000},
      {true, -0.23, 0.0, 0.0, -0.23, "27", -1.25},
      {false, 0.0, -0.11, -0.11, -0.22, "07", -1.25},
      {false, 0.0, -0.23, -0.23, -0.46, "07", -2.5},
      {true, 0.0, 0.0, 0.0, 0.0, "27", 0},
      {true, 0.0, 0.0, 0.0, 0.0, "27", 100000, 0},
      {true, 1.5, 0.0, 0.0, 1.5, "29", 30, 5},
      {false, 0.0, 0.75, 0.75, 1.5, "07", 30, 5},
      // Decimal ties that the binary product lands just below: the order of
      // operations decides these, and rounding the bare product would give a
      // paisa more.
      {true, 0.14, 0.0, 0.0, 0.14, "27", 2.9, 5},
      {true, 1.03, 0.0, 0.0, 1.03, "27", 5.75, 18},
      {false, 0.0, 0.14, 0.14, 0.28, "07", 5.8, 5},
      {false, 0.0, 1.01, 1.01, 2.02, "07", 7.25, 28},
      {true, 222.22, 0.0, 0.0, 222.22, "27", 1234.56},
      {false, 0.0, 111.11, 111.11, 222.22, "07", 1234.56},
      {true, 0.07, 0.0, 0.0, 0.07, "27", 0.25, 28},
      {false, 0.0, 0.04, 0.04, 0.08, "07", 0.25, 28},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(describe(c));
    const GstSplit split = route_pos("07", c.buyer_state, c.taxable_value, c.gst_rate);
    EXPECT_EQ(c.interstate, split.is_interstate);
    EXPECT_EQ(c.igst, split.igst_amount);
    EXPECT_EQ(c.cgst, split.cgst_amount);
    EXPECT_EQ(c.sgst, split.sgst_amount);
    EXPECT_EQ(c.total, split.total_gst);
    EXPECT_EQ(c.taxable_value, split.taxable_value);
  }
}

// Only the trimmed codes decide, byte for byte.
TEST(RoutePos, ComparesTrimmedCodesExactly) {
  struct Case {
    bool interstate;
    std::string_view seller;
    std::string_view buyer;
  };
  const Case cases[] = {
      {false, "07", "07"},
      {false, "07", " 07 "},
      {false, "07", "\t07\n"},
      {false, "07", "\u00A007\u3000"},  // no-break and ideographic spaces
      {false, "07", "\u200307\u2028"},  // em space, line separator
      {false, " 07\r\n", "07"},         // the seller's side is trimmed too
      {false, "", ""},
      {false, "", " \u00A0"},
      {true, "07", "7"},
      {true, "07", "007"},
      {true, "07", "0 7"},
      {true, "07", "Delhi"},
      {true, "07", "delhi"},
      {true, "07", ""},
      {true, "07", "   "},
      {true, "07", "27"},
      {true, "07", "\u200B07"},       // zero-width space is not white space
      {true, "07", "\uFF100\uFF17"},  // fullwidth digits are other bytes
      {true, "DL", "dl"},
      {true, "07", std::string_view("07\0", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.seller)) + " to " +
                 testing::PrintToString(std::string(c.buyer)));
    const GstSplit split = route_pos(c.seller, c.buyer, 100000, 18);
    EXPECT_EQ(c.interstate, split.is_interstate);
    EXPECT_EQ(c.interstate ? 18000.0 : 0.0, split.igst_amount);
    EXPECT_EQ(c.interstate ? 0.0 : 9000.0, split.cgst_amount);
  }
}

TEST(RoutePos, CarriesTheRatesApplied) {
  const GstSplit inter = route_pos("07", "27", 100000, 18);
  ASSERT_TRUE(std::holds_alternative<Igst>(inter.rate_split));
  EXPECT_EQ(18.0, std::get<Igst>(inter.rate_split).igst_rate);

  const GstSplit intra = route_pos("07", "07", 100000, 5);
  ASSERT_TRUE(std::holds_alternative<CgstSgst>(intra.rate_split));
  EXPECT_EQ(2.5, std::get<CgstSgst>(intra.rate_split).cgst_rate);
  EXPECT_EQ(2.5, std::get<CgstSgst>(intra.rate_split).sgst_rate);
}

TEST(RoutePos, NonFiniteValuesPassThrough) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const GstSplit inf = route_pos("07", "27", kInf, 18);
  EXPECT_EQ(kInf, inf.igst_amount);
  EXPECT_EQ(kInf, inf.total_gst);

  const GstSplit nan = route_pos("07", "07", std::numeric_limits<double>::quiet_NaN(), 18);
  EXPECT_FALSE(nan.is_interstate);
  EXPECT_TRUE(std::isnan(nan.cgst_amount));
  EXPECT_TRUE(std::isnan(nan.total_gst));
  EXPECT_EQ(0.0, nan.igst_amount);
}

}  // namespace

}  // namespace gateway
