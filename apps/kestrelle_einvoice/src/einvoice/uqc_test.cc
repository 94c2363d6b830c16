/*
 * Table-driven test of is_uqc and uqc_hint together: each case gives a unit, whether the master
 * holds it as written, and the code the hint should return (empty for none).
 */
#include "einvoice/uqc.h"

#include <gtest/gtest.h>

namespace einvoice {
namespace {

TEST(EinvoiceUqc, MasterCodesAndHints) {
  struct Case {
    const char* unit;
    bool in_master;
    const char* hint;
  };
  // "kgs" is not in the master because is_uqc is case sensitive, yet its hint is "KGS";
  // "KILOGRAMSPERHOUR" is longer than the hint's 12-byte buffer, so it gets no hint.
  const Case cases[] = {
      {"BAG", true, "BAG"},  {"BKL", true, "BKL"},  {"KGS", true, "KGS"},
      {"NOS", true, "NOS"},  {"OTH", true, "OTH"},  {"YDS", true, "YDS"},
      {"UGS", true, "UGS"},  {"kgs", false, "KGS"}, {"KG", false, "KGS"},
      {"kg", false, "KGS"},  {"NO", false, "NOS"},  {"PC", false, "PCS"},
      {"PCE", false, "PCS"}, {"LT", false, "LTR"},  {"L", false, "LTR"},
      {"MT", false, "MTS"},  {"GM", false, "GMS"},  {"G", false, "GMS"},
      {"DZ", false, "DOZ"},  {"EA", false, "NOS"},  {"M", false, ""},
      {"XYZ", false, ""},    {"", false, ""},       {"KILOGRAMSPERHOUR", false, ""},
  };
  for (const Case& c : cases) {
    // The unit is streamed after each expectation so a failure names the case.
    EXPECT_EQ(c.in_master, is_uqc(c.unit)) << c.unit;
    EXPECT_EQ(c.hint, uqc_hint(c.unit)) << c.unit;
  }
}

}  // namespace
}  // namespace einvoice
