// Hands rendered tax invoices to independent readers: qpdf for the file's
// structure, poppler's pdftotext, pdffonts and pdftoppm for what a viewer
// shows, and zbarimg for the QR code a phone would scan.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include <string_view>
#include <utility>
#include <vector>

#include "process.h"
#include "tax_invoice/amount_text.h"
#include "tax_invoice/tax_invoice_pdf.h"
#include "tax_invoice_samples.h"

namespace test_support {

using tax_invoice::FaceSource;
using tax_invoice::find_face_file;
using tax_invoice::Fonts;
using tax_invoice::format_rupees;
using tax_invoice::format_unit_price;
using tax_invoice::invoice_faces;
using tax_invoice::load_fonts;
using tax_invoice::render_tax_invoice;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::TaxInvoice;
using tax_invoice::TaxInvoiceLine;

namespace {

const Fonts& fonts() {
  static const std::unique_ptr<Fonts> loaded = [] {
    std::string error;
    std::unique_ptr<Fonts> fonts = load_fonts(invoice_faces(), error);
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

// `text` without its white space, so that a word cut over several lines of
// the page reads as one.
std::string without_spaces(const std::string& text) {
  std::string joined;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t') joined += c;
  }
  return joined;
}

TEST(TaxInvoiceReaders, AVeryLongWordWithoutSpacesIsCutOverLinesInItsOrder) {
  // Names that no two pieces could be mistaken for each other in: a code
  // word after word, a Devanagari word of conjuncts, each over a thousand
  // bytes with not one space, as a badly exported master record gives them.
  std::string latin;
  for (int i = 0; i < 200; ++i) {
    latin += "Unit";
    latin += static_cast<char>('A' + i / 26);
    latin += static_cast<char>('a' + i % 26);
  }
  std::string devanagari;
  for (const char* syllable :
       {"\u0915\u094D\u0937", "\u0924\u094D\u0930", "\u091C\u094D\u091E",
        "\u0936\u094D\u0930\u0940", "\u0930\u094D\u092E", "\u0926\u094D\u0927\u093F"}) {
    for (int i = 0; i < 20; ++i) devanagari += syllable;
  }
  TaxInvoice invoice = sample_tax_invoice();
  invoice.seller.name = latin;
  invoice.buyer.name = devanagari;
  invoice.lines[0].description = "Bearing " + latin + " housing";
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  EXPECT_EQ(rendered.findings, std::vector<std::string>{});
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);

  const ProcessResult text = run_tool({"pdftotext", "-enc", "UTF-8", pdf, "-"});
  ASSERT_EQ(text.exit_status, 0) << text.err;
  const std::string joined = without_spaces(text.out);
  // The supplier's block, its signatory line and the line's description;
  // the recipient's block.
  EXPECT_GE(occurrences(joined, latin), 3u) << text.out;
  EXPECT_GE(occurrences(joined, "For" + latin), 1u) << text.out;
  // The word's last piece shares its line with the word after it (the
  // table's other cells stand between the description's first line and
  // the rest in pdftotext's reading).
  EXPECT_GE(occurrences(joined, latin + "housing"), 1u) << text.out;
  EXPECT_GE(occurrences(joined, devanagari), 1u) << text.out;

  // Cut, each piece stays within the page's margins.
  const ProcessResult boxes = run_tool({"pdftotext", "-bbox", pdf, "-"});
  ASSERT_EQ(boxes.exit_status, 0) << boxes.err;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)<)re");
  int pieces = 0;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    EXPECT_GE(std::stod((*it)[1]), 35.5) << it->str();
    EXPECT_LE(std::stod((*it)[2]), 595.276 - 35.5) << it->str();
    if ((*it)[3].str().starts_with("Unit")) ++pieces;
  }
  // 1,200 letters make many lines in every column they are printed in.
  EXPECT_GT(pieces, 20);
}

// The fonts pdffonts lists for a PDF, by their names without the subset tag.
std::vector<std::string> embedded_fonts(const std::string& pdf) {
  const ProcessResult listing = run_tool({"pdffonts", pdf});
  EXPECT_EQ(listing.exit_status, 0) << listing.err;
  std::istringstream lines(listing.out);
  std::string line;
  std::vector<std::string> names;
  const std::regex row(R"(^[A-Z]{6}\+(\S+)\s.*)");
  for (int number = 0; std::getline(lines, line); ++number) {
    std::smatch match;
    if (number >= 2 && std::regex_match(line, match, row)) names.push_back(match[1]);
  }
  return names;
}

// pdftotext marks a stretch of text read from the right with the embedding
// controls U+202B and U+202C; the characters between are those given.
std::string without_embedding_marks(std::string text) {
  for (const std::string mark : {"\u202B", "\u202C"}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.erase(at, mark.size());
    }
  }
  return text;
}

TEST(TaxInvoiceReaders, EveryScriptOfIndiaComesBackFromPdftotextInItsOwnFace) {
  const struct {
    std::string script;
    std::string name;
    std::string font;
  } cases[] = {
      // A conjunct, a vowel sign drawn before its consonant and one drawn
      // around it, a reph: each script's shaping, not only its letters.
      {"Bengali",
       "\u09B6\u09CD\u09B0\u09C0 \u09A6\u09C1\u09B0\u09CD\u0997\u09BE "
       "\u09AD\u09BE\u09A3\u09CD\u09A1\u09BE\u09B0",
       "NotoSansBengali-Regular"},
      {"Gujarati",
       "\u0AB6\u0ACD\u0AB0\u0AC0 \u0A95\u0AC3\u0AB7\u0ACD\u0AA3 "
       "\u0A9F\u0ACD\u0AB0\u0AC7\u0AA1\u0AB0\u0ACD\u0AB8",
       "NotoSansGujarati-Regular"},
      {"Gurmukhi", "\u0A17\u0A41\u0A30\u0A42 \u0A28\u0A3E\u0A28\u0A15 \u0A38\u0A1F\u0A4B\u0A30",
       "NotoSansGurmukhi-Regular"},
      {"Odia", "\u0B36\u0B4D\u0B30\u0B40 \u0B1C\u0B17\u0B28\u0B4D\u0B28\u0B3E\u0B25",
       "NotoSansOriya-Regular"},
      {"Tamil",
       "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD "
       "\u0BB8\u0BCD\u0B9F\u0BCB\u0BB0\u0BCD\u0BB8\u0BCD",
       "NotoSansTamil-Regular"},
      {"Telugu",
       "\u0C36\u0C4D\u0C30\u0C40 \u0C32\u0C15\u0C4D\u0C37\u0C4D\u0C2E\u0C40 "
       "\u0C1F\u0C4D\u0C30\u0C47\u0C21\u0C30\u0C4D\u0C38\u0C4D",
       "NotoSansTelugu-Regular"},
      {"Kannada",
       "\u0CB6\u0CCD\u0CB0\u0CC0 \u0CAE\u0C82\u0C9C\u0CC1\u0CA8\u0CBE\u0CA5 "
       "\u0CB8\u0CCD\u0C9F\u0CCB\u0CB0\u0CCD\u0CB8\u0CCD",
       "NotoSansKannada-Regular"},
      {"Malayalam",
       "\u0D36\u0D4D\u0D30\u0D40 \u0D15\u0D43\u0D37\u0D4D\u0D23 "
       "\u0D38\u0D4D\u0D31\u0D4D\u0D31\u0D4B\u0D34\u0D4D\u0D38\u0D4D",
       "NotoSansMalayalam-Regular"},
      {"Devanagari",
       "\u0936\u094D\u0930\u0940 \u0917\u0923\u0947\u0936 \u092D\u0902\u0921\u093E\u0930",
       "NotoSansDevanagari-Regular"},
      {"Ol Chiki", "\u1C5A\u1C5E \u1C6A\u1C64\u1C60\u1C64", "NotoSansOlChiki-Regular"},
      {"Meetei Mayek", "\uABC3\uABE4\uABC7\uABE9 \uABC2\uABE3\uABDF",
       "NotoSansMeeteiMayek-Regular"},
      {"Urdu",
       "\u0645\u062D\u0645\u062F \u0627\u0633\u0644\u0645 \u0627\u06CC\u0646\u0688 "
       "\u0633\u0646\u0632",
       "NotoNaskhArabic-Regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const RenderedTaxInvoice rendered =
        render_tax_invoice(sample_tax_invoice({.portal = false, .buyer_name = c.name}), fonts());
    EXPECT_EQ(rendered.findings, std::vector<std::string>{});
    TempFolder folder;
    const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
    expect_clean_qpdf_check(pdf);
    const std::string text = without_embedding_marks(extracted_text(pdf));
    EXPECT_EQ(occurrences(text, c.name), 1u) << text;
    const std::vector<std::string> fonts_listed = embedded_fonts(pdf);
    EXPECT_EQ(std::count(fonts_listed.begin(), fonts_listed.end(), c.font), 1) << c.font;
  }
}

TEST(TaxInvoiceReaders, ChineseIsSetWhereNotoCjkIsInstalledAndIsAFindingWhereNot) {
  const std::string name = "\u5317\u4EAC\u5546\u5E97 Traders";
  const RenderedTaxInvoice rendered =
      render_tax_invoice(sample_tax_invoice({.portal = false, .buyer_name = name}), fonts());
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  const std::vector<FaceSource> faces = invoice_faces();
  const auto cjk = std::find_if(faces.begin(), faces.end(),
                                [](const FaceSource& f) { return f.family == "Noto Sans CJK SC"; });
  ASSERT_NE(cjk, faces.end());
  if (find_face_file(*cjk).path.empty()) {
    EXPECT_EQ(rendered.findings,
              (std::vector<std::string>{"recipient name: no installed font has the Han characters "
                                        "U+5317 U+4EAC U+5546 U+5E97, which are left out"}));
    EXPECT_GT(occurrences(extracted_text(pdf), "Traders"), 0u);
  } else {
    // A CFF face, embedded as OpenType.
    EXPECT_EQ(rendered.findings, std::vector<std::string>{});
    EXPECT_EQ(occurrences(extracted_text(pdf), name), 1u);
    const ProcessResult listing = run_tool({"pdffonts", pdf});
    EXPECT_NE(listing.out.find("+NotoSansCJKsc-Regular         CID Type 0C (OT)  Identity-H       "
                               "yes yes yes"),
              std::string::npos)
        << listing.out;
  }
}

// The characters of `text` in the opposite order.
std::string reversed(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    characters.emplace_back(text.substr(at, end - at));
    at = end;
  }
  std::string out;
  for (auto c = characters.rbegin(); c != characters.rend(); ++c) out += *c;
  return out;
}

TEST(TaxInvoiceReaders, AnUrduNameIsSetFromTheRightWithItsFiguresFromTheLeft) {
  // "Muhammad Aslam and Sons 12": read from the right, the first word stands
  // rightmost and the shop's number, read from the left, leftmost.
  const std::vector<std::string> words = {"\u0645\u062D\u0645\u062F", "\u0627\u0633\u0644\u0645",
                                          "\u0627\u06CC\u0646\u0688", "\u0633\u0646\u0632", "12"};
  std::string name;
  for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
  const RenderedTaxInvoice rendered =
      render_tax_invoice(sample_tax_invoice({.portal = false, .buyer_name = name}), fonts());
  EXPECT_EQ(rendered.findings, std::vector<std::string>{});
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  // pdftotext -bbox gives each word where it stands, its characters as they
  // stand from the left.
  const ProcessResult boxes = run_tool({"pdftotext", "-bbox", pdf, "-"});
  ASSERT_EQ(boxes.exit_status, 0) << boxes.err;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::vector<std::pair<double, std::string>> line;  // the words on the name's line
  std::string name_y;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[3] == reversed(words[0])) name_y = m[2];
  }
  ASSERT_FALSE(name_y.empty()) << boxes.out;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[2] == name_y) line.emplace_back(std::stod(m[1]), m[3]);
  }
  std::sort(line.begin(), line.end());
  std::vector<std::string> from_left;
  for (const auto& [x, text] : line) from_left.push_back(text);
  EXPECT_EQ(from_left, (std::vector<std::string>{"12", reversed(words[3]), reversed(words[2]),
                                                 reversed(words[1]), reversed(words[0])}));
}

TEST(TaxInvoiceReaders, TextNoFontHasIsOneFindingPerScriptAndIsLeftOut) {
  // Egyptian hieroglyphs and Linear B are in no font the invoice is set in,
  // wherever in the document and however many of them there are.
  TaxInvoice invoice = sample_tax_invoice(
      {.portal = false, .buyer_name = "Murugan \U00013000\U00013001\U00013002 Stores"});
  invoice.buyer.address_lines.push_back("\U00013003\U00013000 Lane");
  invoice.lines[0].description = "Cash drawer \U00010000\U00010001";
  invoice.lines[1].description =
      "Scanner \U00013004\U00013005\U00013006\U00013007\U00013008"
      "\U00013009\U0001300A";
  const RenderedTaxInvoice rendered = render_tax_invoice(invoice, fonts());
  EXPECT_EQ(rendered.findings,
            (std::vector<std::string>{
                "recipient name, recipient address, line 2 description: no installed font has the "
                "Egyp characters U+13000 U+13001 U+13002 U+13003 U+13004 U+13005 U+13006 U+13007 "
                "(11 in all), which are left out",
                "line 1 description: no installed font has the Linb characters U+10000 U+10001, "
                "which are left out"}));
  TempFolder folder;
  const std::string pdf = folder.write("invoice.pdf", rendered.pdf);
  expect_clean_qpdf_check(pdf);
  const std::string text = extracted_text(pdf);
  EXPECT_GT(occurrences(text, "Murugan Stores"), 0u);
  EXPECT_GT(occurrences(text, "Lane"), 0u);
}

}  // namespace

}  // namespace test_support
