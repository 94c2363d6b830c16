#include "einvoice_rows/from_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "einvoice/price.h"
#include "einvoice/reader.h"

namespace einvoice_rows {

using tax_invoice::TaxDocumentType;
using tax_invoice::TaxInvoice;

namespace {

einvoice::Document priced_fixture(const std::string& name) {
  std::ifstream file(std::string(KESTRELLE_EINVOICE_FIXTURES) + "/" + name, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  einvoice::DocumentReader reader;
  einvoice::Document doc;
  std::vector<einvoice::Finding> findings;
  EXPECT_TRUE(reader.read(text, doc, findings)) << name;
  einvoice::fill_in(doc, einvoice::price(doc));
  return doc;
}

TEST(TaxInvoiceFromDocumentTest, PrintsThePricedDocumentWithItsStatesNamed) {
  const TaxInvoice invoice = tax_invoice_from_document(priced_fixture("interstate.json"));
  EXPECT_EQ(invoice.type, TaxDocumentType::kInvoice);
  EXPECT_EQ(invoice.number, "KA/2026/101");
  EXPECT_EQ(invoice.date, "10/12/2026");
  EXPECT_EQ(invoice.seller.name, "Cauvery Components Pvt Ltd");
  EXPECT_EQ(invoice.seller.address_lines, std::vector<std::string>{"12 Residency Road"});
  EXPECT_EQ(invoice.seller.pin, "560025");
  EXPECT_EQ(invoice.seller.state_code, "29");
  EXPECT_EQ(invoice.seller.state_name, "Karnataka");
  EXPECT_EQ(invoice.buyer.gstin, "27AAPFU0939F1ZV");
  EXPECT_EQ(invoice.place_of_supply_code, "27");
  EXPECT_EQ(invoice.place_of_supply_name, "Maharashtra");
  EXPECT_FALSE(invoice.reverse_charge);
  ASSERT_EQ(invoice.lines.size(), 2u);
  // 10 × ₹250.05, and ₹1,500 less ₹100.50 of discount, both at 18 % IGST.
  EXPECT_EQ(invoice.lines[0].quantity_thousandths, 10000);
  EXPECT_EQ(invoice.lines[0].unit_price_paise, 25005);
  EXPECT_EQ(invoice.lines[0].taxable_value_paise, 250050);
  EXPECT_EQ(invoice.lines[0].igst_paise, 45009);
  EXPECT_EQ(invoice.lines[1].hsn, "998719");
  EXPECT_EQ(invoice.lines[1].discount_paise, 10050);
  EXPECT_EQ(invoice.lines[1].gst_rate_thousandths, 18000);
  EXPECT_EQ(invoice.totals.taxable_value_paise, 390000);
  EXPECT_EQ(invoice.totals.igst_paise, 70200);
  EXPECT_EQ(invoice.totals.total_paise, 460200);
  EXPECT_FALSE(invoice.portal.has_value());
}

TEST(TaxInvoiceFromDocumentTest, CarriesThePortalsAnswerWhenTheDocumentHasIt) {
  einvoice::Document doc = priced_fixture("credit_note.json");
  doc.irn = {.value = std::string(64, 'a'), .given = true};
  doc.ack_no = {.value = 112610045678901, .given = true};
  doc.ack_date = {.value = "2026-12-14 11:42:07", .given = true};
  doc.signed_qr_code = {.value = "eyJhbGciOiJSUzI1NiJ9.e30.c2ln", .given = true};
  const TaxInvoice invoice = tax_invoice_from_document(doc);
  EXPECT_EQ(invoice.type, TaxDocumentType::kCreditNote);
  ASSERT_TRUE(invoice.portal.has_value());
  EXPECT_EQ(invoice.portal->ack_no, "112610045678901");
  EXPECT_EQ(invoice.portal->ack_date, "2026-12-14 11:42:07");
  EXPECT_EQ(invoice.portal->signed_qr_code, "eyJhbGciOiJSUzI1NiJ9.e30.c2ln");
}

}  // namespace

}  // namespace einvoice_rows
