/*
 * Drives check_blocks row by row. Each row starts from the same one-item goods invoice and puts
 * one block's JSON, or one set of EwbDtls members, into it. It then runs check_blocks alone and
 * expects either no finding or exactly one finding with matching path, severity and code, and a
 * message containing the given words. The first table covers the carried-through blocks against
 * the schema. The second covers the cross-member rules of EwbDtls and the portal codes they carry.
 */
#include "einvoice/blocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "finding_test_support.h"

namespace einvoice {
namespace {

// A goods invoice of one item dated 10/12/2026, with nothing in the blocks.
Document base() {
  // Only what the block rules read is set: type INV (not a note), a date that TransDocDt is
  // compared with, supply B2B and one item marked as goods. The EwbDtls rows change exactly these
  // to reach the note, service and export rules.
  Document doc;
  doc.document.type = {"INV", true};
  doc.document.date = {"10/12/2026", true};
  doc.transaction.supply_type = {"B2B", true};
  doc.items.emplace_back();
  doc.items[0].is_service = {"N", true};
  return doc;
}

// Short names keep the tables readable; on a row that expects no finding expect_one never reads
// the severity.
const Severity E = Severity::error, W = Severity::warning;

// One row's expectation. Code 0 means a finding with no portal code. The message is matched as a
// substring, so a row names only the words that tell its rule apart.
struct Expected {
  const char* path;  // empty: no finding at all
  Severity severity;
  int code;
  const char* message;  // a part of the message
};

// An empty expected path asks for no findings at all; describe prints whatever was found, so a
// failing row shows what was said instead.
void expect_one(const Expected& expected, const std::vector<Finding>& findings,
                const std::string& label) {
  if (expected.path[0] == '\0') {
    EXPECT_EQ("", describe(findings)) << label;
    return;
  }
  // ASSERT_EQ returns from this helper only, so a wrong count stops findings[0] from being read
  // and the calling loop moves on to the next row.
  ASSERT_EQ(1u, findings.size()) << label << "\n" << describe(findings);
  EXPECT_EQ(expected.path, findings[0].path) << label;
  EXPECT_EQ(expected.severity, findings[0].severity) << label;
  EXPECT_EQ(expected.code, findings[0].code) << label;
  // A substring match, so the message's numbers and wording around the quoted part may change
  // without breaking the row.
  EXPECT_NE(std::string::npos, findings[0].message.find(expected.message)) << label << "\n"
                                                                           << describe(findings);
}

TEST(EinvoiceBlocks, EachBlockMemberAgainstTheSchema) {
  // Which Raw block of the base document a row fills: the three top-level blocks, or the first
  // item's BchDtls or AttribDtls.
  enum Where { pay, ref, addl, batch, attrib };
  struct Case {
    Expected expected;
    Where where;
    // nullptr takes long_value, built below, whose Val is too long to write inline.
    const char* json;
  };
  // Rows with an empty path are well-formed blocks that must pass with no finding; every other row
  // breaks exactly one rule and names where it is reported.
  const Case cases[] = {
      // Blocks as ERPs and the portal's own sample write them.
      {{"", E, 0, ""},
       pay,
       R"({"Nm":"ABCDE","AccDet":"5697389713210","Mode":"Cash","FinInsBr":"SBIN11000",)"
       R"("PayTerm":"100","PayInstr":"Gift","CrTrn":"test","DirDr":"test","CrDay":100,)"
       R"("PaidAmt":10000,"PaymtDue":5000.50})"},
      {{"", E, 0, ""}, pay, "{}"},
      {{"", E, 0, ""}, pay, R"({"Mode":"NEFT","CrDay":30.0})"},
      {{"", E, 0, ""},
       ref,
       R"({"InvRm":"TEST","DocPerdDtls":{"InvStDt":"01/08/2020","InvEndDt":"01/09/2020"},)"
       R"("PrecDocDtls":[{"InvNo":"DOC/002","InvDt":"01/08/2020","OthRefNo":"123456"}],)"
       R"("ContrDtls":[{"RecAdvRefr":"Doc/003","RecAdvDt":"01/08/2020","TendRefr":"Abc001",)"
       R"("ContrRefr":"Co123","ExtRefr":"Yo456","ProjRefr":"Doc-456","PORefr":"Doc-789",)"
       R"("PORefDt":"01/08/2020"}]})"},
      {{"", E, 0, ""},
       addl,
       R"([{"Url":"https://example.in/a.pdf","Docs":"Test Doc","Info":"Okay"}])"},
      {{"AddlDocDtls[0].Info", E, 0, "has 2 characters; the schema allows 3 to 1000"},
       addl,
       R"([{"Info":"Ok"}])"},
      {{"", E, 0, ""}, batch, R"({"Nm":"B123","ExpDt":"01/08/2027","WrDt":"01/08/2026"})"},
      {{"", E, 0, ""}, attrib, R"([{"Nm":"Colour","Val":"Blue"},{"Nm":"Size","Val":"L"}])"},
      // The portal reads member names in any case; its own sample spells "Accdet".
      {{"PayDtls.AccDet", W, 0, R"("Accdet" is read as AccDet)"},
       pay,
       R"({"Accdet":"5697389713210"})"},
      {{"PayDtls.Bank", W, 0, R"(member "Bank" is not in the e-invoice schema)"},
       pay,
       R"({"Bank":{"deep":[[[{"x":1}]]]}})"},
      {{"PayDtls.Nm", W, 0, "null; the portal reads it as left out"}, pay, R"({"Nm":null})"},
      {{"PayDtls.Nm", E, 0, "has 0 characters; the schema allows 1 to 100"}, pay, R"({"Nm":""})"},
      {{"PayDtls.Nm", E, 0, "double quote"}, pay, R"({"Nm":"The \"best\" payee"})"},
      {{"PayDtls.PayTerm", E, 0, "backslash"}, pay, R"({"PayTerm":"30 days \\ net"})"},
      {{"PayDtls.FinInsBr", E, 0, "has 12 characters; the schema allows 1 to 11"},
       pay,
       R"({"FinInsBr":"SBIN00012345"})"},
      {{"PayDtls.CrDay", E, 0, "CrDay 10000 is outside 0 to 9999"}, pay, R"({"CrDay":10000})"},
      {{"PayDtls.CrDay", E, 0, "CrDay 2.5 is not a whole number of days"}, pay, R"({"CrDay":2.5})"},
      {{"PayDtls.CrDay", E, 0, R"(member "CrDay" is a string ("30"); the schema takes a number)"},
       pay,
       R"({"CrDay":"30"})"},
      {{"PayDtls.PaidAmt", E, 0, "PaidAmt 10.005 has more than 2 decimals"},
       pay,
       R"({"PaidAmt":10.005})"},
      {{"PayDtls.PaymtDue", E, 0, "PaymtDue -1 is outside 0 to 99999999999999.99"},
       pay,
       R"({"PaymtDue":-1})"},
      {{"PayDtls.Mode", E, 0, "appears more than once"}, pay, R"({"Mode":"Cash","Mode":"Credit"})"},
      {{"RefDtls.InvRm", E, 0, "has 2 characters; the schema allows 3 to 100"},
       ref,
       R"({"InvRm":"ok"})"},
      {{"RefDtls.DocPerdDtls.InvEndDt", E, 0, "InvEndDt is required"},
       ref,
       R"({"DocPerdDtls":{"InvStDt":"01/08/2020"}})"},
      {{"RefDtls.DocPerdDtls.InvStDt", E, 0, "not a calendar date written dd/mm/yyyy"},
       ref,
       R"({"DocPerdDtls":{"InvStDt":"2020-08-01","InvEndDt":"01/09/2020"}})"},
      {{"RefDtls.PrecDocDtls[1].InvDt", E, 0, "not a calendar date"},
       ref,
       R"({"PrecDocDtls":[{"InvNo":"A1","InvDt":"01/08/2020"},{"InvNo":"A2","InvDt":"31/09/2020"}]})"},
      {{"RefDtls.PrecDocDtls[0].InvNo", E, 0, R"("0A1" does not match)"},
       ref,
       R"({"PrecDocDtls":[{"InvNo":"0A1","InvDt":"01/08/2020"}]})"},
      {{"RefDtls.PrecDocDtls[0].InvDt", E, 0, "InvDt is required, and is null"},
       ref,
       R"({"PrecDocDtls":[{"InvNo":"A1","InvDt":null}]})"},
      {{"RefDtls.PrecDocDtls[0]", E, 0, "PrecDocDtls holds a string; the schema takes an object"},
       ref,
       R"({"PrecDocDtls":["A1"]})"},
      {{"RefDtls.PrecDocDtls", E, 0,
        R"(member "PrecDocDtls" is an object; the schema takes an array)"},
       ref,
       R"({"PrecDocDtls":{"InvNo":"A1","InvDt":"01/08/2020"}})"},
      {{"RefDtls.ContrDtls[0].PORefr", E, 0, "has 17 characters; the schema allows 1 to 16"},
       ref,
       R"({"ContrDtls":[{"PORefr":"PO-2026-000000001"}]})"},
      {{"RefDtls.ContrDtls[0].PORefDt", E, 0, "not a calendar date"},
       ref,
       R"({"ContrDtls":[{"PORefDt":"32/08/2020"}]})"},
      {{"AddlDocDtls[0].Url", E, 0, "has 2 characters"}, addl, R"([{"Url":"ab"}])"},
      {{"AddlDocDtls[0].Docs", E, 0, "double quote"}, addl, R"([{"Docs":"a \"b\" c"}])"},
      {{"ItemList[0].BchDtls.Nm", E, 0, "Nm is required"}, batch, R"({"ExpDt":"01/08/2027"})"},
      {{"ItemList[0].BchDtls.Nm", E, 0, "has 21 characters; the schema allows 3 to 20"},
       batch,
       R"({"Nm":"BATCH-000000000000001"})"},
      {{"ItemList[0].BchDtls.ExpDt", E, 0, "not a calendar date"},
       batch,
       R"({"Nm":"B123","ExpDt":"29/02/2027"})"},
      {{"ItemList[0].BchDtls.ExpDt", W, 0, "outside the years 2010 to 2029"},
       batch,
       R"({"Nm":"B123","ExpDt":"01/08/2031"})"},
      {{"ItemList[0].BchDtls.WrDt", E, 0, R"(member "WrDt" is a number)"},
       batch,
       R"({"Nm":"B123","WrDt":20270801})"},
      {{"ItemList[0].AttribDtls[0].Val", E, 0, "has 101 characters; the schema allows 1 to 100"},
       attrib,
       nullptr},
      {{"ItemList[0].AttribDtls[1].Nm", E, 0, "has 0 characters"},
       attrib,
       R"([{"Nm":"Colour","Val":"Blue"},{"Nm":"","Val":"L"}])"},
  };
  // An attribute whose Val is 101 x's, one past the 100 characters the schema allows, for the row
  // with a null json.
  const std::string long_value = R"([{"Nm":"Note","Val":")" + std::string(101, 'x') + R"("}])";
  for (const Case& c : cases) {
    // A fresh document for each row, so one row's block never reaches the next.
    Document doc = base();
    // Points at the Raw member the row's Where names; both the text and the given flag are written
    // through it below.
    Raw* raw = c.where == pay     ? &doc.payment
               : c.where == ref   ? &doc.references
               : c.where == addl  ? &doc.additional_documents
               : c.where == batch ? &doc.items[0].batch
                                  : &doc.items[0].attributes;
    raw->json = c.json != nullptr ? c.json : long_value;
    raw->given = true;
    std::vector<Finding> findings;
    check_blocks(doc, findings);
    // The row's JSON is the label, so a failure names the block that caused it.
    expect_one(c.expected, findings, raw->json);
  }
}

TEST(EinvoiceBlocks, EwayBillAcrossItsMembers) {
  using Change = std::function<void(Document&)>;
  // Wraps a change to EwbDtls. It marks the block given and sets Distance 120 before the change
  // runs, so a row can still override Distance, as the Distance 0 row does, or clear a member with
  // {}.
  const auto ewb = [](std::function<void(EwayBillDetails&)> change) {
    return Change([change](Document& doc) {
      doc.eway_bill.given = true;
      doc.eway_bill.distance = {120, true};
      change(doc.eway_bill);
    });
  };
  // A complete road movement (transporter, TransMode 1, vehicle number and type); rows take it and
  // clear or alter one member to reach one rule.
  const auto road = [](EwayBillDetails& e) {
    e.transporter_id = {"29AAFCC9980M1ZR", true};
    e.mode = {"1", true};
    e.vehicle_no = {"KA01AB1234", true};
    e.vehicle_type = {"R", true};
  };
  struct Case {
    Expected expected;
    Change change;
  };
  // The first row has no EwbDtls at all; the next three are complete road, transporter-only and
  // air movements, and none of them may draw a finding.
  const Case cases[] = {
      {{"", E, 0, ""}, [](Document&) {}},
      {{"", E, 0, ""}, ewb(road)},
      {{"", E, 0, ""}, ewb([](EwayBillDetails& e) {
         e.transporter_id = {"29AAFCC9980M1ZR", true};
       })},
      {{"", E, 0, ""}, ewb([](EwayBillDetails& e) {
         e.mode = {"3", true};
         e.transport_doc_no = {"AWB/1234-5", true};
         e.transport_doc_date = {"11/12/2026", true};
       })},
      {{"EwbDtls", W, 0, "holds only Distance 0"}, ewb([](EwayBillDetails& e) {
         // Distance 0 and nothing else is a block that says nothing, told as a warning with no
         // portal code.
         e.distance = {0, true};
       })},
      {{"EwbDtls.TransId", W, 4019, "TransId is required to make part A"},
       ewb([](EwayBillDetails&) {})},
      {{"EwbDtls.TransId", W, 4019, "TransId is required to make part A"},
       ewb([](EwayBillDetails& e) {
         // A transporter's name is not enough: part A still asks for TransId, the same as the bare
         // block of the row above.
         e.transporter_name = {"Fast Movers", true};
       })},
      {{"EwbDtls.VehNo", W, 4011, "VehNo is required when TransMode is 1"},
       ewb([&](EwayBillDetails& e) {
         road(e);
         // {} leaves the member not given, as if the document had left it out.
         e.vehicle_no = {};
       })},
      {{"EwbDtls.VehType", W, 4022, "VehType is required when TransMode is 1"},
       ewb([&](EwayBillDetails& e) {
         road(e);
         e.vehicle_type = {};
       })},
      {{"EwbDtls.TransDocNo", W, 4012, "TransDocNo is required when TransMode is 2 (rail)"},
       ewb([](EwayBillDetails& e) {
         e.mode = {"2", true};
         e.transport_doc_date = {"11/12/2026", true};
       })},
      {{"EwbDtls.TransDocDt", W, 4023, "TransDocDt is required when TransMode is 3 (air)"},
       ewb([](EwayBillDetails& e) {
         e.mode = {"3", true};
         e.transport_doc_no = {"AWB1", true};
       })},
      {{"EwbDtls", W, 0, "required when TransMode is 4 (ship)"}, ewb([](EwayBillDetails& e) {
         // Ship with no document members is reported on the block itself, without a portal code.
         e.mode = {"4", true};
       })},
      {{"EwbDtls.TransMode", W, 4028, "TransMode is required when a vehicle"},
       ewb([](EwayBillDetails& e) {
         e.transporter_id = {"29AAFCC9980M1ZR", true};
         // A vehicle number without TransMode gets 4028, not the road rules of mode 1.
         e.vehicle_no = {"KA01AB1234", true};
       })},
      {{"EwbDtls.VehType", W, 4024, "VehType O (over-dimensional cargo)"},
       ewb([](EwayBillDetails& e) {
         e.mode = {"2", true};
         e.transport_doc_no = {"RR1", true};
         e.transport_doc_date = {"11/12/2026", true};
         // Rail with every document member, but vehicle type O, which the rule ties to 4024.
         e.vehicle_type = {"O", true};
       })},
      {{"EwbDtls.TransDocDt", W, 4021, "TransDocDt 09/12/2026 is before the document's date"},
       ewb([](EwayBillDetails& e) {
         e.mode = {"2", true};
         e.transport_doc_no = {"RR1", true};
         // One day before the base document's date, which the rule compares TransDocDt with.
         e.transport_doc_date = {"09/12/2026", true};
       })},
      {{"EwbDtls.VehNo", E, 0, "other than letters and digits"}, ewb([&](EwayBillDetails& e) {
         road(e);
         // Spaces in VehNo break the member's form, an error rather than one of the portal's e-way
         // bill warnings.
         e.vehicle_no = {"KA 01 AB 1234", true};
       })},
      {{"EwbDtls.TransDocNo", E, 0, "other than letters, digits, / and -"},
       ewb([](EwayBillDetails& e) {
         e.mode = {"2", true};
         e.transport_doc_no = {"RR#1", true};
         e.transport_doc_date = {"11/12/2026", true};
       })},
      {{"EwbDtls", W, 4010, "not made for a credit or debit note"},
       [&](Document& doc) {
         // These rules read beyond EwbDtls, so the complete road block is applied first and then
         // the document itself is changed.
         ewb(road)(doc);
         doc.document.type = {"CRN", true};
       }},
      {{"EwbDtls", W, 4009, "at least one item of goods"},
       [&](Document& doc) {
         ewb(road)(doc);
         // With the only item a service, no goods remain to move.
         doc.items[0].is_service = {"Y", true};
       }},
      {{"ShipDtls", W, 4031, "an export's e-way bill needs ShipDtls"},
       [&](Document& doc) {
         ewb(road)(doc);
         doc.transaction.supply_type = {"EXPWP", true};
       }},
      {{"ShipDtls.Stcd", W, 4032, "its Stcd is 96"},
       [&](Document& doc) {
         ewb(road)(doc);
         doc.transaction.supply_type = {"EXPWOP", true};
         doc.ship.given = true;
         // An export with ShipDtls whose state is 96 draws 4032 rather than the missing-block
         // 4031.
         doc.ship.state_code = {"96", true};
       }},
  };
  // Rows are labelled by their index, since a Change has no text to print.
  int row = 0;
  for (const Case& c : cases) {
    Document doc = base();
    c.change(doc);
    std::vector<Finding> findings;
    check_blocks(doc, findings);
    expect_one(c.expected, findings, "row " + std::to_string(row++));
  }
}

}  // namespace
}  // namespace einvoice
