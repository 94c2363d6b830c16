/*
 * Tests FactsReader, which drafts a document from a person's facts, by putting each draft through
 * the same steps as a hand-written document: read, price, check, fill in and write. The `run`
 * template holds those steps once, so a FactsReader and a DocumentReader can be compared on equal
 * terms. The tests cover a draft matching a hand-written document byte for byte, each value the
 * reader derives, and the choice between IGST and CGST with SGST. They also cover export rules,
 * findings placed at facts paths or at document paths, exact reading of decimal text, refusal of
 * text that is not a JSON object, nulls, members given twice, and agreement between the schema and
 * the reader.
 */
#include "einvoice/draft.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "einvoice/check.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/writer.h"

namespace einvoice {
namespace {

using Json = nlohmann::json;

// Today is fixed at 15/12/2026, so the date checks give the same result on every run: the sale,
// dated 10/12/2026, is five days old, neither in the future nor old enough for the age warning.
constexpr CheckOptions kOptions{CivilDate{2026, 12, 15}};

// A sale within Karnataka: two lines, one priced to a thousandth of a rupee.
Json sale() {
  // Both GSTINs begin with 29, so the states derived for seller and buyer are the same and the
  // sale is intra-state. The second line's 3 × 33.333 = 99.999 exercises rounding to the paisa.
  return Json::parse(R"({
    "seller": {"gstin": "29AAFCC9980M1ZR", "legal_name": "Cauvery Components Pvt Ltd",
               "address": "12 Residency Road", "location": "Bengaluru", "pin": 560025},
    "buyer": {"gstin": "29AABCK1234M1ZG", "legal_name": "Kaveri Traders",
              "address": "4 Sayyaji Rao Road", "location": "Mysuru", "pin": 570001},
    "document": {"number": "KA/2026/102", "date": "10/12/2026"},
    "lines": [
      {"description": "Copper pipe", "hsn": "7411", "quantity": 1, "unit": "MTR",
       "unit_price": 2500.50, "gst_rate": 18},
      {"description": "Pipe clips", "hsn": "73269099", "quantity": 3, "unit": "NOS",
       "unit_price": 33.333, "gst_rate": 5}
    ]
  })");
}

// The same sale as the document a person would write by hand.
constexpr std::string_view kSaleDocument = R"({
  "Version": "1.1",
  "TranDtls": {"TaxSch": "GST", "SupTyp": "B2B"},
  "DocDtls": {"Typ": "INV", "No": "KA/2026/102", "Dt": "10/12/2026"},
  "SellerDtls": {"Gstin": "29AAFCC9980M1ZR", "LglNm": "Cauvery Components Pvt Ltd",
                 "Addr1": "12 Residency Road", "Loc": "Bengaluru", "Pin": 560025, "Stcd": "29"},
  "BuyerDtls": {"Gstin": "29AABCK1234M1ZG", "LglNm": "Kaveri Traders", "Pos": "29",
                "Addr1": "4 Sayyaji Rao Road", "Loc": "Mysuru", "Pin": 570001, "Stcd": "29"},
  "ItemList": [
    {"SlNo": "1", "PrdDesc": "Copper pipe", "IsServc": "N", "HsnCd": "7411",
     "Qty": 1, "Unit": "MTR", "UnitPrice": 2500.50, "GstRt": 18},
    {"SlNo": "2", "PrdDesc": "Pipe clips", "IsServc": "N", "HsnCd": "73269099",
     "Qty": 3, "Unit": "NOS", "UnitPrice": 33.333, "GstRt": 5}
  ]
})";

// The outcome of one run. `json` stays empty both when reading fails and when checking leaves any
// error, so an empty `json` is how the tests see a refused draft.
struct Drafted {
  bool read = false;
  Document doc;
  std::vector<Finding> findings;
  std::string json;  // the document priced, when it has no error

  // The path must match exactly and the message only in part, so an empty `message_part` matches
  // any finding at that path, as the "no lines" case relies on.
  bool has(std::string_view path, std::string_view message_part) const {
    for (const Finding& finding : findings) {
      if (finding.path == path && finding.message.find(message_part) != std::string::npos)
        return true;
    }
    return false;
  }
  // One line per finding, streamed into assertion failures so a failing case shows every finding
  // it produced.
  std::string listed() const {
    std::string text;
    for (const Finding& finding : findings) text += finding.path + ": " + finding.message + "\n";
    return text;
  }
};

// Reads, prices and checks: what a draft and a prepare both do.
template <typename Reader>
Drafted run(Reader& reader, std::string_view text) {
  // Each step depends on the one before. Pricing needs a document that was read, and
  // check_document compares the given amounts with that pricing. fill_in and writing run only when
  // no error is left, which keeps a document with errors from ever being written.
  Drafted result;
  result.read = reader.read(text, result.doc, result.findings);
  // A false return means the text was not an object at all, so there is no document to price.
  if (!result.read) return result;
  const Pricing pricing = price(result.doc);
  check_document(result.doc, pricing, kOptions, result.findings);
  // Warnings and uncomputed notices do not stop the run; only an error leaves `json` empty.
  if (has_error(result.findings)) return result;
  fill_in(result.doc, pricing);
  append_document_json(result.json, result.doc);
  return result;
}

Drafted draft(std::string_view text) {
  FactsReader reader;
  return run(reader, text);
}
// dump() writes compact JSON with no spaces, which the text-splicing tests below (find on
// `"lines":[` and on `"location":"Bengaluru"`) depend on.
Drafted draft_facts(const Json& facts) { return draft(facts.dump()); }

// Byte-for-byte equality shows that every value the reader derives (states, place of supply,
// supply type, serial numbers, IsServc, version) is what a person would write by hand.
TEST(Draft, GivesTheDocumentPreparedByHandToTheByte) {
  const Drafted drafted = draft_facts(sale());
  ASSERT_TRUE(drafted.read) << drafted.listed();
  DocumentReader reader;
  const Drafted prepared = run(reader, kSaleDocument);
  ASSERT_FALSE(prepared.json.empty()) << prepared.listed();
  EXPECT_EQ(drafted.json, prepared.json) << drafted.listed();
  // CgstVal sums the lines: 225.05 from the first line and 2.50 from the second give 227.55.
  const Json document = Json::parse(drafted.json);
  // 9 % of 2500.50 is 225.045, a half rounded up; 2.5 % of 3 × 33.333 (100.00) is 2.50.
  EXPECT_EQ(document["ValDtls"]["CgstVal"], 227.55);
  EXPECT_EQ(document["ItemList"][1]["TotAmt"], 100.00);
}

// Each case changes the facts and names a JSON pointer into the written document, with the value
// the draft must carry there.
TEST(Draft, DerivesWhatTheFactsLeaveOut) {
  struct Case {
    std::string name;
    void (*change)(Json&);
    std::string pointer, expected;
  };
  const Case cases[] = {
      {"seller's state from its GSTIN", [](Json&) {}, "/SellerDtls/Stcd", "29"},
      {"buyer's state from its GSTIN", [](Json&) {}, "/BuyerDtls/Stcd", "29"},
      {"place of supply from the buyer's state",
       [](Json& f) {
         // The 27 GSTIN puts the buyer in another state. The PIN changes with it because a
         // Karnataka PIN under a state-27 buyer would be an error and leave no document to
         // inspect.
         f["buyer"]["gstin"] = "27AAPFU0939F1ZV";
         f["buyer"]["pin"] = 400001;
       },
       "/BuyerDtls/Pos", "27"},
      {"place of supply as given",
       [](Json& f) {
         f["buyer"]["gstin"] = "27AAPFU0939F1ZV";
         f["buyer"]["pin"] = 400001;
         // A place of supply given in the facts is kept even though it differs from the buyer's
         // derived state.
         f["buyer"]["place_of_supply"] = "29";
       },
       "/BuyerDtls/Pos", "29"},
      {"B2B for a buyer with a GSTIN", [](Json&) {}, "/TranDtls/SupTyp", "B2B"},
      {"a tax invoice unless told", [](Json&) {}, "/DocDtls/Typ", "INV"},
      {"a credit note when told", [](Json& f) { f["document"]["type"] = "CRN"; }, "/DocDtls/Typ",
       "CRN"},
      {"the date from yyyy-mm-dd", [](Json& f) { f["document"]["date"] = "2026-12-10"; },
       "/DocDtls/Dt", "10/12/2026"},
      {"serial numbers in order", [](Json&) {}, "/ItemList/1/SlNo", "2"},
      {"goods from an HSN code", [](Json&) {}, "/ItemList/0/IsServc", "N"},
      {"a service from a SAC",
       [](Json& f) {
         // An HSN or SAC beginning with 99 makes the line a service, so IsServc becomes "Y". The
         // line is drafted without a unit.
         f["lines"][0]["hsn"] = "998314";
         f["lines"][0].erase("unit");
       },
       "/ItemList/0/IsServc", "Y"},
      {"the version", [](Json&) {}, "/Version", "1.1"},
  };
  // Each case starts from a fresh sale(), so one case's change never carries into the next.
  for (const Case& c : cases) {
    Json facts = sale();
    c.change(facts);
    const Drafted drafted = draft_facts(facts);
    ASSERT_FALSE(drafted.json.empty()) << c.name << "\n" << drafted.listed();
    // at() with a json_pointer throws if the member is missing, so a case that drafts without the
    // member fails rather than compares to null.
    EXPECT_EQ(Json::parse(drafted.json).at(Json::json_pointer(c.pointer)), c.expected) << c.name;
  }
}

// Within a state, 18 % splits into 9 % CGST and 9 % SGST. 9 % of 2500.50 is 225.045, which rounds
// half up to 225.05 each, and IGST is 0.
TEST(Draft, ChoosesIgstBetweenStatesAndCgstWithin) {
  const Json within = Json::parse(draft_facts(sale()).json);
  EXPECT_EQ(within["ItemList"][0]["CgstAmt"], 225.05);
  EXPECT_EQ(within["ItemList"][0]["SgstAmt"], 225.05);
  EXPECT_EQ(within["ItemList"][0]["IgstAmt"], 0);

  Json facts = sale();
  facts["buyer"]["gstin"] = "27AAPFU0939F1ZV";
  facts["buyer"]["pin"] = 400001;
  // Between states, IGST takes the whole 18 %: 450.09 on the first line. The second line's 5 % of
  // 100.00 adds 5.00, giving an IgstVal of 455.09.
  const Drafted between = draft_facts(facts);
  ASSERT_FALSE(between.json.empty()) << between.listed();
  const Json document = Json::parse(between.json);
  EXPECT_EQ(document["ItemList"][0]["IgstAmt"], 450.09);
  EXPECT_EQ(document["ItemList"][0]["CgstAmt"], 0);
  EXPECT_EQ(document["ValDtls"]["IgstVal"], 455.09);
}

// A buyer with GSTIN "URP" and no PIN can only be an export. Without a supply type the draft gets
// a finding at "supply_type" that names EXPWOP, and no document.
TEST(Draft, AnExportToABuyerWithoutGstinMustSayHowItPaysIgst) {
  Json facts = sale();
  facts["buyer"] = Json::parse(R"({"gstin": "URP", "legal_name": "Gulf Pipes LLC",
                                   "address": "Al Quoz 3", "location": "Dubai"})");
  const Drafted unsaid = draft_facts(facts);
  EXPECT_TRUE(unsaid.has("supply_type", "EXPWOP")) << unsaid.listed();
  EXPECT_TRUE(unsaid.json.empty());

  // Once EXPWOP is given, the draft fills in state and place of supply 96 and PIN 999999 for a
  // place outside India, and prices IGST at 0.
  facts["supply_type"] = "EXPWOP";
  const Drafted drafted = draft_facts(facts);
  ASSERT_FALSE(drafted.json.empty()) << drafted.listed();
  const Json buyer = Json::parse(drafted.json)["BuyerDtls"];
  EXPECT_EQ(buyer["Stcd"], "96");
  EXPECT_EQ(buyer["Pos"], "96");
  EXPECT_EQ(buyer["Pin"], 999999);
  EXPECT_EQ(Json::parse(drafted.json)["ValDtls"]["IgstVal"], 0);  // under a letter of undertaking
}

// Faults in the facts' form come back at facts paths (lines[1].quantity). Faults in the drafted
// document come back at document paths (ItemList[0].GstRt) because check_document runs on the
// draft.
TEST(Draft, FindsWhatIsWrongWithTheFactsAndTheDocument) {
  struct Case {
    std::string name;
    void (*change)(Json&);
    std::string path, message;
  };
  const Case cases[] = {
      {"a rate the portal refuses", [](Json& f) { f["lines"][0]["gst_rate"] = 17; },
       "ItemList[0].GstRt", "17"},
      {"a number given as text", [](Json& f) { f["lines"][1]["quantity"] = "3"; },
       "lines[1].quantity", "is a string, not a number"},
      {"a member misspelt", [](Json& f) { f["lines"][0]["discout"] = 5; }, "lines[0].discout",
       "\"discout\" is not one of the members here: description, hsn"},
      {"an object given as text", [](Json& f) { f["seller"] = "Cauvery"; }, "seller",
       "is a string, not an object"},
      {"a state outside the master", [](Json& f) { f["buyer"]["state_code"] = "40"; },
       "BuyerDtls.Stcd", "40"},
      {"no lines", [](Json& f) { f["lines"] = Json::array(); }, "ItemList", ""},
      {"more lines than a document takes",
       [](Json& f) {
         // 1001 copies of the first line: index 1000 is the first line past the limit, which is
         // where the finding points.
         const Json line = f["lines"][0];
         f["lines"] = Json(std::vector<Json>(1001, line));
       },
       "lines[1000]", "at most 1000 lines"},
      {"no number", [](Json& f) { f["document"].erase("number"); }, "DocDtls.No", ""},
  };
  // The facts are still a JSON object in every case, so read() returns true and each fault arrives
  // as a finding that keeps `json` empty.
  for (const Case& c : cases) {
    Json facts = sale();
    c.change(facts);
    const Drafted drafted = draft_facts(facts);
    EXPECT_TRUE(drafted.read) << c.name;
    EXPECT_TRUE(drafted.has(c.path, c.message)) << c.name << "\n" << drafted.listed();
    EXPECT_TRUE(drafted.json.empty()) << c.name;
  }
}

TEST(Draft, ReadsNumbersFromTheirText) {
  // Puts a line first in the list by splicing text right after `"lines":[`, which is 9 characters
  // long. Splicing text rather than building JSON keeps the numbers exactly as written.
  const auto with_line = [](std::string_view line) {
    std::string text = sale().dump();
    const std::size_t at = text.find("\"lines\":[") + 9;
    return text.insert(at, std::string(line) + ",");
  };
  // 1.125 × 33.333 = 37.499625 rupees, rounded to the paisa.
  const Drafted fine =
      draft(with_line(R"({"description":"Brass nuts","hsn":"7415","quantity":1.125,"unit":"KGS",)"
                      R"("unit_price":33.333,"gst_rate":18,"discount":0.49})"));
  ASSERT_FALSE(fine.json.empty()) << fine.listed();
  const Json line = Json::parse(fine.json)["ItemList"][0];
  // TotAmt 37.50 is 37.499625 rounded. AssAmt takes off the 0.49 discount: 37.50 − 0.49 = 37.01.
  // CgstAmt is 9 % of 37.01, 3.3309, rounded to 3.33.
  EXPECT_EQ(line["TotAmt"], 37.50);
  EXPECT_EQ(line["AssAmt"], 37.01);
  EXPECT_EQ(line["CgstAmt"], 3.33);

  // 1.1251 has four decimals where a quantity takes three. 2500.5000000000000001 would be held as
  // 2500.5 by a double, so the finding shows the number is judged from its text.
  const Drafted past =
      draft(with_line(R"({"description":"Brass nuts","hsn":"7415","quantity":1.1251,"unit":"KGS",)"
                      R"("unit_price":2500.5000000000000001,"gst_rate":18})"));
  EXPECT_TRUE(past.has("lines[0].quantity", "1.1251 has more than 3 decimals")) << past.listed();
  EXPECT_TRUE(past.has("lines[0].unit_price", "2500.5000000000000001 has more than 3 decimals"))
      << past.listed();
}

// Each text fails before any facts are read: empty, an array, cut short, trailing text, a bad
// literal, or nesting 100 deep. Exactly one finding, at "$", is expected.
TEST(Draft, TextThatIsNoObjectOfFactsIsRefused) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"", "the facts are empty"},
      {"[1]", "the facts are an array; they are a JSON object"},
      {R"({"seller": )", "not JSON: "},
      {R"({"seller": {}} x)", "not JSON: "},
      {R"({"notes": tru})", "not JSON: "},
      {R"({"notes": )" + std::string(100, '[') + std::string(100, ']') + "}", "not JSON: "},
  };
  for (const Case& c : cases) {
    const Drafted drafted = draft(c.text);
    EXPECT_FALSE(drafted.read) << c.text;
    ASSERT_EQ(drafted.findings.size(), 1u) << c.text << "\n" << drafted.listed();
    EXPECT_EQ(drafted.findings[0].path, "$");
    EXPECT_TRUE(drafted.findings[0].message.starts_with(c.message)) << c.text << "\n"
                                                                    << drafted.findings[0].message;
  }
}

// A null member is treated as if it were left out. The only findings allowed are notices of
// uncomputed values, and no Discount is written for the line.
TEST(Draft, ANullIsAnAbsentMember) {
  Json facts = sale();
  facts["lines"][0]["discount"] = nullptr;
  facts["seller"]["trade_name"] = nullptr;
  const Drafted drafted = draft_facts(facts);
  ASSERT_FALSE(drafted.json.empty()) << drafted.listed();
  for (const Finding& finding : drafted.findings) {
    EXPECT_TRUE(is_uncomputed_notice(finding)) << finding.message;
  }
  EXPECT_FALSE(Json::parse(drafted.json)["ItemList"][0].contains("Discount"));
}

TEST(Draft, AMemberGivenTwiceIsNamed) {
  std::string text = sale().dump();
  // Inserts a second "location" ahead of the seller's own, so the seller object carries the member
  // twice and the finding names its facts path.
  text.insert(text.find("\"location\":\"Bengaluru\""), R"("location":"Mysuru",)");
  const Drafted drafted = draft(text);
  EXPECT_TRUE(drafted.has("seller.location", "given twice")) << drafted.listed();
}

// The schema is checked for its top-level and buyer required lists, a line's closed set of
// members, and the number and integer types of quantity and pin.
TEST(Draft, TheSchemaListsTheMembersTheReaderReads) {
  const Json schema = Json::parse(facts_json_schema());
  EXPECT_FALSE(schema.contains("$schema"));
  EXPECT_EQ(schema["required"], Json::parse(R"(["seller","buyer","document","lines"])"));
  const Json& line = schema["properties"]["lines"]["items"];
  EXPECT_EQ(line["properties"]["quantity"]["type"], "number");
  EXPECT_EQ(line["additionalProperties"], false);
  EXPECT_EQ(schema["properties"]["seller"]["properties"]["pin"]["type"], "integer");
  EXPECT_EQ(schema["properties"]["buyer"]["required"],
            Json::parse(R"(["gstin","legal_name","address","location"])"));
  // Every member the schema lists is one the reader takes.
  Json facts = sale();
  // Each member the schema lists for a line but the sale lacks is added with a placeholder value,
  // "N" for strings and 1 otherwise. Other findings may follow from those values, so only the
  // unknown-member message is ruled out.
  for (const auto& [name, member] : line["properties"].items()) {
    if (!facts["lines"][0].contains(name)) {
      facts["lines"][0][name] = member["type"] == "string" ? Json("N") : Json(1);
    }
  }
  const Drafted drafted = draft_facts(facts);
  for (const Finding& finding : drafted.findings) {
    EXPECT_FALSE(finding.message.find("not one of the members") != std::string::npos)
        << finding.message;
  }
}

}  // namespace
}  // namespace einvoice
