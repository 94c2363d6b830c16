/*
 * Builds random e-invoice documents as JSON text from the generator's seeded engine. unpriced
 * writes the billing-side JSON directly, drawing places, codes, units, rates, quantities and
 * prices from the constant tables below. priced and registered both go through priced_document,
 * which reads that text back with DocumentReader, fills in the computed values from price and
 * writes the document out again. registered also attaches a made-up portal answer. Every draw goes
 * through between on one engine, so the same seed, day and sequence of calls give the same
 * documents.
 */
#include "einvoice/document_generator.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/writer.h"

namespace einvoice {
namespace {

// A state code with the first three digits of its PINs and a town, so that a party's GSTIN, Stcd,
// Pin and Loc agree with one another.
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

// Encodes three bytes at a time into four characters, six bits each from the top. A 256-byte
// input, for example, gives 85 full groups (340 characters) and a one-byte tail of 2 more, 342 in
// all.
std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  // No padding, as JSON Web Tokens write it.
  if (bytes.size() - i == 1) {
    // One byte left over gives 12 bits of output, two characters; two bytes left over give 18
    // bits, three characters.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    const unsigned v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// Zero-pads a number from 0 to 99; outside that range the characters are not digits.
std::string two_digits(int n) {
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// The answer the portal attaches to a registered document. Its signed QR
// code is shaped as the portal's is: an RS256 JSON Web Token whose payload
// carries the document's summary as a JSON text under "data". The signature
// is 256 fixed bytes (the size of an RSA-2048 signature) that sign nothing.
void attach_portal_answer(Document& doc, std::uint64_t serial) {
  // value() throws instead of going on when either cannot be had from the document.
  const std::string irn = document_irn(doc).value();
  const CivilDate date = parse_document_date(doc.document.date.value).value();
  // A time of day in seconds, spread by the serial: serial 1 gives 7919 s, 02:11:59; serial 11
  // gives 87109 % 86400 = 709 s, 00:11:49.
  const std::uint64_t second = serial * 7919 % 86400;
  const std::string ack_date = std::to_string(date.year) + "-" + two_digits(date.month) + "-" +
                               two_digits(date.day) + " " +
                               two_digits(static_cast<int>(second / 3600)) + ":" +
                               two_digits(static_cast<int>(second / 60 % 60)) + ":" +
                               two_digits(static_cast<int>(second % 60));
  // The main HSN code is that of the item of the largest taxable value.
  const Item* main = nullptr;
  for (const Item& item : doc.items) {
    // Strict > keeps the first of equal items; with no items, main stays null and MainHsnCode is
    // empty.
    if (!main || item.assessable_amount.value > main->assessable_amount.value) main = &item;
  }
  // The summary's quotes are already backslash-escaped, because the summary is placed inside the
  // "data" string of the payload below.
  const std::string data =
      R"({\"SellerGstin\":\")" + doc.seller.gstin.value + R"(\",\"BuyerGstin\":\")" +
      doc.buyer.gstin.value + R"(\",\"DocNo\":\")" + doc.document.number.value +
      R"(\",\"DocTyp\":\")" + doc.document.type.value + R"(\",\"DocDt\":\")" +
      doc.document.date.value + R"(\",\"TotInvVal\":)" +
      format_decimal(doc.values.total_invoice.value, 2, false) + R"(,\"ItemCnt\":)" +
      std::to_string(doc.items.size()) + R"(,\"MainHsnCode\":\")" + (main ? main->hsn.value : "") +
      R"(\",\"Irn\":\")" + irn + R"(\",\"IrnDt\":\")" + ack_date + R"(\"})";
  // The same 256 bytes, from a fixed arithmetic pattern, for every document.
  std::string signature(256, '\0');
  for (std::size_t i = 0; i < signature.size(); ++i) {
    signature[i] = static_cast<char>((i * 167 + 89) & 0xff);
  }
  // Header, payload and signature are each base64url-encoded and joined with dots.
  const std::string token =
      base64url(R"({"alg":"RS256","kid":"A4C3F2E19D8B7A6954C3B2A1908F7E6D5C4B3A29","typ":"JWT",)"
                R"("x5t":"pMPy4Z2LepVUw7KhkI9-bVxLOik"})") +
      "." + base64url(R"({"data":")" + data + R"(","iss":"NIC"})") + "." + base64url(signature);

  doc.irn = {irn, true};
  // A fixed base plus the serial's last ten digits: serial 42 gives 112610000000042, and distinct
  // serials below 10^10 give distinct numbers.
  doc.ack_no = {112610000000000 + static_cast<std::int64_t>(serial % 10000000000), true};
  doc.ack_date = {ack_date, true};
  doc.signed_qr_code = {token, true};
}

}  // namespace

// Two state characters, five letters, four digits, a letter, a digit from 1 to 9, a Z, and the
// check character computed over the first fourteen: fifteen characters.
std::string DocumentGenerator::gstin(std::string_view state) {
  std::string id(state);
  for (int i = 0; i < 5; ++i) id.push_back(static_cast<char>('A' + between(0, 25)));
  for (int i = 0; i < 4; ++i) id.push_back(static_cast<char>('0' + between(0, 9)));
  id.push_back(static_cast<char>('A' + between(0, 25)));
  id.push_back(static_cast<char>('1' + between(0, 8)));
  id.push_back('Z');
  id.push_back(gstin_check_character(id));
  return id;
}

std::string DocumentGenerator::unpriced(std::uint64_t serial, int items) {
  const Place& seller = kPlaces[between(0, std::size(kPlaces) - 1)];
  // Draws 0 to 9: one document in ten is SEZ with payment, one in ten an export without payment,
  // and eight in ten B2B.
  const int kind = between(0, 9);  // 0: SEZ, 1: export, else B2B
  const char* supply = kind == 0 ? "SEZWP" : kind == 1 ? "EXPWOP" : "B2B";
  const bool export_supply = kind == 1;
  // The buyer's place is the seller's one time in three; otherwise it is drawn again, which may
  // land on the same state too.
  const Place& buyer = between(0, 2) == 0 ? seller : kPlaces[between(0, std::size(kPlaces) - 1)];
  // Goes back 0 to 20 days from today through day counts, so month and year ends roll over.
  const CivilDate date = date_of_day(days_since_epoch(today_) - between(0, 20));

  std::string out = R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":")";
  out += supply;
  out += R"("},"DocDtls":{"Typ":")";
  // About one document in twenty is a credit note.
  out += between(0, 19) == 0 ? "CRN" : "INV";
  out += R"(","No":"G/)" + std::to_string(serial) + R"(","Dt":")" + format_document_date(date) +
         R"("},)";
  // The PIN is the place's prefix times 1000 plus 1 to 99, so prefix 560 gives 560001 to 560099.
  out +=
      R"("SellerDtls":{"Gstin":")" + gstin(seller.state) +
      R"(","LglNm":"Seller Enterprises Private Limited","Addr1":"14 Industrial Estate, Phase 2","Loc":")" +
      seller.town + R"(","Pin":)" + std::to_string(seller.pin_prefix * 1000 + between(1, 99)) +
      R"(,"Stcd":")" + seller.state + R"("},)";
  // An export's buyer is unregistered (URP) and abroad, with state code 96 and PIN 999999.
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
    // Quantity runs from 0.001 to 500.000 and price from 1.00 to 20000.00, written with three and
    // two decimals.
    const int quantity = between(1, 500000);  // thousandths
    const int price = between(100, 2000000);  // paise
    out += R"({"SlNo":")" + std::to_string(i + 1) + R"(","PrdDesc":")" +
           (service ? "Installation and commissioning" : "Industrial valve assembly") +
           R"(","IsServc":")" + (service ? "Y" : "N") + R"(","HsnCd":")" +
           (service ? kServiceSac[between(0, 3)] : kGoodsHsn[between(0, 5)]) + R"(","Qty":)" +
           format_decimal(quantity, 3, false) + R"(,"Unit":")" + kUnits[between(0, 4)] +
           R"(","UnitPrice":)" + format_decimal(price, 2, false);
    // A discount never more than the line's amount.
    const std::int64_t amount = line_amount(quantity, price * 10);
    // One line in four has a discount, drawn from 0 to the smaller of 500 and amount, written with
    // two decimals.
    if (between(0, 3) == 0) {
      out += R"(,"Discount":)" +
             format_decimal(between(0, static_cast<int>(std::min<std::int64_t>(500, amount))), 2,
                            false);
    }
    // The rate is written as a whole number drawn from kRates.
    out += R"(,"GstRt":)" + std::to_string(kRates[between(0, std::size(kRates) - 1)]) + "}";
  }
  // ValDtls is left empty; pricing fills in the totals.
  out += R"(],"ValDtls":{}})";
  return out;
}

std::string DocumentGenerator::priced(std::uint64_t serial, int items) {
  return priced_document(serial, items, false);
}

std::string DocumentGenerator::registered(std::uint64_t serial, int items) {
  return priced_document(serial, items, true);
}

std::string DocumentGenerator::priced_document(std::uint64_t serial, int items,
                                               bool with_portal_answer) {
  // The generated text is read back like any input. A failure here lies in the generator itself,
  // so the text is thrown with the error.
  const std::string text = unpriced(serial, items);
  DocumentReader reader;
  Document doc;
  std::vector<Finding> findings;
  if (!reader.read(text, doc, findings))
    throw std::logic_error("generated text unreadable: " + text);
  // Pricing must come first, because the portal answer reads the total invoice value and each
  // item's assessable amount.
  fill_in(doc, price(doc));
  if (with_portal_answer) attach_portal_answer(doc, serial);
  std::string out;
  append_document_json(out, doc);
  return out;
}

}  // namespace einvoice
