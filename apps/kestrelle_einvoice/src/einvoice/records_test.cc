#include "einvoice/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/record.h"

using base::append_json_string;
using base::JsonStrings;
using base::record_json;
using base::record_schema;

namespace einvoice {
namespace {

// What only the portal can check, as the JSON array the records carry.
std::string left_to_portal_json() {
  std::string out = "[";
  for (std::string_view item : kLeftToPortal) {
    if (out.size() > 1) out += ',';
    append_json_string(out, item, JsonStrings::document);
  }
  return out + "]";
}

// Each record as check --json and the tools write it: one line of its
// describe() a member, strings in the engine's form.
TEST(EinvoiceRecords, EachRecordWritesItsMembersInOrder) {
  const std::vector<Finding> findings = {
      {"SellerDtls.Gstin", Severity::error, 3028, "GSTIN \"a\bb\" is not a GSTIN"},
      {"$", Severity::warning, 0, "cut \xc3"},
  };
  struct Case {
    std::string expected;
    std::string found;
  };
  const Case cases[] = {
      {R"({"document":"a.json:1","valid":false,"irn":null,"registered":false,"findings":[)"
       R"({"path":"SellerDtls.Gstin","severity":"error","code":3028,)"
       R"("message":"GSTIN \"a\u0008b\" is not a GSTIN"},)"
       "{\"path\":\"$\",\"severity\":\"warning\",\"code\":null,\"message\":\"cut \xc3\"}]}",
       record_json(DocumentCheck{"a.json:1", false, "", findings}, JsonStrings::document)},
      {R"({"document":"d","valid":true,"irn":"ab12","registered":false,"findings":[]})",
       record_json(DocumentCheck{"d", true, "ab12", {}}, JsonStrings::document)},
      {R"({"documents":3,"valid":1,"with_errors":2,"warnings":4,"registered":false,)"
       R"("left_to_portal":)" +
           left_to_portal_json() + "}",
       record_json(CheckRun{3, 1, 2, 4}, JsonStrings::document)},
      {R"({"gstin":"29AAGCB7383J1Z4","valid":true,"kind":"regular","state_code":"29",)"
       R"("state":"Karnataka","pan":"AAGCB7383J"})",
       record_json(GstinAnswer{"29AAGCB7383J1Z4", check_gstin("29AAGCB7383J1Z4")},
                   JsonStrings::document)},
      {R"({"gstin":"06DELI09652G1DA","valid":true,"kind":"tax_deductor","state_code":"06",)"
       R"("state":"Haryana","tan":"DELI09652G"})",
       record_json(GstinAnswer{"06DELI09652G1DA", check_gstin("06DELI09652G1DA")},
                   JsonStrings::document)},
      {R"({"gstin":"a\u0008b","valid":false,"problem":"has 3 characters; a GSTIN has 15"})",
       record_json(GstinAnswer{"a\bb", check_gstin("a\bb")}, JsonStrings::document)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.found);
}

// A tool call's check is the document's check with what only the portal can
// check after it, and its schema requires every member.
TEST(EinvoiceRecords, ARunOfOneDocumentNamesWhatIsLeftToThePortal) {
  const DocumentCheck check{"document", true, "ab12", {}};
  const std::string alone = record_json(check, JsonStrings::document);
  const std::string single = record_json(SingleDocumentCheck{check}, JsonStrings::document);
  EXPECT_EQ(
      alone.substr(0, alone.size() - 1) + ",\"left_to_portal\":" + left_to_portal_json() + "}",
      single);
  const std::string schema = record_schema<SingleDocumentCheck>();
  EXPECT_NE(
      std::string::npos,
      schema.find(
          R"("required":["document","valid","irn","registered","findings","left_to_portal"])"))
      << schema;
}

}  // namespace
}  // namespace einvoice
