#include "einvoice_generator.h"

#include <stdexcept>
#include <vector>

#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/writer.h"

namespace {

struct Place {
  const char* state;
  int pin_prefix;  // first three digits of a PIN of the state
  const char* town;
};
constexpr Place kPlaces[] = {
    {"29", 560, "Bengaluru"}, {"27", 411, "Pune"},      {"33", 600, "Chennai"},
    {"07", 110, "New Delhi"}, {"24", 380, "Ahmedabad"}, {"09", 226, "Lucknow"},
    {"19", 700, "Kolkata"},   {"36", 500, "Hyderabad"},
};
constexpr const char* kGoodsHsn[] = {"84818030", "7411",     "73269099",
                                     "853710",   "87089900", "392690"};
constexpr const char* kServiceSac[] = {"998719", "9983", "99831400", "998313"};
constexpr int kRates[] = {0, 5, 12, 18, 28, 40, 3};
constexpr const char* kUnits[] = {"NOS", "KGS", "MTR", "BOX", "PCS"};

}  // namespace

std::string EinvoiceGenerator::gstin(std::string_view state) {
  std::string id(state);
  for (int i = 0; i < 5; ++i) id.push_back(static_cast<char>('A' + between(0, 25)));
  for (int i = 0; i < 4; ++i) id.push_back(static_cast<char>('0' + between(0, 9)));
  id.push_back(static_cast<char>('A' + between(0, 25)));
  id.push_back(static_cast<char>('1' + between(0, 8)));
  id.push_back('Z');
  id.push_back(einvoice::gstin_check_character(id));
  return id;
}

std::string EinvoiceGenerator::unpriced(std::uint64_t serial, int items) {
  const Place& seller = kPlaces[between(0, std::size(kPlaces) - 1)];
  const int kind = between(0, 9);  // 0: SEZ, 1: export, else B2B
  const char* supply = kind == 0 ? "SEZWP" : kind == 1 ? "EXPWOP" : "B2B";
  const bool export_supply = kind == 1;
  const Place& buyer = between(0, 2) == 0 ? seller : kPlaces[between(0, std::size(kPlaces) - 1)];
  const einvoice::CivilDate date =
      einvoice::date_of_day(einvoice::days_since_epoch(today_) - between(0, 20));

  std::string out = R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":")";
  out += supply;
  out += R"("},"DocDtls":{"Typ":")";
  out += between(0, 19) == 0 ? "CRN" : "INV";
  out += R"(","No":"G/)" + std::to_string(serial) + R"(","Dt":")" +
         einvoice::format_document_date(date) + R"("},)";
  out +=
      R"("SellerDtls":{"Gstin":")" + gstin(seller.state) +
      R"(","LglNm":"Seller Enterprises Private Limited","Addr1":"14 Industrial Estate, Phase 2","Loc":")" +
      seller.town + R"(","Pin":)" + std::to_string(seller.pin_prefix * 1000 + between(1, 99)) +
      R"(,"Stcd":")" + seller.state + R"("},)";
  if (export_supply) {
    out +=
        R"("BuyerDtls":{"Gstin":"URP","LglNm":"Overseas Buyer Trading LLC","Pos":"96","Addr1":"200 Harbour Road","Loc":"Singapore","Pin":999999,"Stcd":"96"},)";
  } else {
    out += R"("BuyerDtls":{"Gstin":")" + gstin(buyer.state) +
           R"(","LglNm":"Buyer Industries Limited","Pos":")" + buyer.state +
           R"(","Addr1":"Plot 7, Sector 4","Loc":")" + buyer.town + R"(","Pin":)" +
           std::to_string(buyer.pin_prefix * 1000 + between(1, 99)) + R"(,"Stcd":")" + buyer.state +
           R"("},)";
  }
  out += R"("ItemList":[)";
  for (int i = 0; i < items; ++i) {
    const bool service = between(0, 3) == 0;
    if (i > 0) out += ',';
    out += R"({"SlNo":")" + std::to_string(i + 1) + R"(","PrdDesc":")" +
           (service ? "Installation and commissioning" : "Industrial valve assembly") +
           R"(","IsServc":")" + (service ? "Y" : "N") + R"(","HsnCd":")" +
           (service ? kServiceSac[between(0, 3)] : kGoodsHsn[between(0, 5)]) + R"(","Qty":)" +
           einvoice::format_decimal(between(1, 500000), 3, false) + R"(,"Unit":")" +
           kUnits[between(0, 4)] + R"(","UnitPrice":)" +
           einvoice::format_decimal(between(100, 2000000), 2, false);
    if (between(0, 3) == 0)
      out += R"(,"Discount":)" + einvoice::format_decimal(between(0, 500), 2, false);
    out += R"(,"GstRt":)" + std::to_string(kRates[between(0, std::size(kRates) - 1)]) + "}";
  }
  out += R"(],"ValDtls":{}})";
  return out;
}

std::string EinvoiceGenerator::priced(std::uint64_t serial, int items) {
  const std::string text = unpriced(serial, items);
  einvoice::DocumentReader reader;
  einvoice::Document doc;
  std::vector<einvoice::Finding> findings;
  if (!reader.read(text, doc, findings))
    throw std::logic_error("generated text unreadable: " + text);
  einvoice::fill_in(doc, einvoice::price(doc));
  std::string out;
  einvoice::append_document_json(out, doc);
  return out;
}
