// Hands the writer's output to independent PDF readers: qpdf for the file
// structure and poppler's pdftotext for what a viewer would show.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lib/gateway_engine.h"
#include "lib/invoicing.h"
#include "lib/samples.h"
#include "pdf_test_support.h"
#include "process.h"

namespace test_support {

using namespace gateway;

using invoice::LineItem;
using invoice::Party;

namespace {

// A PDF on disk for the length of one test.
class TempPdf {
 public:
  // Writes the bytes to a new file under the test's temporary directory; mkstemps fills in the six
  // X's of path_ in place, and its 4 keeps the ".pdf" suffix out of the replaced part.
  explicit TempPdf(const std::vector<std::uint8_t>& bytes) {
    path_ = ::testing::TempDir() + "kestrelle-XXXXXX.pdf";
    int fd = mkstemps(path_.data(), 4);
    if (fd < 0) throw std::runtime_error("mkstemps: " + std::string(std::strerror(errno)));
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes at the first unwritten byte; an
    // interrupted call is simply retried.
    while (written < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        close(fd);
        throw std::runtime_error("write: " + std::string(std::strerror(errno)));
      }
      written += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  // The file is removed when the object leaves scope, after both readers have run.
  ~TempPdf() { std::remove(path_.c_str()); }
  // Copying is deleted so that only one object ever removes a given path.
  TempPdf(const TempPdf&) = delete;
  TempPdf& operator=(const TempPdf&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One invoice to render, with the fragments a viewer must show for it.
struct Case {
  std::string name;
  std::string invoice_no;
  Party buyer;
  std::vector<LineItem> items;
  // Texts pdftotext must find, each within one line of its output.
  std::vector<std::string> shown;
};

// Worked numbers for "multi-line": 3 × 333.335 = 1000.005, shown as 1000.00 and 1180.00 at 18%;
// 2.5 × 10 = 25.00, and 28.00 at 12%; 0.05 stays 0.05 at 5% because its tax of 0.0025 rounds away;
// subtotal 1025.05, IGST 180 + 3 + 0.0025 = 183.00, grand total 1208.05.
std::vector<Case> cases() {
  // 150000 at 18% gives tax 27000 and total 177000, the figures the default case expects.
  const LineItem licence{.description = "Enterprise Kestrelle Server License",
                         .hsn = "9983",
                         .quantity = 1.0,
                         .rate = 150000.0,
                         .gst_rate = 18.0};
  // Shared by the first two cases, whose buyers are both sample_buyer().
  const std::string supplier_line =
      "Supplier: Veldmoran Kestrelle Enterprise Ltd | GSTIN: 07AAAAA0000A1Z5";
  // "escaped" puts backslashes and unbalanced parentheses into every text field, and "non-ASCII"
  // looks only for the ASCII pieces around its multibyte bytes, since those bytes come out as
  // other characters.
  return {
      {.name = "default",
       .invoice_no = "INV-2026-0001",
       .buyer = sample_buyer(),
       .items = {licence},
       .shown = {"TAX INVOICE - VELDMORAN KESTRELLE", "Invoice No: INV-2026-0001",
                 "Date: 2026-11-06", supplier_line,
                 "Buyer: Apex Global Logistics Ltd | GSTIN: 27BBBBB1111B1Z2",
                 "Enterprise Kestrelle Server License | 9983 | 1 | INR 150000.00 | INR 150000.00 | "
                 "INR 177000.00",
                 "Subtotal: INR 150000.00", "IGST Total: INR 27000.00",
                 "GRAND TOTAL: INR 177000.00",
                 "Generated locally by Veldmoran Kestrelle POS & Invoicing Engine - Zero Cloud"}},
      {.name = "multi-line",
       .invoice_no = "INV-3",
       .buyer = sample_buyer(),
       .items =
           {{.description = "Consulting",
             .hsn = "9983",
             .quantity = 3,
             .rate = 333.335,
             .gst_rate = 18},
            {.description = "Cables", .hsn = "8544", .quantity = 2.5, .rate = 10.0, .gst_rate = 12},
            {.description = "Stamps", .hsn = "4907", .quantity = 1, .rate = 0.05, .gst_rate = 5}},
       .shown = {"Invoice No: INV-3", supplier_line,
                 "Consulting | 9983 | 3 | INR 333.33 | INR 1000.00 | INR 1180.00",
                 "Cables | 8544 | 2 | INR 10.00 | INR 25.00 | INR 28.00",
                 "Stamps | 4907 | 1 | INR 0.05 | INR 0.05 | INR 0.05", "Subtotal: INR 1025.05",
                 "IGST Total: INR 183.00", "GRAND TOTAL: INR 1208.05"}},
      {.name = "zero tax",
       .invoice_no = "INV-0",
       .buyer = sample_buyer(),
       .items =
           {{.description = "Sample", .hsn = "9983", .quantity = 1, .rate = 0, .gst_rate = 18}},
       .shown = {"Sample | 9983 | 1 | INR 0.00 | INR 0.00 | INR 0.00",
                 "CGST: INR 0.00 | SGST: INR 0.00", "GRAND TOTAL: INR 0.00"}},
      // The reader must get back exactly the text that went in.
      {.name = "escaped",
       .invoice_no = "A\\B(C",
       .buyer = {.name = "Smith \\ Sons (India) Ltd)",
                 .gstin = "(27BBBBB1111B1Z2",
                 .address = "",
                 .state = "",
                 .state_code = ""},
       .items = {{.description = "Widget (v2",
                  .hsn = "99)83",
                  .quantity = 1,
                  .rate = 100,
                  .gst_rate = 18}},
       .shown = {"Invoice No: A\\B(C",
                 "Buyer: Smith \\ Sons (India) Ltd) | GSTIN: (27BBBBB1111B1Z2",
                 "Widget (v2 | 99)83 | 1 | INR 100.00 | INR 100.00 | INR 118.00",
                 "GRAND TOTAL: INR 118.00"}},
      // Helvetica's built-in encoding has no glyphs for these, so a reader
      // shows each byte as some Latin character; what matters is that the
      // bytes stay inside their string and leave the rest of the page intact.
      {.name = "non-ASCII",
       .invoice_no = "INV-\xE2\x82\xB9-7",
       .buyer = {.name = "Caf\xC3\xA9 Traders",
                 .gstin = "27BBBBB1111B1Z2",
                 .address = "",
                 .state = "",
                 .state_code = ""},
       .items = {{.description =
                      "Chai \xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA4\xBE\xE0\xA4\xB2\xE0\xA4\xBE",
                  .hsn = "0902",
                  .quantity = 2,
                  .rate = 50,
                  .gst_rate = 5}},
       .shown = {"Invoice No: INV-", "Buyer: Caf", " Traders | GSTIN: 27BBBBB1111B1Z2", "Chai ",
                 " | 0902 | 2 | INR 50.00 | INR 100.00 | INR 105.00", "Subtotal: INR 100.00",
                 "IGST Total: INR 5.00", "GRAND TOTAL: INR 105.00"}},
  };
}

// For each case it builds the invoice, checks the file's structure itself, then writes it to disk
// for qpdf --check and for pdftotext.
TEST(PdfReaders, QpdfFindsNoErrorsAndPdftotextShowsTheInvoice) {
  // The vector returned by cases() lives for the whole loop, so c can be non-const and its items
  // moved out.
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    GatewayEngine engine = make_gateway_engine();
    Expected<CompiledInvoice> compiled =
        build_invoice(engine, c.invoice_no, c.buyer, std::move(c.items));
    // An ASSERT here ends the whole test, including later cases, since compiled is dereferenced
    // next.
    ASSERT_TRUE(compiled);
    EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
    // The file must outlive both reader runs below.
    TempPdf file(compiled->pdf);

    // qpdf exits 0 only when it found neither errors nor warnings.
    const ProcessResult check = run_process({"/usr/bin/env", "qpdf", "--check", file.path()});
    EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.out;
    // An empty stderr is required too, so a warning printed there still fails the case.
    EXPECT_EQ(check.err, "");

    // "-" sends the extracted text to standard output, where it is captured in text.out.
    const ProcessResult text = run_process({"/usr/bin/env", "pdftotext", file.path(), "-"});
    // ASSERT, because searching the output of a failed run would only add misleading failures.
    ASSERT_EQ(text.exit_status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    // Each fragment is searched anywhere in the output, and the message prints the whole text to
    // show what the reader did find.
    for (const std::string& shown : c.shown) {
      EXPECT_NE(text.out.find(shown), std::string::npos) << "missing \"" << shown << "\" in:\n"
                                                         << text.out;
    }
  }
}

}  // namespace

}  // namespace test_support
