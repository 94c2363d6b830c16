// The tax invoice renderer side by side with libharu, in one process, on the
// same 10-line e-invoice document; and the pieces the whole-process
// comparison with headless Chromium needs (run.sh): the same invoice as an
// HTML page set in the same font, and libharu's page of it. Documents are
// read as kestrelle-einvoice pdf reads them (read, priced, filled in, made a
// TaxInvoice), from JSON Lines files of one document a line such as
// einvoice_generate writes, so all three draw the same invoice.
//
//   tax_invoice_bench batch DOC.json [COUNT [BATCH.jsonl]]
//       both renderers on DOC's first document, COUNT times each, and ours
//       once on each document of BATCH
//   tax_invoice_bench haru DOC.json FILE.pdf    libharu's page, written once
//   tax_invoice_bench html DOC.json FILE.html   the invoice as HTML for Chromium

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice_rows/from_document.h"
#include "tax_invoice/amount_text.h"
#include "tax_invoice/qr_code.h"
#include "tax_invoice/tax_invoice_pdf.h"

using einvoice_rows::tax_invoice_from_document;

using tax_invoice::invoice_faces;
using tax_invoice::encode_qr;
using tax_invoice::Fonts;
using tax_invoice::format_rupees;
using tax_invoice::format_thousandths;
using tax_invoice::format_unit_price;
using tax_invoice::kQrQuietZone;
using tax_invoice::load_fonts;
using tax_invoice::QrMatrix;
using tax_invoice::render_tax_invoice;
using tax_invoice::rupees_in_words;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;
using tax_invoice::TaxParty;

namespace {

// Processor time of this thread: the goal is per core, and the machine the
// benchmark runs on may be busy with other work.
struct Clock {
  using time_point = double;
  // The thread's processor time in seconds as a double; time_point is double, so a difference of
  // two readings is already seconds.
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

// One file serves both sides: libharu embeds it and the HTML page loads it through @font-face, so
// every renderer draws the same face.
const char* const kFontPath = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

double seconds_since(Clock::time_point start) { return Clock::now() - start; }

// False when the file could not be opened or written, since both leave the stream in a failed
// state.
bool write_file(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// The rows of the page as text at positions, the way a drawing library is
// handed them: libharu measures nothing here but draws what it is told.
std::vector<std::uint8_t> render_with_libharu(const TaxInvoice& invoice) {
  HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(pdf);
  HPDF_SetCurrentEncoder(pdf, "UTF-8");
  // HPDF_TRUE embeds the font in the output, as the printed row for libharu states.
  const char* name = HPDF_LoadTTFontFromFile(pdf, kFontPath, HPDF_TRUE);
  HPDF_Font font = HPDF_GetFont(pdf, name, "UTF-8");
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  // Sets font and size on each call, since sizes change from one string to the next; with right
  // set, x is the right edge and the measured width is taken off it.
  const auto text = [&](const std::string& s, double x, double y, double size, bool right = false) {
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(size));
    if (right) x -= HPDF_Page_TextWidth(page, s.c_str());
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), s.c_str());
    HPDF_Page_EndText(page);
  };
  const auto rule = [&](double x1, double y1, double x2, double y2) {
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2));
    HPDF_Page_Stroke(page);
  };
  // PDF y counts up from the bottom in points; 792 leaves about 50 points below the top of the
  // 842-point A4 page, and 36 to 559 spans it with 36-point side margins.
  double y = 792;
  text("TAX INVOICE", 250, y, 15);
  // The y -= inside the argument moves down before drawing, so each line sits below the last.
  text("Original for recipient", 260, y -= 11, 7);
  rule(36, y - 6, 559, y - 6);
  // The parties and the invoice details are two columns, each with its own y, joined again below
  // the lower of the two.
  double party_y = y - 14;
  // Supplier first, then recipient; the heading is chosen by comparing the pointer with the
  // seller's address.
  for (const TaxParty* party : {&invoice.seller, &invoice.buyer}) {
    text(party == &invoice.seller ? "SUPPLIER" : "RECIPIENT", 36, party_y -= 8, 7);
    text(party->name, 36, party_y -= 12, 10);
    for (const std::string& line : party->address_lines) text(line, 36, party_y -= 10, 8);
    text(party->location + " " + party->pin, 36, party_y -= 10, 8);
    text("GSTIN: " + party->gstin, 36, party_y -= 11, 8.5);
    text("State: " + party->state_name + " (code " + party->state_code + ")", 36, party_y -= 10, 8);
    party_y -= 8;
  }
  double right_y = y - 14;
  const auto detail = [&](const std::string& label, const std::string& value) {
    right_y -= 12;
    text(label, 350, right_y, 8);
    text(value, 428, right_y, 8.5);
  };
  detail("Invoice no.", invoice.number);
  detail("Date", invoice.date);
  detail("Place of supply",
         invoice.place_of_supply_name + " (code " + invoice.place_of_supply_code + ")");
  detail("Reverse charge", invoice.reverse_charge ? "Yes" : "No");
  if (invoice.portal) {
    detail("Ack no.", invoice.portal->ack_no);
    detail("Ack date", invoice.portal->ack_date);
    if (std::optional<QrMatrix> qr = encode_qr(invoice.portal->signed_qr_code)) {
      // 150 points shared by the code's modules and a quiet zone on both sides: a 25-module code
      // with a zone of z gets 150/(25+2z) points a module.
      const double module = 150.0 / (qr->size + 2 * kQrQuietZone);
      // The code's square starts at x 409 and ends at 559, the right margin.
      const double left = 409 + kQrQuietZone * module;
      // Four points below the last detail row; module row r then spans top-(r+1)*module up to
      // top-r*module.
      const double top = right_y - 4 - kQrQuietZone * module;
      for (int r = 0; r < qr->size; ++r) {
        for (int c = 0; c < qr->size; ++c) {
          // dark is row-major, one entry a module.
          if (!qr->dark[static_cast<std::size_t>(r * qr->size + c)]) continue;
          // Rectangles only add to the path; the single fill after the loops paints every dark
          // module at once.
          HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(left + c * module),
                              static_cast<HPDF_REAL>(top - (r + 1) * module),
                              static_cast<HPDF_REAL>(module), static_cast<HPDF_REAL>(module));
        }
      }
      HPDF_Page_Fill(page);
      // The 150-point code plus the 4-point gap above it.
      right_y -= 154;
    }
  }
  // Starts below whichever column reached lower, so the table never overlaps either.
  y = std::min(party_y, right_y) - 8;
  if (invoice.portal) text("IRN: " + invoice.portal->irn, 36, y -= 4, 8);
  y -= 20;
  // Right edges of the table's columns: numbers are right-aligned on them, and Description and
  // HSN/SAC start just past the previous edge.
  const double columns[] = {52, 210, 256, 296, 346, 392, 444, 468, 514, 559};
  const char* headings[] = {"#",        "Description",   "HSN/SAC", "Qty",  "Rate",
                            "Discount", "Taxable value", "GST",     "IGST", ""};
  // Nine headings: Description and HSN/SAC left-aligned three points past the previous edge (55
  // and 213), the rest right-aligned on their own edge.
  for (int c = 0; c < 9; ++c)
    text(headings[c], c == 1 || c == 2 ? columns[c - 1] + 3 - 0 : columns[c], y, 7.5,
         c != 1 && c != 2);
  rule(36, y - 4, 559, y - 4);
  // Each line sits 14 points below the last, with a rule under it.
  for (const TaxInvoiceLine& line : invoice.lines) {
    y -= 14;
    text(line.number, columns[0], y, 7.5, true);
    text(line.description, 58, y, 7.5);
    text(line.hsn, 213, y, 7.5);
    text(format_thousandths(line.quantity_thousandths) + " " + line.unit, columns[3], y, 7.5, true);
    text(format_unit_price(line.unit_price_thousandths), columns[4], y, 7.5, true);
    text(format_rupees(line.discount_paise), columns[5], y, 7.5, true);
    text(format_rupees(line.taxable_value_paise), columns[6], y, 7.5, true);
    text(format_thousandths(line.gst_rate_thousandths) + "%", columns[7], y, 7.5, true);
    text(format_rupees(line.igst_paise + line.cgst_paise), columns[8], y, 7.5, true);
    rule(36, y - 4, 559, y - 4);
  }
  y -= 16;
  text("Total in words", 36, y, 7.5);
  // The words sit under their label while the totals step down beside them at the same starting y.
  text(rupees_in_words(invoice.totals.total_paise), 36, y - 11, 8.5);
  // Shares y with the words above: each total is 12 points lower, label at 350 and amount
  // right-aligned on the margin.
  const auto total = [&](const char* label, std::int64_t paise) {
    y -= 12;
    text(label, 350, y, 8.5);
    text(format_rupees(paise), 559, y, 8.5, true);
  };
  total("Taxable value", invoice.totals.taxable_value_paise);
  total("IGST", invoice.totals.igst_paise);
  total("Round-off", invoice.totals.round_off_paise);
  total("Total", invoice.totals.total_paise);
  // The signature block hangs below the last total, so it moves with the number of lines.
  text("For " + invoice.seller.name, 559, y - 22, 8.5, true);
  rule(399, y - 60, 559, y - 60);
  text("Authorised signatory", 440, y - 70, 8);
  // The footer is fixed 26 points above the bottom edge whatever the table's length.
  text("Invoice no. " + invoice.number + "  |  " + invoice.date, 36, 26, 7);
  text("Page 1 of 1", 559, 26, 7, true);

  // The document is written to libharu's memory stream, then copied into a buffer of the stream's
  // size; size comes back as the bytes actually read and the buffer is cut to it.
  HPDF_SaveToStream(pdf);
  std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(pdf));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
  HPDF_ReadFromStream(pdf, bytes.data(), &size);
  bytes.resize(size);
  HPDF_Free(pdf);
  return bytes;
}

// Turns < and & into entities and leaves every other byte, UTF-8 included, as it is; applied to
// the free-text fields of the page.
std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// The invoice as a browser-based invoicing service would print it: an HTML
// template in the same font, with the QR code as an inline SVG.
std::string render_html(const TaxInvoice& invoice) {
  // The font is loaded from the same file by a file URL, and the 36-point page margin matches the
  // libharu page's side margins.
  std::string h =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
      "@font-face{font-family:Inv;src:url(\"file://" +
      std::string(kFontPath) +
      "\");}"
      "@page{size:A4;margin:36pt}body{font-family:Inv;font-size:8pt}"
      "table{border-collapse:collapse;width:100%}td,th{padding:2pt 3pt;border-bottom:.25pt solid "
      "#000}"
      "th{background:#e6e6e6}.r{text-align:right}h1{text-align:center;font-size:15pt;margin:0}"
      ".cols{display:flex;justify-content:space-between}</style></head><body>"
      "<h1>TAX INVOICE</h1><div style=\"text-align:center;font-size:7pt\">Original for "
      "recipient</div>"
      "<div class=\"cols\"><div>";
  // Supplier then recipient, as on the libharu page; the recipient gets an extra break above it.
  for (const TaxParty* party : {&invoice.seller, &invoice.buyer}) {
    h += party == &invoice.seller ? "<b>SUPPLIER</b><br>" : "<br><b>RECIPIENT</b><br>";
    h += "<b>" + html_escape(party->name) + "</b><br>";
    for (const std::string& line : party->address_lines) h += html_escape(line) + "<br>";
    h += html_escape(party->location + " " + party->pin) + "<br><b>GSTIN: " + party->gstin +
         "</b><br>State: " + party->state_name + " (code " + party->state_code + ")<br>";
  }
  // The details table stays open so the acknowledgement rows can join it; each branch below closes
  // it.
  h += "</div><div><table style=\"width:auto\"><tr><td>Invoice no.</td><td><b>" +
       html_escape(invoice.number) + "</b></td></tr><tr><td>Date</td><td>" + invoice.date +
       "</td></tr><tr><td>Place of supply</td><td>" + invoice.place_of_supply_name + " (code " +
       invoice.place_of_supply_code + ")</td></tr><tr><td>Reverse charge</td><td>" +
       (invoice.reverse_charge ? "Yes" : "No") + "</td></tr>";
  if (invoice.portal) {
    h += "<tr><td>Ack no.</td><td>" + invoice.portal->ack_no +
         "</td></tr><tr><td>Ack date</td><td>" + invoice.portal->ack_date + "</td></tr></table>";
    if (std::optional<QrMatrix> qr = encode_qr(invoice.portal->signed_qr_code)) {
      // The viewBox counts modules, quiet zone included, and is scaled to 150 points, the size the
      // libharu page gives the code.
      const int side = qr->size + 2 * kQrQuietZone;
      h += "<svg width=\"150pt\" height=\"150pt\" viewBox=\"0 0 " + std::to_string(side) + " " +
           std::to_string(side) + "\"><path d=\"";
      for (int r = 0; r < qr->size; ++r) {
        for (int c = 0; c < qr->size; ++c) {
          if (qr->dark[static_cast<std::size_t>(r * qr->size + c)]) {
            // Each dark module is a subpath: move to its corner, one unit right, one down, one
            // back, close — a unit square, all in one path element.
            h += 'M';
            h += std::to_string(c + kQrQuietZone);
            h += ' ';
            h += std::to_string(r + kQrQuietZone);
            h += "h1v1h-1z";
          }
        }
      }
      h += "\"/></svg>";
    }
  } else {
    h += "</table>";
  }
  h += "</div></div>";
  if (invoice.portal) h += "<p><b>IRN: " + invoice.portal->irn + "</b></p>";
  h += "<table><tr><th class=r>#</th><th>Description</th><th>HSN/SAC</th><th class=r>Qty</th>"
       "<th class=r>Rate</th><th class=r>Discount</th><th class=r>Taxable value</th>"
       "<th class=r>GST rate</th><th class=r>IGST</th></tr>";
  // The same columns and the same formatting calls as the libharu page, so both show identical
  // figures.
  for (const TaxInvoiceLine& line : invoice.lines) {
    h += "<tr><td class=r>" + line.number + "</td><td>" + html_escape(line.description) +
         "</td><td>" + line.hsn + "</td><td class=r>" +
         format_thousandths(line.quantity_thousandths) + " " + line.unit + "</td><td class=r>" +
         format_unit_price(line.unit_price_thousandths) + "</td><td class=r>" +
         format_rupees(line.discount_paise) + "</td><td class=r>" +
         format_rupees(line.taxable_value_paise) + "</td><td class=r>" +
         format_thousandths(line.gst_rate_thousandths) + "%</td><td class=r>" +
         format_rupees(line.igst_paise + line.cgst_paise) + "</td></tr>";
  }
  h += "</table><div class=\"cols\"><div><b>Total in words</b><br>" +
       rupees_in_words(invoice.totals.total_paise) +
       "</div><table style=\"width:auto\"><tr><td>Taxable value</td><td class=r>" +
       format_rupees(invoice.totals.taxable_value_paise) +
       "</td></tr><tr><td>IGST</td><td class=r>" + format_rupees(invoice.totals.igst_paise) +
       "</td></tr><tr><td>Round-off</td><td class=r>" +
       format_rupees(invoice.totals.round_off_paise) +
       "</td></tr><tr><td><b>Total</b></td><td class=r><b>" +
       format_rupees(invoice.totals.total_paise) +
       "</b></td></tr></table></div>"
       "<p style=\"text-align:right\"><b>For " +
       html_escape(invoice.seller.name) +
       "</b><br><br><br><br>Authorised signatory</p></body></html>";
  return h;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tax_invoice_bench: %s\n", message.c_str());
  std::exit(1);
}

// load_fonts reports its failure through error; without fonts nothing can be rendered, so the tool
// exits.
std::unique_ptr<Fonts> fonts_or_exit() {
  std::string error;
  std::unique_ptr<Fonts> fonts = load_fonts(invoice_faces(), error);
  if (!fonts) fail(error);
  return fonts;
}

// Every document of a JSON Lines file as the pdf command prints it: read,
// priced and filled in, then made the renderer's record.
std::vector<TaxInvoice> read_invoices(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  einvoice::DocumentReader reader;
  einvoice::Document doc;
  std::vector<einvoice::Finding> findings;
  std::vector<TaxInvoice> invoices;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped, so the number in the error counts documents, not file lines: after
    // two documents and a blank line, a bad fourth line is reported as 3.
    if (line.empty()) continue;
    if (!reader.read(line, doc, findings)) {
      fail(path + ":" + std::to_string(invoices.size() + 1) + ": not a document");
    }
    // Priced from the document as read, and the prices filled back in, before it becomes the
    // renderer's record.
    einvoice::fill_in(doc, einvoice::price(doc));
    invoices.push_back(tax_invoice_from_document(doc));
  }
  // An empty file stops here, so callers may take front() safely.
  if (invoices.empty()) fail(path + " holds no document");
  return invoices;
}

int batch(const TaxInvoice& invoice, int count, const std::vector<TaxInvoice>& documents) {
  // Loading the fonts is timed on its own, apart from rendering.
  const Clock::time_point load_start = Clock::now();
  std::unique_ptr<Fonts> fonts = fonts_or_exit();
  const double load = seconds_since(load_start);
  // The first render is timed alone; by the printed label it cuts the font subset, which the later
  // loops reuse.
  const Clock::time_point first_start = Clock::now();
  const std::size_t our_size = render_tax_invoice(invoice, *fonts).pdf.size();
  const double first = seconds_since(first_start);

  // Summing every output size keeps the renders from being dropped; a zero sum makes the run fail.
  std::size_t sink = 0;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) sink += render_tax_invoice(invoice, *fonts).pdf.size();
  const double ours = seconds_since(start);

  // A copy without the portal's acknowledgement renders without Ack rows, QR code or IRN, timing
  // the document as it stands before the portal answers.
  TaxInvoice without_portal = invoice;
  without_portal.portal.reset();
  start = Clock::now();
  for (int i = 0; i < count; ++i) sink += render_tax_invoice(without_portal, *fonts).pdf.size();
  const double unsigned_copy = seconds_since(start);

  start = Clock::now();
  for (const TaxInvoice& document : documents)
    sink += render_tax_invoice(document, *fonts).pdf.size();
  const double varied = seconds_since(start);

  // libharu runs a twentieth as often, at least once: COUNT 10000 gives 500, COUNT 10 gives 1.
  const int haru_count = std::max(1, count / 20);
  // An untimed render gives the byte size printed for libharu.
  const std::size_t haru_size = render_with_libharu(invoice).size();
  start = Clock::now();
  for (int i = 0; i < haru_count; ++i) sink += render_with_libharu(invoice).size();
  const double haru = seconds_since(start);

  std::printf(
      "fonts loaded and prepared once: %.1f ms; first document (cuts the subset): %.2f ms\n",
      load * 1e3, first * 1e3);
  // us/doc is seconds/count*1e6 and docs/s is count/seconds: 10000 documents in 2 s print 200.0
  // and 5000.
  std::printf("  %-46s %10s %12s %10s\n", "renderer, processor time of one core", "us/doc",
              "docs/s", "bytes");
  std::printf("  %-46s %10.1f %12.0f %10zu\n", "kestrelle, same document with its QR code",
              ours / count * 1e6, count / ours, our_size);
  std::printf("  %-46s %10.1f %12.0f %10s\n", "kestrelle, same document before the answer",
              unsigned_copy / count * 1e6, count / unsigned_copy, "");
  // The varied row appears only when a batch file was given.
  if (!documents.empty()) {
    const double n = static_cast<double>(documents.size());
    std::printf("  %-46s %10.1f %12.0f %10s\n",
                ("kestrelle, " + std::to_string(documents.size()) + " generated, QR codes").c_str(),
                varied / n * 1e6, n / varied, "");
  }
  std::printf("  %-46s %10.1f %12.0f %10zu\n", "libharu 2.3, same TrueType font embedded",
              haru / haru_count * 1e6, haru_count / haru, haru_size);
  // Per-document times are compared, so the different run counts cancel; above 1x libharu is
  // slower or larger.
  std::printf("  libharu / kestrelle: %.1fx the time, %.2fx the bytes\n",
              (haru / haru_count) / (ours / count),
              static_cast<double>(haru_size) / static_cast<double>(our_size));
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // batch needs DOC; haru and html also need FILE: "html DOC.json" has argc 3 and gets the usage
  // line.
  if (argc < 3 || (mode != "batch" && argc < 4)) {
    std::fprintf(stderr,
                 "usage: tax_invoice_bench batch DOC.json [COUNT [BATCH.jsonl]] | "
                 "haru|html DOC.json FILE\n");
    return 2;
  }
  // Only DOC's first document is drawn; read_invoices has already exited if there is none.
  const TaxInvoice invoice = read_invoices(argv[2]).front();
  if (mode == "batch") {
    // COUNT defaults to 10000 and is at least 1, so text that atoi reads as 0 still gives one run.
    return batch(invoice, argc > 3 ? std::max(1, std::atoi(argv[3])) : 10000,
                 argc > 4 ? read_invoices(argv[4]) : std::vector<TaxInvoice>());
  }
  if (mode == "haru") {
    const std::vector<std::uint8_t> pdf = render_with_libharu(invoice);
    return write_file(argv[3], pdf.data(), pdf.size()) ? 0 : 1;
  }
  if (mode == "html") {
    const std::string html = render_html(invoice);
    return write_file(argv[3], html.data(), html.size()) ? 0 : 1;
  }
  // Any other mode with at least three arguments ends here.
  std::fprintf(stderr, "tax_invoice_bench: unknown mode %s\n", mode.c_str());
  return 2;
}
