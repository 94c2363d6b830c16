/*
 * Tests the e-invoice engine's parts one at a time: exact decimal reading and rounding, GSTIN form
 * and kinds, the state and PIN tables, IRN hashing and financial years, pricing, the writer, the
 * checks, the date reader and the document reader. Most tests go through check_text, which reads a
 * text with DocumentReader, prices it and runs check_document with today fixed. Pricing tests then
 * call fill_in and append_document_json and check the written text again, to show a priced
 * document reads back with no finding. The rule tables start from kValid and change one piece with
 * `with`, so each case breaks exactly one rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "einvoice/check.h"
#include "einvoice/decimal.h"
#include "einvoice/document_generator.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/writer.h"
#include "finding_test_support.h"

namespace einvoice {
namespace {

// Fixed so "after today", "days old" and financial-year results never depend on the day the tests
// run.
constexpr CivilDate kToday{2026, 12, 15};

// Reads the whole fixture in binary mode, so bytes and line endings reach the reader unchanged. A
// file that cannot be opened yields an empty string, which the reader then refuses.
std::string fixture(const std::string& name) {
  std::ifstream file(std::string(KESTRELLE_EINVOICE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Reads, prices and checks one document text.
struct Checked {
  bool read = false;
  Document doc;
  Pricing pricing;
  std::vector<Finding> findings;
};

// Pricing and checking run only on a document that was read. `sandbox` goes into CheckOptions,
// which turns some production faults into warnings.
Checked check_text(std::string_view text, bool sandbox = false) {
  Checked result;
  DocumentReader reader;
  result.read = reader.read(text, result.doc, result.findings);
  if (result.read) {
    result.pricing = price(result.doc);
    check_document(result.doc, result.pricing, CheckOptions{kToday, sandbox}, result.findings);
  }
  return result;
}

// parse_decimal scales the text to an integer with `decimals` places: "2500.50" at 2 gives 250050
// and "-0.4" gives -40. Trailing zeros past the places are accepted ("1.500" gives 150), as are
// exponents ("12.5E-1" at 3 gives 1250). A nonzero digit past the places is too_many_decimals, and
// forms JSON refuses ("01", "1.", "") are not_a_number.
TEST(EinvoiceDecimal, ReadsTheNumbersTextExactly) {
  struct Case {
    const char* text;
    int decimals;
    std::int64_t value;
    NumberProblem problem;
  };
  const Case cases[] = {
      {"2500.50", 2, 250050, NumberProblem::none},
      {"0", 2, 0, NumberProblem::none},
      {"-0.4", 2, -40, NumberProblem::none},
      {"1.500", 2, 150, NumberProblem::none},
      {"33.333", 3, 33333, NumberProblem::none},
      {"1e2", 2, 10000, NumberProblem::none},
      {"12.5E-1", 3, 1250, NumberProblem::none},
      {"0.001", 2, 0, NumberProblem::too_many_decimals},
      {"1e-3", 2, 0, NumberProblem::too_many_decimals},
      {"01", 2, 0, NumberProblem::not_a_number},
      {"1.", 2, 0, NumberProblem::not_a_number},
      {"", 2, 0, NumberProblem::not_a_number},
      {"99999999999999999999", 2, 0, NumberProblem::too_large},
      {"1e30", 0, 0, NumberProblem::too_large},
  };
  for (const Case& c : cases) {
    const ParsedNumber parsed = parse_decimal(c.text, c.decimals);
    EXPECT_EQ(c.problem, parsed.problem) << c.text;
    if (c.problem == NumberProblem::none) {
      EXPECT_EQ(c.value, parsed.value) << c.text;
    }
  }
}

// Both signs round half away from zero: 225.045 becomes 225.05 and -225.045 becomes -225.05.
// line_amount takes a 3-decimal quantity and price and returns paise: 3.000 × 33.333 = 99.999,
// which becomes 10000. The last argument of format_decimal keeps two places when true and trims
// trailing zeros when false.
TEST(EinvoiceDecimal, TaxRoundsHalvesAwayFromZero) {
  // 2500.50 at 9 % is exactly 225.045: a double would give 225.04.
  EXPECT_EQ(22505, tax_amount(250050, 18000, 2));
  EXPECT_EQ(-22505, tax_amount(-250050, 18000, 2));
  EXPECT_EQ(10000, line_amount(3000, 33333));  // 3 × 33.333 = 99.999 → 100.00
  EXPECT_EQ("225.05", format_decimal(22505, 2, true));
  EXPECT_EQ("-0.40", format_decimal(-40, 2, true));
  EXPECT_EQ("18", format_decimal(18000, 3, false));
  EXPECT_EQ("0.25", format_decimal(250, 3, false));
}

// Changing the last character to something else ('V' to 'W', otherwise 'S') must always fail on
// the check character. The PAN read back is the ten characters after the two-digit state code.
TEST(EinvoiceGstin, PublishedVectorsAndTheirLastCharacterChanged) {
  for (const char* gstin : {"27AAPFU0939F1ZV", "29AAFCC9980M1ZR"}) {
    const GstinCheck valid = check_gstin(gstin);
    EXPECT_TRUE(valid.valid) << gstin << ": " << valid.problem;
    std::string changed = gstin;
    changed.back() = changed.back() == 'V' ? 'W' : 'S';
    const GstinCheck invalid = check_gstin(changed);
    EXPECT_FALSE(invalid.valid) << changed;
    EXPECT_NE(std::string::npos, invalid.problem.find("check character")) << invalid.problem;
  }
  const GstinCheck maharashtra = check_gstin("27AAPFU0939F1ZV");
  EXPECT_EQ("27", maharashtra.state->code);
  EXPECT_EQ("Maharashtra", maharashtra.state->name);
  EXPECT_EQ("AAPFU0939F", maharashtra.pan);
}

// Each GSTIN has one form fault and the problem text must name it. 96 is refused as a GSTIN's
// state code even though find_state knows it as "Other Country".
TEST(EinvoiceGstin, FormFaultsAreNamed) {
  struct Case {
    const char* gstin;
    const char* problem;
  };
  const Case cases[] = {
      {"27AAPFU0939F1Z", "has 14 characters"},
      {"27aapfu0939F1ZV", "other than a digit or a capital letter"},
      {"96AAPFU0939F1ZV", "not a state code"},
      {"27AAPF10939F1ZV", "where a PAN goes"},
      {"27AAPFU0939F1YV", "where Z goes"},
      {"37ARZPT4384Q1MT", "'M' as its 14th character, where Z goes"},
      {"27AAPFU0939F0ZV", "has 0 as its registration number"},
      {"06DELI0965GG1DA", "or a TAN (four letters, five digits, a letter) goes"},
      {"06DELI09652G1ZA", "where a PAN goes"},
      {"07170NO00157UNO", "where the year, country and serial number of a UIN holder"},
      {"0717SGP29001OST", "whose state code is 99 (Centre Jurisdiction), not 07"},
  };
  for (const Case& c : cases) {
    const GstinCheck result = check_gstin(c.gstin);
    EXPECT_FALSE(result.valid) << c.gstin;
    EXPECT_NE(std::string::npos, result.problem.find(c.problem))
        << c.gstin << ": " << result.problem;
  }
}

// A GSTIN of each kind GSTN issues: published ones (an e-commerce operator's
// TCS GSTINs, tax deductors on a TAN and on a PAN, UN bodies' UINs, an OIDAR
// supplier), whose check characters this test confirms, and ones made here
// with the check character computed.
TEST(EinvoiceGstin, EveryKindGstnIssues) {
  // Builds a GSTIN of a given form whose fifteenth character is computed, so kinds with no
  // published example still pass the check character.
  const auto made = [](std::string first_fourteen) {
    return first_fourteen + gstin_check_character(first_fourteen);
  };
  struct Case {
    std::string gstin;
    GstinKind kind;
    const char* state;
    const char* pan;
    const char* tan;
  };
  const Case cases[] = {
      {"27AAPFU0939F1ZV", GstinKind::regular, "27", "AAPFU0939F", ""},
      {"29AABCF8078M1C8", GstinKind::tax_collector, "29", "AABCF8078M", ""},
      {"27AAECG3736E1C2", GstinKind::tax_collector, "27", "AAECG3736E", ""},
      {"06DELI09652G1DA", GstinKind::tax_deductor, "06", "", "DELI09652G"},
      {"19AAACI1681G1DV", GstinKind::tax_deductor, "19", "AAACI1681G", ""},
      {"0717UNO00157UNO", GstinKind::uin_holder, "07", "", ""},
      {"2117UNO00002UNF", GstinKind::uin_holder, "21", "", ""},
      {made("0718CAN00003ON"), GstinKind::uin_holder, "07", "", ""},
      {made("2720GBR00007NF"), GstinKind::non_resident, "27", "", ""},
      {"9917SGP29001OST", GstinKind::oidar, "99", "", ""},
  };
  // For each kind, the check must accept the GSTIN, classify it, give its state, and give a PAN or
  // TAN only for kinds built on one. Tax deductors can carry either.
  for (const Case& c : cases) {
    const GstinCheck result = check_gstin(c.gstin);
    ASSERT_TRUE(result.valid) << c.gstin << ": " << result.problem;
    EXPECT_EQ(gstin_kind_id(c.kind), gstin_kind_id(result.kind)) << c.gstin;
    EXPECT_EQ(c.state, result.state->code) << c.gstin;
    EXPECT_EQ(c.pan, result.pan) << c.gstin;
    EXPECT_EQ(c.tan, result.tan) << c.gstin;
    std::string changed = c.gstin;
    // '0' becomes '1' and anything else becomes '0', so the last character always differs from the
    // valid one.
    changed.back() = changed.back() == '0' ? '1' : '0';
    EXPECT_NE(std::string::npos, check_gstin(changed).problem.find("check character")) << changed;
  }
}

// A one-digit state code is read as if zero-padded. PIN 999999 belongs to 96 and a domestic PIN
// does not. 39 is absent from the state table.
TEST(EinvoiceStates, PinsBelongToTheirStates) {
  EXPECT_TRUE(pin_belongs_to_state(560025, "29"));
  EXPECT_FALSE(pin_belongs_to_state(400001, "29"));
  EXPECT_TRUE(pin_belongs_to_state(110001, "7"));  // one-digit code read as 07
  EXPECT_TRUE(pin_belongs_to_state(999999, "96"));
  EXPECT_FALSE(pin_belongs_to_state(560025, "96"));
  EXPECT_TRUE(pin_belongs_to_state(605001, "34"));
  EXPECT_EQ(nullptr, find_state("39"));
  EXPECT_EQ("Other Country", find_state("96")->name);
}

// portal_irn hashes seller GSTIN, financial year, document type and number into 64 hex characters.
// The empty-input vector pins its output when all four parts are empty. A financial year begins on
// 1 April, and its second half is the next year's last two digits, so 2099 gives "2099-00".
TEST(EinvoiceIrn, PublishedVectorAndEmptyText) {
  EXPECT_EQ("23f498ee41441ecad30f72ba5b9907506c3df70a17b0e0dff46b76a786400662",
            portal_irn("29AAFCC9980M1ZR", "2019-20", "INV", "2019-20/KA/1"));
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
            portal_irn("", "", "", ""));
  EXPECT_EQ("2019-20", financial_year(CivilDate{2019, 4, 1}));
  EXPECT_EQ("2018-19", financial_year(CivilDate{2019, 3, 31}));
  EXPECT_EQ("2099-00", financial_year(CivilDate{2099, 4, 1}));
}

// Whole documents priced by hand: every computed value, with no finding.
TEST(EinvoicePrice, FixturesPricedByHand) {
  struct Line {
    std::int64_t total, assessable, igst, cgst, sgst, item_value;
  };
  struct Case {
    const char* file;
    std::vector<Line> lines;
    std::int64_t assessable, igst, cgst, total_invoice;
  };
  const Case cases[] = {
      {"interstate.json",
       {{250050, 250050, 45009, 0, 0, 295059}, {150000, 139950, 25191, 0, 0, 165141}},
       390000,
       70200,
       0,
       460200},
      // 2500.50 at 9 % is 225.045 each for CGST and SGST; 3 × 33.333 is 99.999.
      {"intrastate_odd_paise.json",
       {{250050, 250050, 0, 22505, 22505, 295060}, {10000, 10000, 0, 250, 250, 10500}},
       260050,
       0,
       22755,
       305600},
      {"sez.json", {{200000, 200000, 36000, 0, 0, 236000}}, 200000, 36000, 0, 236000},
      // Exported without payment of tax: IGST 0.
      {"export.json", {{49995, 49995, 0, 0, 0, 49995}}, 49995, 0, 0, 49995},
      // 1234.56 at the 40 % rate is 493.824.
      {"credit_note.json", {{123456, 123456, 49382, 0, 0, 172838}}, 123456, 49382, 0, 172838},
  };
  for (const Case& c : cases) {
    Checked checked = check_text(fixture(c.file));
    ASSERT_TRUE(checked.read) << c.file << describe(checked.findings);
    // The expected values are compared after fill_in, so they are the computed values the document
    // now carries, not the ones the fixture gave.
    fill_in(checked.doc, checked.pricing);
    const Document& doc = checked.doc;
    ASSERT_EQ(c.lines.size(), doc.items.size()) << c.file;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Item& item = doc.items[i];
      EXPECT_EQ(c.lines[i].total, item.total_amount.value) << c.file << " item " << i;
      EXPECT_EQ(c.lines[i].assessable, item.assessable_amount.value) << c.file << " item " << i;
      EXPECT_EQ(c.lines[i].igst, item.igst_amount.value) << c.file << " item " << i;
      EXPECT_EQ(c.lines[i].cgst, item.cgst_amount.value) << c.file << " item " << i;
      EXPECT_EQ(c.lines[i].sgst, item.sgst_amount.value) << c.file << " item " << i;
      EXPECT_EQ(c.lines[i].item_value, item.total_item_value.value) << c.file << " item " << i;
    }
    EXPECT_EQ(c.assessable, doc.values.assessable.value) << c.file;
    EXPECT_EQ(c.igst, doc.values.igst.value) << c.file;
    EXPECT_EQ(c.cgst, doc.values.cgst.value) << c.file;
    // CGST and SGST are always equal halves, so the same expected value serves both.
    EXPECT_EQ(c.cgst, doc.values.sgst.value) << c.file;
    EXPECT_EQ(c.total_invoice, doc.values.total_invoice.value) << c.file;

    // The priced document, written and read back, checks clean.
    std::string json;
    append_document_json(json, doc);
    const Checked again = check_text(json);
    EXPECT_EQ("", describe(again.findings)) << c.file << "\n" << json;
  }
}

// Generated documents, prepared (priced and written) and checked again: no
// finding at all.
TEST(EinvoicePrice, GeneratedDocumentsPreparedThenCheckedHaveNoFinding) {
  // 500 generated documents with 1 to 7 lines each (1 + serial % 7). Unpriced, they may draw
  // notices but no error; once priced and written, they must draw nothing.
  DocumentGenerator generator(2026, kToday);
  for (int serial = 1; serial <= 500; ++serial) {
    const std::string unpriced = generator.unpriced(serial, 1 + serial % 7);
    Checked checked = check_text(unpriced);
    ASSERT_TRUE(checked.read) << unpriced;
    ASSERT_FALSE(has_error(checked.findings)) << describe(checked.findings) << unpriced;
    fill_in(checked.doc, checked.pricing);
    std::string json;
    append_document_json(json, checked.doc);
    EXPECT_EQ("", describe(check_text(json).findings)) << json;
  }
}

// The writer keeps the version and the unknown "Custom" block exactly as given but places Custom
// after the schema's members. It pads AssVal 1.5 to 1.50. Checking adds findings to this document,
// but reading succeeds, so the writer still has a document to write.
TEST(EinvoiceWriter, KeepsWhatTheDocumentGave) {
  const Checked checked = check_text(
      R"({"Version":"1.0","Custom":{"a":[1,"x\n"]},"TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
      R"("ItemList":[],"ValDtls":{"AssVal":1.5}})");
  std::string json;
  append_document_json(json, checked.doc);
  EXPECT_EQ(R"({"Version":"1.0","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},"ItemList":[],)"
            R"("ValDtls":{"AssVal":1.50},"Custom":{"a":[1,"x\n"]}})",
            json);
}

// The base of the one-fault table: a valid interstate document, priced.
constexpr std::string_view kValid =
    R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
    R"("DocDtls":{"Typ":"INV","No":"KA/2026/101","Dt":"10/12/2026"},)"
    R"("SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components","Addr1":"12 Residency Road","Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
    R"("BuyerDtls":{"Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27","Addr1":"Plot 7","Loc":"Pune","Pin":411026,"Stcd":"27"},)"
    R"("ItemList":[{"SlNo":"1","PrdDesc":"Brass valve","IsServc":"N","HsnCd":"84818030","Qty":10,"Unit":"NOS","UnitPrice":250.05,"TotAmt":2500.50,"AssAmt":2500.50,"GstRt":18,"IgstAmt":450.09,"CgstAmt":0,"SgstAmt":0,"TotItemVal":2950.59}],)"
    R"("ValDtls":{"AssVal":2500.50,"CgstVal":0,"SgstVal":0,"IgstVal":450.09,"CesVal":0,"StCesVal":0,"TotInvVal":2950.59}})";

// Replaces only the first occurrence. A `from` that is not found fails the test, so a stale case
// cannot silently check the unchanged base. Calls nest to make several changes, the inner result
// becoming `text`.
std::string with(std::string_view from, std::string_view to,
                 std::string text = std::string(kValid)) {
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(EinvoiceCheck, TheValidBaseHasNoFinding) {
  EXPECT_EQ("", describe(check_text(kValid).findings));
}

// The portal hashed the number as written until 31 May 2025 and in capitals
// from 1 June 2025; a document carrying either IRN is taken as it is.
TEST(EinvoiceIrn, TheNumberIsHashedByTheRuleOnTheDocumentsDate) {
  struct Case {
    const char* date;
    const char* year;
    const char* hashed;
  };
  const Case cases[] = {
      {"15/06/2022", "2022-23", "g2qxhY"},
      {"31/05/2025", "2025-26", "g2qxhY"},
      {"01/06/2025", "2025-26", "G2QXHY"},
      {"10/12/2026", "2026-27", "G2QXHY"},
  };
  for (const Case& c : cases) {
    // The number is replaced before the date, so each case is kValid with a mixed-case number on
    // the case's date.
    const std::string text = with("10/12/2026", c.date, with("KA/2026/101", "g2qxhY"));
    const Checked checked = check_text(text);
    ASSERT_TRUE(checked.read) << describe(checked.findings);
    // document_irn follows the date's rule: before 1 June 2025 the number is hashed as written,
    // and from then on in capitals.
    EXPECT_EQ(portal_irn("29AAFCC9980M1ZR", c.year, "INV", c.hashed), document_irn(checked.doc))
        << c.date;
    // Whichever spelling the number was hashed from, an Irn member carrying that hash draws no
    // finding about Irn.
    for (const char* number : {"g2qxhY", "G2QXHY"}) {
      const std::string irn = portal_irn("29AAFCC9980M1ZR", c.year, "INV", number);
      EXPECT_TRUE(is_document_irn(checked.doc, irn)) << c.date << " " << number;
      const std::string answered =
          with(R"({"Version":"1.1",)", R"({"Version":"1.1","Irn":")" + irn + "\",", text);
      EXPECT_EQ(std::string::npos, describe(check_text(answered).findings).find("Irn"))
          << c.date << " " << number;
    }
    // An all-lowercase number is neither the number as written nor in capitals, so its hash draws
    // a warning saying it is not the IRN.
    const std::string other = portal_irn("29AAFCC9980M1ZR", c.year, "INV", "g2qxhy");
    EXPECT_NE(std::string::npos,
              describe(check_text(with(R"({"Version":"1.1",)",
                                       R"({"Version":"1.1","Irn":")" + other + "\",", text))
                           .findings)
                  .find("Irn: warning [0]: Irn \"" + other + "\" is not the IRN"));
  }
}

// Each kind of GSTIN in each member: where it may stand the document has no
// finding at all; elsewhere one error says why.
TEST(EinvoiceCheck, EachKindOfGstinStandsOnlyWhereItMay) {
  // Each kind of GSTIN is tried as seller, buyer, e-commerce operator and ship-to party.
  const auto made = [](std::string first_fourteen) {
    return first_fourteen + gstin_check_character(first_fourteen);
  };
  // Made GSTINs for a tax deductor on a TAN, a UIN holder and two non-residents, with state codes
  // that fit the base: 29 for the seller, 27 for the buyer.
  const std::string deductor = made("29BLRA12345B1D"), uin = made("2717UNO00042UN"),
                    non_resident = made("2920DEU00011NF"),
                    buyer_non_resident = made("2720GBR00007NF");
  const auto seller = [](const std::string& gstin) { return with("29AAFCC9980M1ZR", gstin); };
  const auto buyer = [](const std::string& gstin) { return with("27AAPFU0939F1ZV", gstin); };
  const auto operator_of = [](const std::string& gstin) {
    return with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","EcmGstin":")" + gstin + "\"");
  };
  // ShipDtls is inserted just before ItemList, with a Pune PIN and state 27, so only its GSTIN can
  // draw a finding.
  const auto ship_to = [](const std::string& gstin) {
    return with(R"("ItemList")", R"("ShipDtls":{"Gstin":")" + gstin +
                                     R"(","LglNm":"Umiya Stores","Addr1":"Plot 9","Loc":"Pune",)"
                                     R"("Pin":411026,"Stcd":"27"},"ItemList")");
  };
  struct Case {
    const char* path;  // empty: no finding
    const char* message;
    std::string text;
  };
  const Case cases[] = {
      {"", "", seller(non_resident)},
      {"", "", seller("9917SGP29001OST")},
      {"", "", buyer(made("27BOMA12345C1D"))},
      {"", "", buyer(uin)},
      {"", "", buyer(buyer_non_resident)},
      {"", "", operator_of("29AABCF8078M1C8")},
      {"", "", operator_of("27AAPFU0939F1ZV")},
      {"", "", ship_to(uin)},
      {"SellerDtls.Gstin", "a registration to deduct tax under which nothing is supplied",
       seller(deductor)},
      {"SellerDtls.Gstin", "which buys under it but supplies nothing",
       seller(made("2917UNO00042UN"))},
      {"SellerDtls.Gstin", "which stands only in TranDtls.EcmGstin", seller("29AABCF8078M1C8")},
      {"BuyerDtls.Gstin", "which stands only in TranDtls.EcmGstin", buyer("27AAECG3736E1C2")},
      {"BuyerDtls.Gstin", "a supply to it is an export, to URP", buyer("9917SGP29001OST")},
      {"ShipDtls.Gstin", "which stands only in TranDtls.EcmGstin", ship_to("27AAECG3736E1C2")},
      {"TranDtls.EcmGstin", "is the GSTIN of a UIN holder", operator_of(uin)},
      {"TranDtls.EcmGstin", "not of an e-commerce operator", operator_of(deductor)},
  };
  for (const Case& c : cases) {
    const std::string found = describe(check_text(c.text).findings);
    // An empty path means the document must draw no finding at all.
    if (*c.path == '\0') {
      EXPECT_EQ("", found) << c.text;
    } else {
      EXPECT_NE(std::string::npos, found.find(std::string(c.path) + ": error [0]: ")) << found;
      EXPECT_NE(std::string::npos, found.find(c.message)) << found;
      // describe writes one line per finding, so exactly one newline means the whole document drew
      // one finding, the expected error.
      EXPECT_EQ(1, std::count(found.begin(), found.end(), '\n')) << found;
    }
  }
}

// The sandbox's test GSTINs and transporter ids break the production form:
// with sandbox their faults are warnings, without it errors.
TEST(EinvoiceCheck, SandboxGstinsAreWarnedOfOnlyForTheSandbox) {
  // Three sandbox-style faults in one document: a seller GSTIN whose check character is wrong, a
  // buyer with registration number 0, and an e-way bill transporter id that is not valid.
  const std::string text =
      with(R"("ItemList")", R"("EwbDtls":{"TransId":"29AAFCC9980M0ZR","Distance":120},"ItemList")",
           with("27AAPFU0939F1ZV", "27AAPFU0939F0ZV", with("29AAFCC9980M1ZR", "29AWGPV7107B1Z1")));
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"SellerDtls.Gstin", "ends in '1', but its check character is 'F'"},
      {"BuyerDtls.Gstin", "has 0 as its registration number"},
      {"EwbDtls.TransId", "is not a valid transporter id"},
  };
  // Without sandbox the three are errors; with it they are warnings. The count of findings stays
  // three either way, and the sandbox wording appears only with sandbox.
  for (const bool sandbox : {false, true}) {
    const std::string found = describe(check_text(text, sandbox).findings);
    for (const Case& c : cases) {
      const std::string finding =
          std::string(c.path) + (sandbox ? ": warning [0]: " : ": error [0]: ");
      const std::size_t at = found.find(finding);
      ASSERT_NE(std::string::npos, at) << found;
      EXPECT_NE(std::string::npos, found.find(c.message, at)) << found;
    }
    EXPECT_EQ(3, std::count(found.begin(), found.end(), '\n')) << found;
    EXPECT_EQ(sandbox, found.find("the document is for the portal's sandbox") != std::string::npos);
  }
  // A sandbox GSTIN still names its state.
  EXPECT_NE(std::string::npos,
            describe(check_text(with(R"("Stcd":"29")", R"("Stcd":"33")", text), true).findings)
                .find("SellerDtls.Stcd: error [2258]: Stcd \"33\" is not the state of GSTIN"));
}

// Both forms are read. A date of the right form that does not exist (30 February, month 13) is
// no_such_date, kept apart from not_a_date. 2024 is a leap year, so 29 February is read.
TEST(EinvoiceDate, GivenDatesInEitherForm) {
  struct Case {
    const char* text;
    GivenDate reading;
    CivilDate date;
  };
  const Case cases[] = {
      {"2026-12-15", GivenDate::date, {2026, 12, 15}},
      {"15/12/2026", GivenDate::date, {2026, 12, 15}},
      {"2024-02-29", GivenDate::date, {2024, 2, 29}},
      {"2026-02-30", GivenDate::no_such_date, {}},
      {"30/02/2026", GivenDate::no_such_date, {}},
      {"2026-13-01", GivenDate::no_such_date, {}},
      {"15-12-2026", GivenDate::not_a_date, {}},
      {"2026/12/15", GivenDate::not_a_date, {}},
      {"", GivenDate::not_a_date, {}},
  };
  for (const Case& c : cases) {
    CivilDate date;
    EXPECT_EQ(static_cast<int>(c.reading), static_cast<int>(read_given_date(c.text, date)))
        << c.text;
    if (c.reading == GivenDate::date) {
      // The dates are compared as day counts, which are equal only when year, month and day all
      // are.
      EXPECT_EQ(days_since_epoch(c.date), days_since_epoch(date)) << c.text;
    }
  }
}

// Documents that each break one rule, and the finding each must give.
TEST(EinvoiceCheck, EachBrokenRuleGivesItsFinding) {
  struct Case {
    const char* path;
    Severity severity;
    int code;
    const char* message;  // a part of the message
    std::string text;
  };
  // Single-letter aliases keep each case on one line.
  const Severity E = Severity::error, W = Severity::warning;
  const Case cases[] = {
      {"SellerDtls.Gstin", E, 2155, "Gstin is required", with(R"("Gstin":"29AAFCC9980M1ZR",)", "")},
      {"BuyerDtls.Gstin", E, 0, "check character is 'V'",
       with("27AAPFU0939F1ZV", "27AAPFU0939F1ZW")},
      {"SellerDtls.Stcd", E, 2258, "not the state of GSTIN 29AAFCC9980M1ZR",
       with(R"("Pin":560025,"Stcd":"29")", R"("Pin":560025,"Stcd":"33")")},
      {"BuyerDtls.Pin", E, 3041, "Pin 560025 is not a PIN of Maharashtra",
       with("411026", "560025")},
      {"BuyerDtls.Pos", E, 2243, "not a code of the GST state master",
       with(R"("Pos":"27")", R"("Pos":"39")")},
      {"TranDtls.SupTyp", E, 0, R"("B2C" is not one of B2B, SEZWP)",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2C")")},
      {"TranDtls.RegRev", E, 2159, "is not one of Y or N",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","RegRev":"X")")},
      {"DocDtls.No", E, 2281, R"("0KA/1" does not match)", with("KA/2026/101", "0KA/1")},
      {"DocDtls.No", E, 0, "has 17 characters", with("KA/2026/101", "KA/2026/101234567")},
      {"DocDtls.Dt", E, 2282, "not a calendar date", with("10/12/2026", "31/11/2026")},
      {"DocDtls.Dt", E, 2163, "after today (15/12/2026)", with("10/12/2026", "16/12/2026")},
      {"DocDtls.Dt", E, 0, "before 01/07/2017", with("10/12/2026", "30/06/2017")},
      {"DocDtls.Dt", W, 0, "is 31 days old", with("10/12/2026", "14/11/2026")},
      {"ItemList[0].HsnCd", E, 2176, "has 5 digits", with("84818030", "84818")},
      {"ItemList[0].HsnCd", E, 2176, "all zeros", with("84818030", "0000")},
      {"ItemList[0].HsnCd", E, 2176, "has 2 characters", with("84818030", "84")},
      {"ItemList[0].HsnCd", E, 3047, "SAC code (99...) of a service, but IsServc is N",
       with("84818030", "998719")},
      {"ItemList[0].GstRt", E, 2240, "GstRt 17 is not a rate the portal accepts",
       with(R"("GstRt":18)", R"("GstRt":17)")},
      {"ItemList[0].TotAmt", W, 0,
       "TotAmt 2600.50 differs from Qty 10 × UnitPrice 250.05 = 2500.50 by 100.00",
       with(R"("TotAmt":2500.50)", R"("TotAmt":2600.50)")},
      {"ItemList[0].IgstAmt", W, 0, "by 0.50, within the portal's tolerance of 449.00 to 452.00",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":450.59)")},
      {"ItemList[0].IgstAmt", W, 0, "by 1.90, within the portal's tolerance",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":451.99)")},
      {"ItemList[0].IgstAmt", E, 2235, "by 2.00, outside the portal's tolerance of 449.00",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":452.09)")},
      {"ItemList[0].IgstAmt", E, 2235, "by 1.10, outside the portal's tolerance",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":448.99)")},
      {"ItemList[0].AssAmt", E, 2193, "AssAmt 2400.50 differs from TotAmt − Discount",
       with(R"("AssAmt":2500.50)", R"("AssAmt":2400.50)")},
      {"ItemList[0].TotItemVal", E, 2194, "TotItemVal 2999.00 differs",
       with(R"("TotItemVal":2950.59)", R"("TotItemVal":2999.00)")},
      {"ValDtls.IgstVal", E, 2185, "IgstVal 460.09 differs",
       with(R"("IgstVal":450.09)", R"("IgstVal":460.09)")},
      {"Version", E, 2279, R"(Version "1.0" is not a version the portal takes)",
       with(R"("Version":"1.1")", R"("Version":"1.0")")},
      {"ItemList", E, 2228, "at least one item",
       R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},"ItemList":[]})"},
      {"ItemList[1].SlNo", E, 2233, R"(SlNo "1" is also the serial number of ItemList[0])",
       with(
           R"("TotItemVal":2950.59}])",
           R"("TotItemVal":2950.59},{"SlNo":"1","IsServc":"N","HsnCd":"84818030","Qty":1,"Unit":"NOS","UnitPrice":1,"GstRt":0}])")},
      {"ItemList[0].SlNo", E, 0, "has characters other than digits",
       with(R"("SlNo":"1")", R"("SlNo":"A1")")},
      {"SellerDtls.LglNm", E, 0, "has a double quote",
       with("Cauvery Components", R"(Cauvery \"Components\")")},
      {"BuyerDtls.Addr1", E, 0, "has a backslash, which the portal refuses",
       with("Plot 7", R"(Plot 7\\8)")},
      {"ItemList[0].Unit", E, 2177, "\"KG\" is not a code of the portal's UQC master; KGS is",
       with(R"("Unit":"NOS")", R"("Unit":"KG")")},
      {"ItemList[0].Unit", E, 2177, "\"BOXES\" is not a code of the portal's UQC master",
       with(R"("Unit":"NOS")", R"("Unit":"BOXES")")},
      {"ItemList[0].Unit", E, 0, "has characters other than letters",
       with(R"("Unit":"NOS")", R"("Unit":"NO1")")},
      {"ItemList[0].Unit", E, 2239, "Unit is required for goods", with(R"("Unit":"NOS",)", "")},
      {"ItemList[0].Qty", E, 2238, "Qty is required for goods", with(R"("Qty":10,)", "")},
      {"ItemList[0].HsnCd", E, 3048, "is a goods code, but IsServc is Y",
       with(R"("IsServc":"N")", R"("IsServc":"Y")")},
      {"TranDtls.RegRev", E, 2162, "tax on reverse charge is taken only on B2B and SEZ",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"DEXP","RegRev":"Y")")},
      {"TranDtls.IgstOnIntra", E, 2262,
       "the seller's state (29) and the place of supply (27) differ",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","IgstOnIntra":"Y")")},
      {"TranDtls.IgstOnIntra", E, 2268, "IgstOnIntra \"Y\" on SEZWP",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"SEZWP","IgstOnIntra":"Y")")},
      {"TranDtls.EcmGstin", E, 2299, "is the seller's own GSTIN",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","EcmGstin":"29AAFCC9980M1ZR")")},
      {"BuyerDtls.Gstin", E, 2211, "is the seller's own GSTIN",
       with("27AAPFU0939F1ZV", "29AAFCC9980M1ZR")},
      {"ItemList[0].IsServc", E, 2242, "goods on a B2B supply with Pos \"96\"",
       with(R"("Pos":"27")", R"("Pos":"96")")},
      {"ItemList[0].HsnCd", E, 2303, "only for goods transport services",
       with(R"("HsnCd":"84818030")", R"("HsnCd":"998314")",
            with(R"("IsServc":"N")", R"("IsServc":"Y")", with(R"("Pos":"27")", R"("Pos":"96")")))},
      {"BuyerDtls.Stcd", E, 2269, "Stcd \"96\" on a B2B supply",
       with(R"("Pin":411026,"Stcd":"27")", R"("Pin":999999,"Stcd":"96")")},
      {"SellerDtls.Pin", E, 3039, "Pin 411026 is not a PIN of Karnataka", with("560025", "411026")},
      {"BuyerDtls.Pin", E, 2276, "Pin 999999 is the PIN of a place outside India",
       with("411026", "999999")},
      // Qty × UnitPrice far beyond the schema's largest amount: a 64-bit
      // product would wrap to a small plausible amount.
      {"ItemList[0].TotAmt", E, 0, "is beyond 999999999999.99",
       with(R"("Qty":10,)", R"("Qty":9999999999.999,)",
            with(R"("UnitPrice":250.05)", R"("UnitPrice":18446744.074)"))},
      {"ValDtls.AssVal", E, 2182, "AssVal 2400.50 differs",
       with(R"("AssVal":2500.50)", R"("AssVal":2400.50)")},
      {"ValDtls.TotInvVal", E, 2189, "TotInvVal 3000.00 differs",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":3000.00)")},
      {"ValDtls.RndOffAmt", E, 0, "RndOffAmt 100.00 is outside -99.99 to 99.99",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":3050.59,"RndOffAmt":100)")},
      {"ItemList[0].IgstAmt", E, 2172, "on an intra-state supply",
       with(R"("Pos":"27")", R"("Pos":"29")")},
      {"ItemList[0].CgstAmt", E, 2174, "on a supply that carries IGST",
       with(R"("CgstAmt":0)", R"("CgstAmt":225.05)")},
      {"ItemList[0].Qty", E, 0, R"(member "Qty" is a string ("10"); the schema takes a number)",
       with(R"("Qty":10)", R"("Qty":"10")")},
      {"SellerDtls.Stcd", E, 0, R"(member "Stcd" is a number (29); the schema takes a string)",
       with(R"("Stcd":"29")", R"("Stcd":29)")},
      {"ItemList[0].UnitPrice", E, 0, "250.0501 has more than 3 decimals",
       with("250.05,", "250.0501,")},
      {"DocDtls.Typ", E, 0, R"(member "Typ" appears more than once)",
       with(R"("Typ":"INV")", R"("Typ":"INV","Typ":"CRN")")},
      {"DocDtls.Extra", W, 0, R"(member "Extra" is not in the e-invoice schema)",
       with(R"("Typ":"INV")", R"("Typ":"INV","Extra":[1])")},
      {"BuyerDtls.Gstin", E, 2212, "URP\" (unregistered person) is taken only on exports",
       with("27AAPFU0939F1ZV", "URP")},
      {"ItemList[0].AssAmt", E, 0,
       "AssAmt is not given, and TotAmt − Discount = -499.50 is outside 0.00 to",
       with(R"("AssAmt":2500.50,)", R"("Discount":3000,)")},
      {"ValDtls.TotInvVal", E, 0, "TotInvVal is not given, and the items' TotItemVal",
       with(R"("TotInvVal":2950.59)", R"("Discount":3000)")},
      {"ItemList[0].Qty", E, 0, "neither Qty nor TotAmt is given",
       with(R"("TotAmt":2500.50,)", "", with(R"("Qty":10,)", ""))},
  };
  // Each text is checked on its own, so findings never carry from one case to the next.
  for (const Case& c : cases) {
    const Checked checked = check_text(c.text);
    bool found = false;
    for (const Finding& f : checked.findings) {
      if (f.path == c.path && f.severity == c.severity && f.code == c.code &&
          f.message.find(c.message) != std::string::npos) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "expected " << c.path << " " << c.message << "\nfound:\n"
                       << describe(checked.findings) << c.text;
  }
}

// The same sale within Karnataka: CGST and SGST, each half the rate.
constexpr std::string_view kIntra =
    R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
    R"("DocDtls":{"Typ":"INV","No":"KA/2026/102","Dt":"10/12/2026"},)"
    R"("SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components","Addr1":"12 Residency Road","Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
    R"("BuyerDtls":{"Gstin":"29AAGCB1286Q1Z0","LglNm":"Malnad Pumps","Pos":"29","Addr1":"4 Hosur Road","Loc":"Bengaluru","Pin":560068,"Stcd":"29"},)"
    R"("ItemList":[{"SlNo":"1","PrdDesc":"Brass valve","IsServc":"N","HsnCd":"84818030","Qty":10,"Unit":"NOS","UnitPrice":250.05,"TotAmt":2500.50,"AssAmt":2500.50,"GstRt":18,"IgstAmt":0,"CgstAmt":225.05,"SgstAmt":225.05,"TotItemVal":2950.60}],)"
    R"("ValDtls":{"AssVal":2500.50,"CgstVal":225.05,"SgstVal":225.05,"IgstVal":0,"CesVal":0,"StCesVal":0,"TotInvVal":2950.60}})";

// Only errors are kept, so the acceptance tests allow warnings.
std::string errors_of(const std::string& text) {
  std::vector<Finding> errors;
  for (const Finding& f : check_text(text).findings) {
    if (f.severity == Severity::error) errors.push_back(f);
  }
  return describe(errors);
}

// What the portal registers is no error here, however a strict reading of
// the schema would take it.
TEST(EinvoiceCheck, WhatThePortalAcceptsIsNoError) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"the intra-state base", std::string(kIntra)},
      {"schema version 1.01", with(R"("Version":"1.1")", R"("Version":"1.01")")},
      {"a total rounded to the rupee inside the band",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":2952.00)")},
      {"a rounding of the whole invoice",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":2951.00,"RndOffAmt":0.41)")},
      {"a PIN outside the master whose first digits are the state's", with("560025", "560999")},
      {"an empty export block on B2B", with(R"("ValDtls")", R"("ExpDtls":{},"ValDtls")")},
      {"a line amount the ERP rounded its own way",
       with(R"("UnitPrice":250.05,)", R"("UnitPrice":250.051,)")},
      {"a value-only debit note with Qty 0",
       with(R"("Typ":"INV")", R"("Typ":"DBN")", with(R"("Qty":10,)", R"("Qty":0,)"))},
      {"a credit note whose tax is not the rate's",
       with(R"("Typ":"INV")", R"("Typ":"CRN")",
            with(R"("IgstAmt":450.09)", R"("IgstAmt":440.09)",
                 with(R"("TotItemVal":2950.59)", R"("TotItemVal":2940.59)",
                      with(R"("IgstVal":450.09)", R"("IgstVal":440.09)",
                           with(R"("TotInvVal":2950.59)", R"("TotInvVal":2940.59)")))))},
      {"reverse charge with the line's value left without its tax",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","RegRev":"Y")",
            with(R"("TotItemVal":2950.59)", R"("TotItemVal":2500.50)",
                 with(R"("TotInvVal":2950.59)", R"("TotInvVal":2500.50)")))},
      {"an export without payment of tax, IGST 0 at 18 %",
       R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"EXPWOP"},)"
       R"("DocDtls":{"Typ":"INV","No":"EX/26/9","Dt":"10/12/2026"},)"
       R"("SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components","Addr1":"12 Residency Road","Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
       R"("BuyerDtls":{"Gstin":"URP","LglNm":"Gulf Valves LLC","Pos":"96","Addr1":"PO Box 1","Loc":"Dubai","Pin":999999,"Stcd":"96"},)"
       R"("ItemList":[{"SlNo":"1","IsServc":"N","HsnCd":"84818030","Qty":2,"Unit":"NOS","UnitPrice":100,"TotAmt":200,"AssAmt":200,"GstRt":18,"IgstAmt":0,"TotItemVal":200}],)"
       R"("ValDtls":{"AssVal":200,"IgstVal":0,"TotInvVal":200}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ("", errors_of(c.text)) << c.what << "\n" << c.text;
  }
}

// 225.50 lies in the band of 224.00 to 227.00 around the computed 225.05, so CgstAmt alone is no
// error. TotItemVal 2951.50 is 2500.50 + 225.50 + 225.50, consistent with the other half made
// equal.
TEST(EinvoiceCheck, CgstAndSgstAreEqual) {
  EXPECT_EQ("", describe(check_text(std::string(kIntra)).findings));
  // One of them given inside the tolerance and the other left out: pricing
  // makes the other equal, so the priced document has no error.
  Checked one = check_text(
      with(R"("SgstAmt":225.05,)", "",
           with(R"("CgstAmt":225.05)", R"("CgstAmt":225.50)",
                with(R"("TotItemVal":2950.60)", R"("TotItemVal":2951.50)", std::string(kIntra)))));
  EXPECT_FALSE(has_error(one.findings)) << describe(one.findings);
  fill_in(one.doc, one.pricing);
  std::string priced;
  append_document_json(priced, one.doc);
  EXPECT_EQ("", errors_of(priced)) << priced;
  // Each half lies within tolerance of 225.05, and the totals are consistent (2500.50 + 225.05 +
  // 225.04 = 2950.59), so the only error is that the two halves differ.
  const std::string text = with(
      R"("SgstAmt":225.05)", R"("SgstAmt":225.04)",
      with(R"("SgstVal":225.05)", R"("SgstVal":225.04)",
           with("2950.60}]", "2950.59}]",
                with(R"("TotInvVal":2950.60)", R"("TotInvVal":2950.59)", std::string(kIntra)))));
  EXPECT_EQ(
      "ItemList[0].SgstAmt: error [2227]: SgstAmt 225.04 differs from CgstAmt 225.05; each is half "
      "the rate and they are equal\n",
      errors_of(text));
}

// A document that leaves out a fact the other checks need gets one finding
// for it, not one for each check that would have used it.
TEST(EinvoiceCheck, OneMissingFactGivesOneFinding) {
  struct Case {
    const char* expected;
    std::string text;
  };
  // Each missing fact gives exactly one error, so describe must return just that line. Removing
  // the whole ValDtls block draws no error at all.
  const Case cases[] = {
      {"BuyerDtls.Pos: error [0]: Pos is required\n", with(R"("Pos":"27",)", "")},
      {"ItemList[0].GstRt: error [0]: GstRt is required\n", with(R"("GstRt":18,)", "")},
      {"TranDtls.SupTyp: error [0]: SupTyp is required\n", with(R"(,"SupTyp":"B2B")", "")},
      {"",
       with(
           R"(,"ValDtls":{"AssVal":2500.50,"CgstVal":0,"SgstVal":0,"IgstVal":450.09,"CesVal":0,"StCesVal":0,"TotInvVal":2950.59})",
           "")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, errors_of(c.text)) << c.text;
  }
  // Left out whole, the totals are computed values left out: prepare fills them in.
  const Checked without_totals = check_text(cases[3].text);
  ASSERT_EQ(1u, without_totals.findings.size()) << describe(without_totals.findings);
  EXPECT_TRUE(is_uncomputed_notice(without_totals.findings[0]));
  EXPECT_NE(std::string::npos, without_totals.findings[0].message.find("ValDtls"));
  // Checked again into a non-const copy, because fill_in writes the computed totals into the
  // document.
  Checked priced = check_text(cases[3].text);
  fill_in(priced.doc, priced.pricing);
  std::string json;
  append_document_json(json, priced.doc);
  EXPECT_NE(std::string::npos, json.find(R"("ValDtls":{"AssVal":2500.50,)")) << json;
  EXPECT_EQ("", describe(check_text(json).findings)) << json;
}

// The band runs from the computed amount rounded down to the rupee, less one, to the amount
// rounded up to the rupee, plus one. For 2345.04 that is 2344.00 to 2347.00; for 2345.00 it is
// 2344.00 to 2346.00. For -1.50 it is -3.00 to 0.00.
TEST(EinvoiceCheck, ToleranceBandIsTheComputedRupeesLessOneToTheNextPlusOne) {
  struct Case {
    std::int64_t computed, low, high;
  };
  const Case cases[] = {
      {234504, 234400, 234700},  // the portal's own example: 2345.04
      {234500, 234400, 234600},
      {0, -100, 100},
      {-150, -300, 0},
  };
  for (const Case& c : cases) {
    const ToleranceBand band = tolerance_band(c.computed);
    EXPECT_EQ(c.low, band.low) << c.computed;
    EXPECT_EQ(c.high, band.high) << c.computed;
  }
}

// {"X":{"X":...{}...}}, `levels` objects deep.
std::string deep_object(std::size_t levels) {
  std::string text;
  text.reserve(levels * 6);
  for (std::size_t i = 1; i < levels; ++i) text += R"({"X":)";
  text += "{}";
  text.append(levels - 1, '}');
  return text;
}

// Text that is not a document the engine can read: one finding at "$".
TEST(EinvoiceReader, BadInputIsReportedNeverCrashedOn) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Nesting is limited to 64 levels, counting the document's own object. In the one-member case,
  // brackets start at column 22, after the 21-character object and member name. The 64th bracket,
  // at column 85, would open the 65th level, so the reader stops there instead of walking 100000
  // brackets.
  const Case cases[] = {
      {"", "the document is empty"},
      {"  \n ", "the document is empty"},
      {"{\"Version\":\"1.1\",}",
       "not JSON: expected a member name in double quotes, found '}' at line 1, column 18"},
      {"{\n  \"Version\": \"1.1\"\n  \"TranDtls\": {}\n}",
       "expected ',' or '}', found '\"' at line 3, column 3"},
      {"{\"Version\":\"1\xff\"}", "not JSON: invalid UTF-8 at line 1, column 14"},
      {std::string(100, '[') + std::string(100, ']'), "nesting deeper than 64 levels"},
      {"[1,2]", "the document is an array; an e-invoice is a JSON object"},
      {"{} {}", "text after the end of the document"},
      {"{\"Version\":01}", "a number with a leading zero"},
      // One member nested far past the limit, in an otherwise valid document:
      // refused where it passes the limit, never walked to its end.
      {with(R"("Version":"1.1",)",
            R"("Version":"1.1","X":)" + std::string(100000, '[') + std::string(100000, ']') + ","),
       "not JSON: nesting deeper than 64 levels at line 1, column 85"},
      {with(R"("SlNo":"1",)", R"("SlNo":"1","X":)" + deep_object(100000) + ","),
       "nesting deeper than 64 levels"},
      {with(R"("SupTyp":"B2B")", R"("SupTyp":[)" + deep_object(100000) + "]"),
       "nesting deeper than 64 levels"},
      {with(R"("ValDtls":{)", R"("PayDtls":)" + deep_object(100000) + R"(,"ValDtls":{)"),
       "nesting deeper than 64 levels"},
      {"{\"Version\":\"\\ud800\"}",
       "not JSON: a lone UTF-16 surrogate \\ud800, which stands for no character at line 1, "
       "column 13"},
      {"{\"Version\":\"1\\uD800\\u0041\"}", "a lone UTF-16 surrogate \\uD800"},
      {"{\"Version\":\"\\udc00\"}", "a lone UTF-16 surrogate \\udc00"},
  };
  for (const Case& c : cases) {
    const Checked checked = check_text(c.text);
    // Only the first 300 characters are shown, so a failure with a 100000-character input stays
    // readable.
    const std::string shown = c.text.substr(0, 300);
    EXPECT_FALSE(checked.read) << shown;
    ASSERT_FALSE(checked.findings.empty()) << shown;
    EXPECT_EQ("$", checked.findings.back().path);
    EXPECT_NE(std::string::npos, checked.findings.back().message.find(c.message))
        << shown << "\n"
        << describe(checked.findings);
  }
}

// Documents as ERPs write them and the portal reads them: member names in
// any case, nulls for absent members, and the portal's own signed answer.
// The reader's findings alone, in full.
TEST(EinvoiceReader, ReadsMembersAsThePortalReadsThem) {
  const std::string answer = R"(,"AckNo":112010036563310,"AckDt":"2026-12-10 11:05:00","Irn":")" +
                             std::string(64, 'a') + R"("})";
  const std::string with_answer = with("}}", "}" + answer);
  struct Case {
    const char* findings;
    std::string text;
  };
  // Case 7 draws a warning for the unknown ItemNo, but case 8 does not, because there the document
  // also carries the answer's members. deep_object(63) inside the document is 64 levels, at the
  // limit, so it is kept with only a warning.
  const Case cases[] = {
      {"BuyerDtls.Gstin: warning [0]: member \"GSTIN\" is read as \"Gstin\", the schema's "
       "spelling\n"
       "BuyerDtls.Pos: warning [0]: member \"POS\" is read as \"Pos\", the schema's spelling\n",
       with(R"("Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos")",
            R"("GSTIN":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","POS")")},
      {"SellerDtls: warning [0]: member \"SELLERDTLS\" is read as \"SellerDtls\", the schema's "
       "spelling\n",
       with("SellerDtls", "SELLERDTLS")},
      {"DocDtls.Typ: error [0]: member \"TYP\" appears more than once; which one the portal "
       "reads is not defined\n",
       with(R"("Typ":"INV")", R"("Typ":"INV","TYP":"INV")")},
      {"TranDtls.EcmGstin: warning [0]: EcmGstin is null; read as absent\n",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","EcmGstin":null)")},
      {"DispDtls: warning [0]: DispDtls is null; read as absent\n"
       "PayDtls: warning [0]: PayDtls is null; read as absent\n"
       "ItemList[0].IgstAmt: warning [0]: IgstAmt is null; read as absent\n",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":null)",
            with(R"("ItemList")", R"("DispDtls":null,"PayDtls":null,"ItemList")"))},
      // A required member that is null is absent: the checks say it is required.
      {"", with(R"("Gstin":"29AAFCC9980M1ZR")", R"("Gstin":null)")},
      // ValDtls is all computed values, which may be left out: null is absent, with a warning.
      {"ValDtls: warning [0]: ValDtls is null; read as absent\n",
       with(R"("ValDtls":{)", R"("ValDtls":null,"RefDtls":{)")},
      {"ItemList[0].ItemNo: warning [0]: member \"ItemNo\" is not in the e-invoice schema; it is "
       "kept as given\n",
       with(R"("SlNo":"1")", R"("ItemNo":0,"SlNo":"1")")},
      {"", with(R"("SlNo":"1")", R"("ItemNo":0,"SlNo":"1")", with_answer)},
      {"", with(R"("Version":"1.1")", R"("Version":"1.1","Remarks":null)", with_answer)},
      {"X: warning [0]: member \"X\" is not in the e-invoice schema; it is kept as given\n",
       with(R"("Version":"1.1")", R"("Version":"1.1","X":)" + deep_object(63))},
      // Members in any order, names written with escapes, and names near a
      // schema name but not it.
      {"", with(R"("Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27")",
                R"("Pos":"27","LglNm":"Umiya Fabricators","Gstin":"27AAPFU0939F1ZV")")},
      {"", with(R"("Gstin":"29AAFCC9980M1ZR")", R"("Gstin":"29AAFCC9980M1ZR")")},
      {"SellerDtls.Gstin: warning [0]: member \"GSTIN\" is read as \"Gstin\", the schema's "
       "spelling\n",
       with(R"("Gstin":"29AAFCC9980M1ZR")", R"("\u0047STIN":"29AAFCC9980M1ZR")")},
      {"", with(R"("SlNo":"1")", R"("StateCesNonAdvlAmt":1.5,"SlNo":"1")")},
      {"ItemList[0].StateCesNonXdvlAmt: warning [0]: member \"StateCesNonXdvlAmt\" is not in the "
       "e-invoice schema; it is kept as given\n"
       "ItemList[0].SlN: warning [0]: member \"SlN\" is not in the e-invoice schema; it is kept "
       "as given\n"
       "ItemList[0].SlNoo: warning [0]: member \"SlNoo\" is not in the e-invoice schema; it is "
       "kept as given\n",
       with(R"("SlNo":"1")", R"("SlNo":"1","StateCesNonXdvlAmt":0,"SlN":1,"SlNoo":1)")},
  };
  for (const Case& c : cases) {
    DocumentReader reader;
    Document doc;
    std::vector<Finding> findings;
    EXPECT_TRUE(reader.read(c.text, doc, findings)) << c.text;
    EXPECT_EQ(c.findings, describe(findings)) << c.text;
  }
  // One reader and one document are reused for several reads, with findings piling up unread. Each
  // read must replace the document's contents for the value checks to hold.
  DocumentReader reader;
  Document doc;
  std::vector<Finding> findings;
  ASSERT_TRUE(reader.read(cases[0].text, doc, findings));
  // A member spelled "GSTIN" or "POS" fills the same field as its schema spelling.
  EXPECT_EQ("27AAPFU0939F1ZV", doc.buyer.gstin.value);
  EXPECT_EQ("27", doc.buyer.place_of_supply.value);
  ASSERT_TRUE(reader.read(cases[8].text, doc, findings));
  ASSERT_EQ(1u, doc.items[0].extras.size());
  // The unknown member is kept with its value as JSON text, "0".
  EXPECT_EQ("0", doc.items[0].extras[0].json);
  ASSERT_TRUE(reader.read(cases[12].text, doc, findings));
  EXPECT_EQ("29AAFCC9980M1ZR", doc.seller.gstin.value);
  ASSERT_TRUE(reader.read(cases[14].text, doc, findings));
  // StateCesNonAdvlAmt 1.5 is read in paise, as 150.
  EXPECT_EQ(150, doc.items[0].state_cess_non_advol_amount.value);
}

// The byte-order mark is skipped and CRLF line ends are accepted; each draws one warning and the
// document is still read.
TEST(EinvoiceReader, ByteOrderMarkAndCrlfAreWarnedAndRead) {
  std::string text = "\xEF\xBB\xBF" + std::string(kValid) + "\r\n";
  const Checked checked = check_text(text);
  EXPECT_TRUE(checked.read);
  EXPECT_EQ(
      "$: warning [0]: the document starts with a byte-order mark, which JSON text does not carry; "
      "it was read without it\n"
      "$: warning [0]: lines end in CRLF; the portal's JSON uses LF\n",
      describe(checked.findings));
}

}  // namespace
}  // namespace einvoice

namespace einvoice {
namespace {

// A name quoted in a finding is cut short at a character's end, never
// inside one: the finding stays well-formed UTF-8, in the report, in
// check's JSON and in a tool's record.
TEST(EinvoiceFindings, AQuotedNameCutShortKeepsItsCharactersWhole) {
  // Both names end in multi-byte characters right where the quoted form is cut, so a cut made by
  // bytes alone would split a character.
  const std::string rupees = "\xe2\x82\xb9\xe2\x82\xb9";
  const std::string top = std::string(58, 'x') + rupees;    // cut after 58 bytes
  const std::string block = std::string(79, 'y') + rupees;  // cut after 79 bytes
  std::string text = fixture("intrastate_odd_paise.json");
  // Inserted right after the fixture's opening brace: one unknown member at the top level and one
  // inside a PayDtls block.
  text.insert(text.find('{') + 1, "\"" + top + "\": 1, \"PayDtls\": {\"" + block + "\": 1},");
  const Checked checked = check_text(text);
  ASSERT_TRUE(checked.read);
  std::size_t quoted = 0;
  for (const Finding& finding : checked.findings) {
    // Every message must be valid UTF-8. The top-level name must appear cut after its 58 x's with
    // "...", and the block's name quoted as its 79 y's.
    EXPECT_TRUE(base::is_valid_utf8(finding.message)) << finding.message;
    if (finding.message.find("member \"" + std::string(58, 'x') + "...\"") != std::string::npos) {
      ++quoted;
    }
    if (finding.message.find("member \"" + std::string(79, 'y') + "\"") != std::string::npos) {
      ++quoted;
    }
  }
  // Each expected quoted form must appear exactly once among the findings.
  EXPECT_EQ(2u, quoted);
}

}  // namespace
}  // namespace einvoice
