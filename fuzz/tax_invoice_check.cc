#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "field_reader.h"
#include "fuzz_checks.h"
#include "pdf_structure.h"
#include "tax_invoice/tax_invoice_pdf.h"

namespace fuzz_checks {

using test_support::as_text;
using test_support::xref_offsets;

using tax_invoice::EwayBill;
using tax_invoice::ExportFacts;
using tax_invoice::Fonts;
using tax_invoice::invoice_faces;
using tax_invoice::InvoiceCopy;
using tax_invoice::load_fonts;
using tax_invoice::PaymentFacts;
using tax_invoice::PortalAnswer;
using tax_invoice::render_tax_invoice;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::SupplyKind;
using tax_invoice::TaxDocumentType;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;
using tax_invoice::TaxInvoiceTotals;
using tax_invoice::TaxParty;

namespace {

TaxParty read_party(FieldReader& reader) {
  TaxParty party;
  party.name = reader.text();
  party.address_lines = {reader.text(), reader.text()};
  party.location = reader.text();
  party.pin = reader.text();
  party.gstin = reader.text();
  party.state_name = reader.text();
  party.state_code = reader.text();
  return party;
}

// Renders every kind of document with every part it may carry, so that the
// fonts' caches hold each label, heading and endorsement an input can make
// the renderer print.
void warm_up(const Fonts& fonts) {
  const TaxParty party{.name = "A",
                       .address_lines = {"B", "C"},
                       .location = "D",
                       .pin = "560001",
                       .gstin = "29AAFCC9980M1ZR",
                       .state_name = "E",
                       .state_code = "29"};
  for (int type = 0; type < 3; ++type) {
    for (int supply = 0; supply < 6; ++supply) {
      for (const bool full : {false, true}) {
        TaxInvoice invoice;
        invoice.type = static_cast<TaxDocumentType>(type);
        invoice.supply = static_cast<SupplyKind>(supply);
        invoice.reverse_charge = full;
        invoice.seller = party;
        invoice.buyer = party;
        for (const bool quantity : {false, true}) {
          TaxInvoiceLine line{.number = "1", .description = "F", .hsn = "8471", .unit = "NOS"};
          line.has_quantity = quantity;
          line.quantity_thousandths = 1000;
          line.cgst_paise = line.sgst_paise = line.igst_paise = line.cess_paise = full ? 1 : 0;
          line.other_charges_paise = line.discount_paise = full ? 1 : 0;
          invoice.lines.push_back(line);
        }
        if (full) {
          invoice.portal =
              PortalAnswer{.irn = "G", .ack_no = "1", .ack_date = "H", .signed_qr_code = "I"};
          invoice.ship_to = invoice.dispatch_from = party;
          invoice.export_facts = ExportFacts{.country = "J",
                                             .port = "K",
                                             .shipping_bill_no = "L",
                                             .shipping_bill_date = "M",
                                             .currency = "USD"};
          invoice.eway_bill = EwayBill{.number = "N",
                                       .date = "O",
                                       .valid_until = "P",
                                       .transporter = "Q",
                                       .vehicle_no = "R"};
          invoice.payment = PaymentFacts{.payee = "S",
                                         .account = "T",
                                         .ifsc = "U",
                                         .mode = "V",
                                         .terms = "W",
                                         .credit_days = "X",
                                         .due_paise = 1};
          invoice.preceding.push_back({"Y", "Z"});
          invoice.copies = {InvoiceCopy::kOriginal, InvoiceCopy::kDuplicate,
                            InvoiceCopy::kTriplicate};
          TaxInvoiceTotals& totals = invoice.totals;
          totals.cgst_paise = totals.sgst_paise = totals.igst_paise = totals.cess_paise = 1;
          totals.other_charges_paise = totals.discount_paise = totals.round_off_paise = 1;
          totals.line_other_charges_paise = 1;
        }
        render_tax_invoice(invoice, fonts);
      }
    }
  }
}

const Fonts& fonts() {
  static const std::unique_ptr<Fonts> loaded = [] {
    std::string error;
    std::unique_ptr<Fonts> fonts = load_fonts(invoice_faces(), error);
    if (!fonts) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    // From here on an input's own texts are shaped but not kept: a cache
    // that grew with every input would make libFuzzer run each one again
    // to tell the growth from a leak.
    warm_up(*fonts);
    fonts->keep_new_texts = false;
    return fonts;
  }();
  return *loaded;
}

// Into one buffer kept for the run: once it has grown to the largest
// stream met, inflating costs an input no allocation.
std::optional<std::string_view> inflate(std::string_view data) {
  static std::string out(std::size_t{1} << 16, '\0');
  while (true) {
    uLongf size = out.size();
    const int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                  reinterpret_cast<const Bytef*>(data.data()), data.size());
    if (status == Z_OK) return std::string_view(out.data(), size);
    if (status != Z_BUF_ERROR || out.size() > (std::size_t{1} << 28)) return std::nullopt;
    out.resize(out.size() * 4);
  }
}

// Font files and ToUnicode maps already found to inflate, by their bytes:
// the renderer cuts a font's subset once per glyph set and keeps its map,
// so nearly every input carries the same few, and inflating a font file
// again would cost more than rendering the page. Past this many it starts
// again, as the renderer's caches do.
constexpr std::size_t kStreamsRemembered = 256;

struct StreamHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view bytes) const {
    return std::hash<std::string_view>{}(bytes);
  }
};
using StreamSet = std::unordered_set<std::string, StreamHash, std::equal_to<>>;

StreamSet& streams_inflated() {
  static StreamSet streams;
  return streams;
}

// Outside its literal strings a page's content is operators and numbers:
// a glyph byte or a text found there broke out of its string.
std::string content_problem(std::string_view content) {
  int depth = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const auto c = static_cast<unsigned char>(content[i]);
    if (depth > 0) {
      if (c == '\\') {
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (c == '\r') {
        return "a carriage return stands unescaped in a string";
      }
      continue;
    }
    if (c == '(') {
      depth = 1;
    } else if (c == ')') {
      return "a string closes that never opened";
    } else if (c >= 0x80 || (c < 0x20 && c != '\n')) {
      return "byte " + std::to_string(c) + " outside a string in a page's content";
    }
  }
  return depth == 0 ? "" : "a string in a page's content never closes";
}

}  // namespace

std::string check_tax_invoice_render(std::string_view input) {
  FieldReader reader(input);
  TaxInvoice invoice;
  const std::size_t line_count = reader.byte() % 64;
  const std::size_t flags = reader.byte();
  invoice.type = static_cast<TaxDocumentType>(flags % 3);
  invoice.reverse_charge = (flags & 4) != 0;
  invoice.number = reader.text();
  invoice.date = reader.text();
  invoice.seller = read_party(reader);
  invoice.buyer = read_party(reader);
  invoice.place_of_supply_code = reader.text();
  invoice.place_of_supply_name = reader.text();
  for (std::size_t k = 0; k < line_count; ++k) {
    TaxInvoiceLine line;
    line.number = reader.text();
    line.description = reader.text();
    line.hsn = reader.text();
    line.unit = reader.text();
    for (std::int64_t* amount :
         {&line.quantity_thousandths, &line.unit_price_thousandths, &line.discount_paise,
          &line.taxable_value_paise, &line.gst_rate_thousandths, &line.cgst_paise, &line.sgst_paise,
          &line.igst_paise, &line.cess_paise}) {
      *amount = reader.amount();
    }
    invoice.lines.push_back(std::move(line));
  }
  TaxInvoiceTotals& totals = invoice.totals;
  for (std::int64_t* amount :
       {&totals.taxable_value_paise, &totals.cgst_paise, &totals.sgst_paise, &totals.igst_paise,
        &totals.cess_paise, &totals.other_charges_paise, &totals.discount_paise,
        &totals.round_off_paise, &totals.total_paise}) {
    *amount = reader.amount();
  }
  if ((flags & 8) != 0) {
    invoice.portal = PortalAnswer{.irn = reader.text(),
                                  .ack_no = reader.text(),
                                  .ack_date = reader.text(),
                                  .signed_qr_code = reader.text()};
  }
  // What a document adds beyond the lines and totals, read after them so
  // that older inputs keep their meaning.
  const std::size_t more = reader.byte();
  invoice.supply = static_cast<SupplyKind>(more % 6);
  if ((more & 8) != 0) invoice.ship_to = read_party(reader);
  if ((more & 16) != 0) invoice.dispatch_from = read_party(reader);
  if ((more & 32) != 0) {
    invoice.export_facts = ExportFacts{.country = reader.text(),
                                       .port = reader.text(),
                                       .shipping_bill_no = reader.text(),
                                       .shipping_bill_date = reader.text(),
                                       .currency = reader.text()};
    invoice.eway_bill = EwayBill{.number = reader.text(),
                                 .date = reader.text(),
                                 .valid_until = reader.text(),
                                 .transporter = reader.text(),
                                 .vehicle_no = reader.text()};
  }
  if ((more & 64) != 0) {
    invoice.payment = PaymentFacts{.payee = reader.text(),
                                   .account = reader.text(),
                                   .ifsc = reader.text(),
                                   .mode = reader.text(),
                                   .terms = reader.text(),
                                   .credit_days = reader.text(),
                                   .due_paise = reader.amount()};
    invoice.preceding.push_back({reader.text(), reader.text()});
  }
  if ((more & 128) != 0) {
    const std::size_t copies = reader.byte();
    invoice.copies.clear();
    if ((copies & 1) != 0 || (copies & 6) == 0) invoice.copies.push_back(InvoiceCopy::kOriginal);
    if ((copies & 2) != 0) invoice.copies.push_back(InvoiceCopy::kDuplicate);
    if ((copies & 4) != 0) invoice.copies.push_back(InvoiceCopy::kTriplicate);
  }
  for (TaxInvoiceLine& line : invoice.lines) {
    line.other_charges_paise = reader.amount();
    line.has_quantity = (reader.byte() & 1) == 0;
  }
  invoice.totals.line_other_charges_paise = reader.amount();

  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  if (rendered.pages < 1) return "no page";
  for (const std::string& finding : rendered.findings) {
    if (finding.find(": no installed font has the ") == std::string::npos &&
        !finding.starts_with("signed QR code: too long")) {
      return "unexpected finding: " + finding;
    }
  }

  // Every object the cross-reference table names starts where it says, and
  // every stream is as long as its /Length, deflated streams inflate, and
  // the pages' text never leaves its strings.
  const std::string_view pdf = as_text(rendered.pdf);
  if (!pdf.starts_with("%PDF-1.7\n") || !pdf.ends_with("%%EOF\n")) return "header or end";
  const std::vector<std::size_t> offsets = xref_offsets(rendered.pdf);
  if (offsets.empty()) return "the cross-reference table cannot be read";
  std::size_t pages = 0;
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    const std::string header = std::to_string(k + 1) + " 0 obj\n";
    if (pdf.substr(offsets[k], header.size()) != header) {
      return "object " + std::to_string(k + 1) + " is not at its offset";
    }
    const std::size_t end = pdf.find("\nendobj\n", offsets[k]);
    const std::size_t length_at = pdf.find("/Length ", offsets[k]);
    const std::size_t stream_at = pdf.find(">>\nstream\n", offsets[k]);
    if (pdf.substr(offsets[k], 40).find("/Type/Page/") != std::string_view::npos) ++pages;
    if (stream_at == std::string_view::npos || stream_at > end || length_at > stream_at) continue;
    std::size_t used = 0;
    const std::optional<std::size_t> length =
        test_support::pdf_structure_detail::parse_decimal(pdf.substr(length_at + 8), used);
    const std::size_t data_at = stream_at + 10;
    if (!length || pdf.substr(data_at + *length, 10) != "\nendstream") {
      return "stream of object " + std::to_string(k + 1) + " does not match its /Length";
    }
    const std::string_view raw = pdf.substr(data_at, *length);
    std::string_view data = raw;
    const std::string_view dictionary = pdf.substr(offsets[k], stream_at - offsets[k]);
    const bool deflated = dictionary.find("/FlateDecode") != std::string_view::npos;
    if (deflated && streams_inflated().contains(raw)) continue;
    if (deflated) {
      const std::optional<std::string_view> inflated = inflate(raw);
      if (!inflated) return "stream of object " + std::to_string(k + 1) + " does not inflate";
      data = *inflated;
    }
    // Font files (TrueType with its /Length1, OpenType with its /Subtype) and
    // ToUnicode maps are no page's content.
    if (dictionary.find("/Length1") != std::string_view::npos ||
        dictionary.find("/Subtype/OpenType") != std::string_view::npos ||
        data.starts_with("/CIDInit")) {
      if (deflated) {
        StreamSet& streams = streams_inflated();
        if (streams.size() >= kStreamsRemembered) streams.clear();
        streams.emplace(raw);
      }
      continue;
    }
    if (std::string problem = content_problem(data); !problem.empty()) {
      return "object " + std::to_string(k + 1) + ": " + problem;
    }
  }
  if (pages != static_cast<std::size_t>(rendered.pages)) return "page count differs";
  return "";
}

}  // namespace fuzz_checks
