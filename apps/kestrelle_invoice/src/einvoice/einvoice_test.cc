#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "einvoice/check.h"
#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/writer.h"
#include "einvoice_generator.h"

namespace einvoice {
namespace {

constexpr CivilDate kToday{2026, 12, 15};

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

Checked check_text(std::string_view text) {
  Checked result;
  DocumentReader reader;
  result.read = reader.read(text, result.doc, result.findings);
  if (result.read) {
    result.pricing = price(result.doc);
    check_document(result.doc, result.pricing, CheckOptions{kToday}, result.findings);
  }
  return result;
}

std::string describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    out += f.path + (f.severity == Severity::error ? ": error [" : ": warning [") +
           std::to_string(f.code) + "]: " + f.message + "\n";
  }
  return out;
}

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
  };
  for (const Case& c : cases) {
    const GstinCheck result = check_gstin(c.gstin);
    EXPECT_FALSE(result.valid) << c.gstin;
    EXPECT_NE(std::string::npos, result.problem.find(c.problem))
        << c.gstin << ": " << result.problem;
  }
}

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
  EinvoiceGenerator generator(2026, kToday);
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

// Documents that each break one rule, and the finding each must give.
TEST(EinvoiceCheck, EachBrokenRuleGivesItsFinding) {
  struct Case {
    const char* path;
    Severity severity;
    int code;
    const char* message;  // a part of the message
    std::string text;
  };
  const Severity E = Severity::error, W = Severity::warning;
  const Case cases[] = {
      {"SellerDtls.Gstin", E, 2155, "Gstin is required", with(R"("Gstin":"29AAFCC9980M1ZR",)", "")},
      {"BuyerDtls.Gstin", E, 0, "check character is 'V'",
       with("27AAPFU0939F1ZV", "27AAPFU0939F1ZW")},
      {"SellerDtls.Stcd", E, 0, "not the state of GSTIN 29AAFCC9980M1ZR",
       with(R"("Pin":560025,"Stcd":"29")", R"("Pin":560025,"Stcd":"33")")},
      {"BuyerDtls.Pin", E, 0, "Pin 560025 is not a PIN of Maharashtra", with("411026", "560025")},
      {"BuyerDtls.Pos", E, 0, "not a code of the GST state master",
       with(R"("Pos":"27")", R"("Pos":"39")")},
      {"TranDtls.SupTyp", E, 0, R"("B2C" is not one of B2B, SEZWP)",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2C")")},
      {"TranDtls.RegRev", E, 2159, "is not one of Y or N",
       with(R"("SupTyp":"B2B")", R"("SupTyp":"B2B","RegRev":"X")")},
      {"DocDtls.No", E, 0, R"("0KA/1" does not match)", with("KA/2026/101", "0KA/1")},
      {"DocDtls.No", E, 0, "has 17 characters", with("KA/2026/101", "KA/2026/101234567")},
      {"DocDtls.Dt", E, 0, "not a calendar date", with("10/12/2026", "31/11/2026")},
      {"DocDtls.Dt", E, 0, "after today (15/12/2026)", with("10/12/2026", "16/12/2026")},
      {"DocDtls.Dt", E, 0, "before 01/07/2017", with("10/12/2026", "30/06/2017")},
      {"DocDtls.Dt", W, 0, "is 31 days old", with("10/12/2026", "14/11/2026")},
      {"ItemList[0].HsnCd", E, 2176, "has 5 digits", with("84818030", "84818")},
      {"ItemList[0].HsnCd", E, 2176, "all zeros", with("84818030", "0000")},
      {"ItemList[0].HsnCd", E, 2176, "has 2 characters", with("84818030", "84")},
      {"ItemList[0].HsnCd", E, 0, "SAC code (99...) of a service, but IsServc is N",
       with("84818030", "998719")},
      {"ItemList[0].GstRt", E, 0, "GstRt 17 is not a rate the portal accepts",
       with(R"("GstRt":18)", R"("GstRt":17)")},
      {"ItemList[0].TotAmt", E, 0,
       "TotAmt 2600.50 differs from Qty 10 × UnitPrice 250.05 = 2500.50 by 100.00",
       with(R"("TotAmt":2500.50)", R"("TotAmt":2600.50)")},
      {"ItemList[0].IgstAmt", W, 0, "by 0.50, within the portal's tolerance",
       with(R"("IgstAmt":450.09)", R"("IgstAmt":450.59)")},
      {"ValDtls.AssVal", E, 2182, "AssVal 2400.50 differs",
       with(R"("AssVal":2500.50)", R"("AssVal":2400.50)")},
      {"ValDtls.TotInvVal", E, 2189, "TotInvVal 3000.00 differs",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":3000.00)")},
      {"ValDtls.RndOffAmt", E, 0, "RndOffAmt 100.00 is outside -99.99 to 99.99",
       with(R"("TotInvVal":2950.59)", R"("TotInvVal":3050.59,"RndOffAmt":100)")},
      {"ItemList[0].IgstAmt", E, 2172, "on an intra-state supply",
       with(R"("Pos":"27")", R"("Pos":"29")")},
      {"ItemList[0].CgstAmt", E, 0, "on a supply that carries IGST",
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
      {"BuyerDtls.Gstin", E, 0, "URP\" (unregistered person) is taken only on exports",
       with("27AAPFU0939F1ZV", "URP")},
      {"ItemList[0].AssAmt", E, 0,
       "AssAmt is not given, and TotAmt − Discount = -499.50 is outside 0.00 to",
       with(R"("AssAmt":2500.50,)", R"("Discount":3000,)")},
      {"ValDtls.TotInvVal", E, 0, "TotInvVal is not given, and the items' TotItemVal",
       with(R"("TotInvVal":2950.59)", R"("Discount":3000)")},
      {"ItemList[0].Qty", E, 0, "neither Qty nor TotAmt is given",
       with(R"("TotAmt":2500.50,)", "", with(R"("Qty":10,)", ""))},
  };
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
      {"", with(R"("ValDtls":{)", R"("ValDtls":null,"RefDtls":{)")},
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
  DocumentReader reader;
  Document doc;
  std::vector<Finding> findings;
  ASSERT_TRUE(reader.read(cases[0].text, doc, findings));
  EXPECT_EQ("27AAPFU0939F1ZV", doc.buyer.gstin.value);
  EXPECT_EQ("27", doc.buyer.place_of_supply.value);
  ASSERT_TRUE(reader.read(cases[8].text, doc, findings));
  ASSERT_EQ(1u, doc.items[0].extras.size());
  EXPECT_EQ("0", doc.items[0].extras[0].json);
  ASSERT_TRUE(reader.read(cases[12].text, doc, findings));
  EXPECT_EQ("29AAFCC9980M1ZR", doc.seller.gstin.value);
  ASSERT_TRUE(reader.read(cases[14].text, doc, findings));
  EXPECT_EQ(150, doc.items[0].state_cess_non_advol_amount.value);
}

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
