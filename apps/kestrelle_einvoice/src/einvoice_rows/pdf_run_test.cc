#include "einvoice_rows/pdf_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace einvoice_rows {

namespace {

// Whatever a document number holds, its file name stays inside the folder:
// no separator, no dot to climb with, nothing an option parser would take.
TEST(PdfFileName, NamesAFileInsideTheFolder) {
  struct Case {
    std::string number, name;
  };
  const Case cases[] = {
      {"INV/2026/001", "INV_2026_001.pdf"},
      {"KA-7", "KA-7.pdf"},
      {"../../etc/passwd", "______etc_passwd.pdf"},
      {"..", "__.pdf"},
      {"", "_.pdf"},
      {"-rf", "_-rf.pdf"},
      {"a b\\c\n", "a_b_c_.pdf"},
      {"बीजक", std::string(12, '_') + ".pdf"},
      {std::string(200, 'A'), std::string(120, 'A') + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(c.name, pdf_file_name(c.number));
  }
}

// The summary says what was written, what was not, and where a run that
// stopped early stopped; a run that wrote everything says no more than that.
TEST(PdfSummaryLine, SaysWhatWasNotWrittenAndWhereTheRunStopped) {
  constexpr std::string_view kNote =
      " Rendered on this machine: a printed invoice is a registered e-invoice only with the "
      "portal's IRN and signed QR code on it.\n";
  struct Case {
    std::string expected;
    PdfRunSummary summary;
  };
  const auto summary = [](std::size_t documents, std::size_t with_errors, std::size_t rendered,
                          std::size_t pages, std::size_t not_written, std::string stopped) {
    PdfRunSummary s;
    s.batch.documents = documents;
    s.batch.with_errors = with_errors;
    s.rendered = rendered;
    s.pages = pages;
    s.not_written = not_written;
    s.stopped = std::move(stopped);
    return s;
  };
  const Case cases[] = {
      {"1 document: 1 rendered (1 page), 0 with errors not rendered.", summary(1, 0, 1, 1, 0, "")},
      {"3 documents: 1 rendered (2 pages), 1 with errors not rendered, 1 not written.",
       summary(3, 1, 1, 2, 1, "")},
      {"6 documents: 5 rendered (5 pages), 0 with errors not rendered, 1 not written. Stopped at "
       "in.jsonl:6, as out/G_6.pdf could not be written.",
       summary(6, 0, 5, 5, 1, "in.jsonl:6, as out/G_6.pdf could not be written")},
      {"2 documents: 0 rendered (0 pages), 0 with errors not rendered. Stopped at in.jsonl:2, a "
       "second document for -o; nothing was written.",
       summary(2, 0, 0, 0, 0, "in.jsonl:2, a second document for -o; nothing was written")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected + std::string(kNote), pdf_summary_line(c.summary));
  }
}

}  // namespace

}  // namespace einvoice_rows
