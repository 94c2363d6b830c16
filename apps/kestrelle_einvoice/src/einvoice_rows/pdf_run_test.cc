#include "einvoice_rows/pdf_run.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace

}  // namespace einvoice_rows
