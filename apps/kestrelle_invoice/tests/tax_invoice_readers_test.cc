// Hands rendered tax invoices to independent readers: qpdf for the file's
// structure, poppler's pdftotext, pdffonts and pdftoppm for what a viewer
// shows, and zbarimg for the QR code a phone would scan.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"
#include "tax_invoice/amount_text.h"
#include "tax_invoice/tax_invoice_pdf.h"
#include "tax_invoice_samples.h"

namespace test_support {

using tax_invoice::default_font_paths;
using tax_invoice::Fonts;
using tax_invoice::format_rupees;
using tax_invoice::format_unit_price;
using tax_invoice::load_fonts;
using tax_invoice::render_tax_invoice;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;

namespace {

const Fonts& fonts() {
  static const std::unique_ptr<Fonts> loaded = [] {
    std::string error;
    std::unique_ptr<Fonts> fonts = load_fonts(default_font_paths(), error);
    if (!fonts) throw std::runtime_error(error);
    return fonts;
  }();
  return *loaded;
}

// A folder of its own for one test's files, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "kestrelle-tax-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
  }
  ~TempFolder() { run_process({"/bin/rm", "-rf", path_}); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

ProcessResult run_tool(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "/usr/bin/env");
  return run_process(argv);
}

// pdftotext's words with every run of white space made one space, so that a
// text wrapped over two lines of the page is still found.
std::string extracted_text(const std::string& pdf) {
  const ProcessResult text = run_tool({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  std::string flat;
  for (char c : text.out) {
    const bool space = c == ' ' || c == '\n' || c == '\f' || c == '\t';
    if (space && (flat.empty() || flat.back() == ' ')) continue;
    flat += space ? ' ' : c;
  }
  return flat;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void expect_clean_qpdf_check(const std::string& pdf) {
  // qpdf exits 0 only when it found neither errors nor warnings.
  const ProcessResult check = run_tool({"qpdf", "--check", pdf});
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos)
      << check.out;
  EXPECT_EQ(check.err, "");
}

struct ShownCase {
  std::string name;
  SampleOptions options;
  // Texts pdftotext must give back, beyond each line's own.
  std::vector<std::string> shown;
};

TEST(TaxInvoiceReaders, QpdfFindsNoErrorsAndPdftotextGivesBackEveryFact) {
  const std::string devanagari_buyer =
      "\u0930\u093E\u091C\u0947\u0936 \u0915\u0941\u092E\u093E\u0930 "
      "\u091F\u094D\u0930\u0947\u0921\u0930\u094D\u0938 \u092A\u094D\u0930\u093E\u0907\u0935\u0947"
      "\u091F \u0932\u093F\u092E\u093F\u091F\u0947\u0921";  // a reph, conjuncts, a prefixed i sign
  const std::vector<ShownCase> cases = {
      {.name = "interstate with the portal's answer",
       .options = {},
       .shown = {"TAX INVOICE",
                 "Veldmoran Kestrelle Enterprise Pvt Ltd",
                 "GSTIN: 29AAFCC9980M1ZR",
                 "Apex Global Logistics Ltd",
                 "GSTIN: 27AAPFU0939F1ZV",
                 "Bengaluru 560025",
                 "Mumbai 400051",
                 "State: Karnataka (code 29)",
                 "State: Maharashtra (code 27)",
                 "KV/2026-27/0042",
                 "14/12/2026",
                 "Place of supply",
                 "Maharashtra (code 27)",
                 "Reverse charge",
                 "IGST",
                 "\u20B93,62,068.00",
                 "\u20B965,172.24",
                 "Round-off",
                 "-\u20B90.24",
                 "\u20B94,27,240.00",
                 "Rupees Four Lakh Twenty Seven Thousand Two Hundred Forty Only",
                 "IRN: 23f498ee41441ecad30f72ba5b9907506c3df70a17b0e0dff46b76a786400662",
                 "112610045678901",
                 "14/12/2026 11:42:07",
                 "Authorised signatory",
                 "For Veldmoran Kestrelle Enterprise Pvt Ltd",
                 "Page 1 of 1"}},
      {.name = "intrastate, a Devanagari recipient, no portal answer",
       .options = {.interstate = false, .portal = false, .buyer_name = devanagari_buyer},
       .shown = {devanagari_buyer, "GSTIN: 29AAPFU0939F1ZX", "Karnataka (code 29)", "CGST", "SGST",
                 "\u20B932,586.12", "\u20B94,27,240.00", "Page 1 of 1"}},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TaxInvoice invoice = sample_tax_invoice(c.options);
    const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
    EXPECT_EQ(rendered.findings, std::vector<std::string>{});
    EXPECT_EQ(rendered.pages, 1);
    TempFolder folder;
    const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
    expect_clean_qpdf_check(pdf);

    const std::string text = extracted_text(pdf);
    for (const std::string& shown : c.shown) {
      EXPECT_EQ(occurrences(text, shown) > 0, true) << "missing \"" << shown << "\" in:\n" << text;
    }
    for (const TaxInvoiceLine& line : invoice.lines) {
      for (const std::string& cell :
           {line.description, line.hsn, format_unit_price(line.unit_price_thousandths),
            format_rupees(line.taxable_value_paise),
            format_rupees(line.igst_paise + line.cgst_paise)}) {
        EXPECT_GT(occurrences(text, cell), 0u) << "missing \"" << cell << "\" in:\n" << text;
      }
    }
    if (!c.options.portal) {
      EXPECT_EQ(occurrences(text, "IRN"), 0u);
    }
  }
}

TEST(TaxInvoiceReaders, PdffontsShowsEveryFontEmbeddedAsASubsetWithAToUnicodeMap) {
  const RenderedTaxInvoice rendered = render_tax_invoice(
      sample_tax_invoice({.buyer_name = "\u0936\u0930\u094D\u092E\u093E Traders"}), fonts());
  TempFolder folder;
  const ProcessResult listing = run_tool({"pdffonts", folder.write("invoice.pdf", rendered.pdf)});
  ASSERT_EQ(listing.exit_status, 0) << listing.err;
  std::istringstream lines(listing.out);
  std::string line;
  std::vector<std::string> fonts_listed;
  const std::regex row(R"(^([A-Z]{6})\+(\S+)\s+CID TrueType\s+Identity-H\s+yes yes yes\s.*)");
  for (int number = 0; std::getline(lines, line); ++number) {
    if (number < 2) continue;  // the heading and its rule
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, row)) << line;
    if (!match.empty()) fonts_listed.push_back(match[2]);
  }
  EXPECT_EQ(fonts_listed,
            (std::vector<std::string>{"NotoSans-Regular", "NotoSansDevanagari-Regular"}));
}

TEST(TaxInvoiceReaders, ZbarimgReadsTheSignedQrCodeFromTheRenderedPage) {
  const TaxInvoice invoice = sample_tax_invoice();
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  const ProcessResult image = run_tool(
      {"pdftoppm", "-r", "150", "-gray", "-png", "-singlefile", pdf, folder.path() + "/page"});
  ASSERT_EQ(image.exit_status, 0) << image.err;
  const ProcessResult scan = run_tool({"zbarimg", "--quiet", "--raw", folder.path() + "/page.png"});
  ASSERT_EQ(scan.exit_status, 0) << scan.err;
  EXPECT_EQ(scan.out, invoice.portal->signed_qr_code + "\n");
}

TEST(TaxInvoiceReaders, A120LineDocumentRunsOverFourPagesWithEveryLineOnce) {
  const TaxInvoice invoice = sample_tax_invoice({.lines = 120});
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  // Three pages of lines; the summary ends the third and the closing block
  // takes a fourth.
  EXPECT_EQ(rendered.pages, 4);
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  const ProcessResult pages = run_tool({"qpdf", "--show-npages", pdf});
  EXPECT_EQ(pages.out, "4\n");

  const std::string text = extracted_text(pdf);
  for (const TaxInvoiceLine& line : invoice.lines) {
    EXPECT_EQ(occurrences(text, line.description), 1u) << line.description;
  }
  // The column headings open every page of lines, and every page says where
  // it stands.
  EXPECT_EQ(occurrences(text, "Description"), 3u);
  EXPECT_EQ(occurrences(text, "HSN/SAC summary"), 1u);
  for (const std::string page : {"Page 1 of 4", "Page 2 of 4", "Page 3 of 4", "Page 4 of 4"}) {
    EXPECT_EQ(occurrences(text, page), 1u) << page;
  }
  EXPECT_EQ(occurrences(text, "Authorised signatory"), 1u);
  EXPECT_EQ(occurrences(text,
                        "Rupees One Crore Twenty Four Lakh Thirty Thousand One Hundred "
                        "Ninety One Only"),
            1u);
}

// pdftotext's text of one page (counted from 1).
std::string page_text(const std::string& pdf, int page) {
  const ProcessResult text = run_tool({"pdftotext", "-enc", "UTF-8", "-f", std::to_string(page),
                                       "-l", std::to_string(page), pdf, "-"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  return text.out;
}

TEST(TaxInvoiceReaders, AnHsnSummaryLongerThanAPageRunsOnWithItsHeadings) {
  TaxInvoice invoice = sample_tax_invoice({.lines = 90});
  // A code of its own for every line: the summary has a row per line.
  for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
    invoice.lines[i].hsn = std::to_string(84710000 + i + 1);
  }
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  ASSERT_GE(rendered.pages, 3);
  const std::string text = extracted_text(pdf);
  for (const TaxInvoiceLine& line : invoice.lines) {
    // Once in the lines and once in the summary.
    EXPECT_EQ(occurrences(text, line.hsn), 2u) << line.hsn;
  }
  EXPECT_EQ(occurrences(text, "HSN/SAC summary"), 1u);
  // The summary's headings ("Total tax") open every page it reaches, and
  // its totals row closes it once.
  int pages_with_summary = 0;
  for (int page = 1; page <= rendered.pages; ++page) {
    if (page_text(pdf, page).find("Total\ntax") != std::string::npos) ++pages_with_summary;
  }
  EXPECT_GE(pages_with_summary, 2);
  EXPECT_EQ(occurrences(text, format_rupees(invoice.totals.taxable_value_paise)), 2u);
}

TEST(TaxInvoiceReaders, ALongNameWrapsWithinTheMarginsEverywhereItIsPrinted) {
  TaxInvoice invoice = sample_tax_invoice();
  // The schema's longest legal name, 100 characters.
  invoice.seller.name =
      "Veldmoran Kestrelle Precision Engineering and Industrial Automation Components Private "
      "Limited, Unit";
  ASSERT_EQ(invoice.seller.name.size(), 100u);
  invoice.buyer.name = invoice.seller.name;
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  EXPECT_GT(occurrences(extracted_text(pdf), "For " + invoice.seller.name), 0u);
  // Every word pdftotext finds lies inside the page's margins.
  const ProcessResult boxes = run_tool({"pdftotext", "-bbox", pdf, "-"});
  ASSERT_EQ(boxes.exit_status, 0) << boxes.err;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)<)re");
  int words = 0;
  bool signatory_seen = false;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
       it != std::sregex_iterator(); ++it, ++words) {
    const double left = std::stod((*it)[1]);
    EXPECT_GE(left, 35.5) << it->str();
    EXPECT_LE(std::stod((*it)[2]), 595.276 - 35.5) << it->str();
    // The signatory's line stays in the right-hand column, beside the
    // total in words rather than over it.
    if ((*it)[3] == "For") {
      signatory_seen = true;
      EXPECT_GE(left, 340) << it->str();
    }
  }
  EXPECT_TRUE(signatory_seen);
  EXPECT_GT(words, 100);
}

TEST(TaxInvoiceReaders, TextNoFontHasIsAFindingAndIsLeftOut) {
  // Tamil is in none of the embedded fonts.
  const RenderedTaxInvoice rendered = render_tax_invoice(
      sample_tax_invoice({.portal = false, .buyer_name = "Murugan \u0BA4\u0BAE\u0BBF Stores"}),
      fonts());
  EXPECT_EQ(
      rendered.findings,
      (std::vector<std::string>{"recipient name: no embedded font has U+0BA4, which is left out",
                                "recipient name: no embedded font has U+0BAE, which is left out",
                                "recipient name: no embedded font has U+0BBF, which is left out"}));
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  EXPECT_GT(occurrences(extracted_text(pdf), "Murugan Stores"), 0u);
}

}  // namespace

}  // namespace test_support
