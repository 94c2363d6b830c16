/*
 * Tests the conversion of read and priced documents into printed invoices, and the reading of copy
 * lists. Each invoice test reads a JSON fixture with DocumentReader, prices it with price and
 * fill_in, sometimes edits fields of the Document, then checks the converted TaxInvoice. The block
 * test feeds raw reference and payment JSON to cover case-insensitive names, escapes, nulls and
 * blocks with nothing to print. The copy tests check accepted lists and the exact error text for
 * rejected ones.
 */
#include "einvoice_rows/from_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "einvoice/price.h"
#include "einvoice/reader.h"

namespace einvoice_rows {

using tax_invoice::PaymentFacts;
using tax_invoice::PrecedingInvoice;
using tax_invoice::SupplyKind;
using tax_invoice::TaxDocumentType;
using tax_invoice::TaxInvoice;

namespace {

// The fixture directory comes from the KESTRELLE_EINVOICE_FIXTURES definition. A failed read is
// reported but not fatal, so the test goes on with whatever was read; fill_in runs before
// conversion, as tax_invoice_from_document expects.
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
  EXPECT_EQ(invoice.lines[0].unit_price_thousandths, 250050);
  // 10 × 250.050 rupees is 2500.50 rupees, or 250050 paise, and 18 % of it is 45009 paise.
  EXPECT_EQ(invoice.lines[0].taxable_value_paise, 250050);
  EXPECT_EQ(invoice.lines[0].igst_paise, 45009);
  EXPECT_EQ(invoice.lines[1].hsn, "998719");
  EXPECT_EQ(invoice.lines[1].discount_paise, 10050);
  EXPECT_EQ(invoice.lines[1].gst_rate_thousandths, 18000);
  // The second line is 1500.00 − 100.50 = 1399.50 rupees, so the taxable total is 2500.50 +
  // 1399.50 = 390000 paise; its IGST of 25191 plus 45009 gives 70200, and the total is 390000 +
  // 70200 = 460200.
  EXPECT_EQ(invoice.totals.taxable_value_paise, 390000);
  EXPECT_EQ(invoice.totals.igst_paise, 70200);
  EXPECT_EQ(invoice.totals.total_paise, 460200);
  // The fixture carries no IRN and QR code, so no portal block is printed.
  EXPECT_FALSE(invoice.portal.has_value());
}

TEST(TaxInvoiceFromDocumentTest, CarriesThePortalsAnswerWhenTheDocumentHasIt) {
  einvoice::Document doc = priced_fixture("credit_note.json");
  // Both IRN and QR code are set, since the portal block needs the two together.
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

TEST(TaxInvoiceFromDocumentTest, CarriesFiguresAsGivenAndEveryPartOfTheTotal) {
  const TaxInvoice invoice = tax_invoice_from_document(priced_fixture("freight_and_delivery.json"));
  ASSERT_EQ(invoice.lines.size(), 4u);
  // 33333 thousandths is 33.333 rupees, kept with its three places rather than rounded to paise.
  EXPECT_EQ(invoice.lines[0].unit_price_thousandths, 33333);
  EXPECT_EQ(invoice.lines[0].other_charges_paise, 10000);
  EXPECT_EQ(invoice.lines[1].unit_price_thousandths, 99999999);
  EXPECT_TRUE(invoice.lines[1].has_quantity);
  EXPECT_FALSE(invoice.lines[2].has_quantity);
  EXPECT_TRUE(invoice.lines[2].service);
  EXPECT_FALSE(invoice.lines[0].service);
  EXPECT_EQ(invoice.totals.line_other_charges_paise, 10000);
  EXPECT_EQ(invoice.totals.other_charges_paise, 25000);
  EXPECT_EQ(invoice.totals.discount_paise, 5000);
  const auto& t = invoice.totals;
  // The printed parts must add up to the total: taxable value, taxes and cess, both kinds of other
  // charges, less the discount, plus the round-off.
  EXPECT_EQ(t.total_paise, t.taxable_value_paise + t.cgst_paise + t.sgst_paise + t.igst_paise +
                               t.cess_paise + t.line_other_charges_paise + t.other_charges_paise -
                               t.discount_paise + t.round_off_paise);
}

TEST(TaxInvoiceFromDocumentTest, CarriesTheAddressesTransportAndPayment) {
  const TaxInvoice invoice = tax_invoice_from_document(priced_fixture("freight_and_delivery.json"));
  ASSERT_TRUE(invoice.ship_to.has_value());
  EXPECT_EQ(invoice.ship_to->name, "Kaveri Pumps Ltd, Site Office");
  EXPECT_EQ(invoice.ship_to->location, "Nelamangala");
  EXPECT_EQ(invoice.ship_to->gstin, "");
  ASSERT_TRUE(invoice.dispatch_from.has_value());
  EXPECT_EQ(invoice.dispatch_from->name, "Cauvery Warehouse");
  EXPECT_EQ(invoice.dispatch_from->pin, "562114");
  ASSERT_TRUE(invoice.eway_bill.has_value());
  // The e-way block exists without a number because a transporter and vehicle were given.
  EXPECT_EQ(invoice.eway_bill->number, "");
  EXPECT_EQ(invoice.eway_bill->transporter, "Nandi Roadlines");
  EXPECT_EQ(invoice.eway_bill->vehicle_no, "KA05MN4321");
  ASSERT_TRUE(invoice.payment.has_value());
  EXPECT_EQ(invoice.payment->payee, "Cauvery Precision Engineering");
  EXPECT_EQ(invoice.payment->account, "50200012345678");
  EXPECT_EQ(invoice.payment->ifsc, "HDFC0000523");
  EXPECT_EQ(invoice.payment->mode, "NEFT");
  EXPECT_EQ(invoice.payment->terms, "Net 30");
  EXPECT_EQ(invoice.payment->credit_days, "30");
  // 12243000 paise is 122430.00 rupees, read from the block's number as an exact decimal.
  EXPECT_EQ(invoice.payment->due_paise, 12243000);
  EXPECT_EQ(invoice.supply, SupplyKind::kDomestic);
  EXPECT_TRUE(invoice.preceding.empty());
}

TEST(TaxInvoiceFromDocumentTest, LeavesOutAShipToAddressThatIsTheRecipients) {
  einvoice::Document doc = priced_fixture("interstate.json");
  // Copies of the buyer and seller share their places, so both blocks are dropped although their
  // roles differ.
  doc.ship = doc.buyer;
  doc.ship.role = einvoice::PartyRole::ship;
  doc.ship.given = true;
  doc.dispatch = doc.seller;
  doc.dispatch.role = einvoice::PartyRole::dispatch;
  doc.dispatch.name = doc.seller.legal_name;
  doc.dispatch.given = true;
  const TaxInvoice invoice = tax_invoice_from_document(doc);
  EXPECT_FALSE(invoice.ship_to.has_value());
  EXPECT_FALSE(invoice.dispatch_from.has_value());
}

TEST(TaxInvoiceFromDocumentTest, ReadsTheKindOfSupplyFromItsType) {
  const std::pair<const char*, SupplyKind> cases[] = {
      {"B2B", SupplyKind::kDomestic},           {"EXPWP", SupplyKind::kExportWithTax},
      {"EXPWOP", SupplyKind::kExportUnderBond}, {"SEZWP", SupplyKind::kSezWithTax},
      {"SEZWOP", SupplyKind::kSezUnderBond},    {"DEXP", SupplyKind::kDeemedExport},
  };
  einvoice::Document doc = priced_fixture("interstate.json");
  // One document is reused and each case overwrites its supply type; "B2B" is not a listed code
  // and falls to domestic.
  for (const auto& [type, kind] : cases) {
    doc.transaction.supply_type = {.value = type, .given = true};
    EXPECT_EQ(tax_invoice_from_document(doc).supply, kind) << type;
  }
}

TEST(TaxInvoiceFromDocumentTest, CarriesTheExportsDestinationAndShippingBill) {
  einvoice::Document doc = priced_fixture("export.json");
  // Set on the export fixture before conversion, they show the export block keeping every field.
  doc.export_details.shipping_bill_no = {.value = "4411020", .given = true};
  doc.export_details.shipping_bill_date = {.value = "12/12/2026", .given = true};
  const TaxInvoice invoice = tax_invoice_from_document(doc);
  EXPECT_EQ(invoice.supply, SupplyKind::kExportUnderBond);
  ASSERT_TRUE(invoice.export_facts.has_value());
  EXPECT_EQ(invoice.export_facts->country, "US");
  EXPECT_EQ(invoice.export_facts->port, "INBLR4");
  EXPECT_EQ(invoice.export_facts->currency, "USD");
  EXPECT_EQ(invoice.export_facts->shipping_bill_no, "4411020");
  EXPECT_EQ(invoice.export_facts->shipping_bill_date, "12/12/2026");
}

TEST(TaxInvoiceFromDocumentTest, ReadsTheBlocksKeptAsWrittenAsThePortalReadsThem) {
  struct Case {
    std::string name;
    std::string references, payment;
    std::vector<PrecedingInvoice> preceding;
    std::optional<PaymentFacts> paid;
  };
  // Cases: the fixture's own reference; keys in other cases, an escaped slash and quote, and
  // nulls; and blocks whose only members give nothing to print, leaving preceding empty and
  // payment absent.
  const std::vector<Case> cases = {
      {"the credit note's own",
       R"({"PrecDocDtls": [{"InvNo": "KA/2026/88", "InvDt": "01/12/2026"}]})",
       "",
       {{"KA/2026/88", "01/12/2026"}},
       std::nullopt},
      {"two invoices, names in another case, a null and escapes",
       R"({"InvRm": "Returned", "precdocdtls": [{"InvNo": "A\/1", "InvDt": "01/11/2026",
           "OthRefNo": null}, {"invno": "A/2", "InvDt": "02/11/2026"}]})",
       R"({"Nm": "Ved \"Traders\"", "Accdet": "1234", "Fininsbr": "SBIN0001234", "PaymtDue": 10.5,
           "Mode": null})",
       {{"A/1", "01/11/2026"}, {"A/2", "02/11/2026"}},
       PaymentFacts{.payee = "Ved \"Traders\"",
                    .account = "1234",
                    .ifsc = "SBIN0001234",
                    .mode = "",
                    .terms = "",
                    .credit_days = "",
                    .due_paise = 1050}},
      {"blocks with nothing to print",
       R"({"InvRm": "Returned"})",
       R"({"Mode": null})",
       {},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    einvoice::Document doc = priced_fixture("credit_note.json");
    // An empty string in a case marks its block as not given.
    doc.references = {.json = c.references, .given = !c.references.empty()};
    doc.payment = {.json = c.payment, .given = !c.payment.empty()};
    const TaxInvoice invoice = tax_invoice_from_document(doc);
    ASSERT_EQ(invoice.preceding.size(), c.preceding.size());
    for (std::size_t i = 0; i < c.preceding.size(); ++i) {
      EXPECT_EQ(invoice.preceding[i].number, c.preceding[i].number);
      EXPECT_EQ(invoice.preceding[i].date, c.preceding[i].date);
    }
    ASSERT_EQ(invoice.payment.has_value(), c.paid.has_value());
    if (c.paid) {
      EXPECT_EQ(invoice.payment->payee, c.paid->payee);
      EXPECT_EQ(invoice.payment->account, c.paid->account);
      EXPECT_EQ(invoice.payment->ifsc, c.paid->ifsc);
      EXPECT_EQ(invoice.payment->mode, c.paid->mode);
      EXPECT_EQ(invoice.payment->due_paise, c.paid->due_paise);
    }
  }
}

TEST(ReadCopiesTest, ReadsTheCopiesRule48NamesInItsOrder) {
  using tax_invoice::InvoiceCopy;
  constexpr InvoiceCopy kO = InvoiceCopy::kOriginal, kD = InvoiceCopy::kDuplicate,
                        kT = InvoiceCopy::kTriplicate;
  // Copies come out in the Rule's order whatever the input order; repeats collapse, and "all" with
  // another name is still all three.
  const std::pair<std::vector<InvoiceCopy>, const char*> cases[] = {
      {{kO}, "original"},
      {{kD}, "duplicate"},
      {{kT}, "triplicate"},
      {{kO, kD, kT}, "all"},
      {{kO, kD}, "duplicate,original"},
      {{kO, kT}, "original, triplicate"},
      {{kO, kD, kT}, "all,duplicate"},
      {{kD}, "duplicate,duplicate"},
  };
  for (const auto& [expected, given] : cases) {
    std::vector<InvoiceCopy> copies;
    std::string error;
    EXPECT_TRUE(read_copies(given, copies, error)) << given;
    EXPECT_EQ(expected, copies) << given;
    // A successful read leaves error untouched, so it stays empty.
    EXPECT_EQ("", error);
  }
  for (const char* given :
       {"", "Original", "quadruplicate", "original,", ",duplicate", "2", "original;duplicate"}) {
    std::vector<InvoiceCopy> copies;
    std::string error;
    EXPECT_FALSE(read_copies(given, copies, error)) << given;
    EXPECT_EQ(
        "takes original, duplicate, triplicate or all, or a list of them joined by commas, "
        "not '" +
            std::string(given) + "'",
        error);
  }
}

}  // namespace

}  // namespace einvoice_rows
