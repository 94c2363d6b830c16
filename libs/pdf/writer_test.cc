/*
 * Checks the writer against whole expected files in both spacings, then checks the number and
 * string helpers it builds on, each on its own. Each writer test runs to finish() and compares the
 * bytes as text. The file-level tests pin exact offsets and the startxref value. Other tests check
 * that every cross-reference entry points at its "N 0 obj" line, and that names and literal
 * strings escape only what they must.
 */
#include "pdf/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/number.h"
#include "pdf/string.h"
#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::join_lines;

namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The same two objects in either spacing: a page tree and a stream.
std::string two_objects(pdf::Spacing spacing) {
  // References 3 and 5 are written as given, though only objects 1 and 2 exist; the table lists
  // objects 0 to 2.
  pdf::Writer pdf(spacing, 2, 0);
  pdf.header("1.4");
  pdf.begin_object(1);
  pdf.open_dictionary();
  pdf.name("Type");
  pdf.name("Pages");
  pdf.name("Kids");
  pdf.open_array();
  pdf.reference(3);
  pdf.reference(5);
  pdf.close_array();
  pdf.name("MediaBox");
  pdf.open_array();
  pdf.integer(0);
  pdf.integer(-12);
  pdf.real(595.276, 3);
  pdf.real(841.89, 3);
  pdf.close_array();
  pdf.name("Info");
  pdf.open_dictionary();
  pdf.name("Registry");
  // Its parentheses are partnered, so the expected output keeps them unescaped.
  pdf.literal_string("Adobe (1)");
  pdf.close_dictionary();
  pdf.close_dictionary();
  pdf.end_object();
  pdf.begin_object(2);
  pdf.open_dictionary();
  pdf.name("Length1");
  pdf.integer(3);
  // No close_dictionary() before this: stream() closes the dictionary itself, after adding /Length
  // and /Filter. "abc" goes out as it is; the filter is only named.
  pdf.stream("abc", "FlateDecode");
  pdf.end_object();
  return as_text(pdf.finish(1));
}

TEST(PdfWriter, WritesObjectsThenTheCrossReferenceTableInEitherSpacing) {
  // Fifteen bytes, so object 1 begins at 15 in either spacing.
  const std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  struct Case {
    std::string expected;
    pdf::Spacing spacing;
  };
  // Object 2's offset in spaced form is 136: 15 for the header, 8 for "1 0 obj\n", 106 for the
  // dictionary line and 7 for "endobj\n". Object 2 then takes 84 bytes, which puts xref at 220.
  const Case cases[] = {
      {header + join_lines({"1 0 obj",
                            "<< /Type /Pages /Kids [3 0 R 5 0 R] /MediaBox [0 -12 595.276 841.89] "
                            "/Info << /Registry (Adobe (1)) >> >>",
                            "endobj", "2 0 obj", "<< /Length1 3 /Length 3 /Filter /FlateDecode >>",
                            "stream", "abc", "endstream", "endobj", "xref", "0 3",
                            "0000000000 65535 f ", "0000000015 00000 n ", "0000000136 00000 n ",
                            "trailer", "<< /Size 3 /Root 1 0 R >>", "startxref", "220", "%%EOF"}),
       pdf::Spacing::kSpaced},
      {header + join_lines({"1 0 obj",
                            "<</Type/Pages/Kids[3 0 R 5 0 R]/MediaBox[0 -12 595.276 841.89]"
                            "/Info<</Registry(Adobe (1))>>>>",
                            "endobj", "2 0 obj", "<</Length1 3/Length 3/Filter/FlateDecode>>",
                            "stream", "abc", "endstream", "endobj", "xref", "0 3",
                            "0000000000 65535 f ", "0000000015 00000 n ", "0000000124 00000 n ",
                            "trailer", "<</Size 3/Root 1 0 R>>", "startxref", "203", "%%EOF"}),
       pdf::Spacing::kCompact},
  };
  for (const Case& c : cases) EXPECT_TRUE(BytesEqual(c.expected, two_objects(c.spacing)));
}

TEST(PdfWriter, NamesEscapeWhatCannotStandInThemAsHexadecimal) {
  struct Case {
    std::string expected;
    std::string name;
  };
  const Case cases[] = {
      {"/AAAAAA+NotoSans-Regular", "AAAAAA+NotoSans-Regular"},
      {"/A#20B", "A B"},
      {"/A#23B", "A#B"},
      {"/#28#29#2F#25", "()/%"},
      {"/#C3#A9", "\xC3\xA9"},
      {"/", ""},
  };
  for (const Case& c : cases) {
    pdf::Writer pdf(pdf::Spacing::kCompact, 1, 0);
    pdf.begin_object(1);
    pdf.name(c.name);
    pdf.end_object();
    const std::string file = as_text(pdf.finish(1));
    // No header is written here, so the object starts the file. Only the text before "xref" is
    // compared. Each byte of a UTF-8 name is escaped on its own, as is '#' itself.
    EXPECT_EQ("1 0 obj\n" + c.expected + "\nendobj\n", file.substr(0, file.find("xref"))) << c.name;
  }
}

// Objects of every size, from a few bytes to more than the writer gathers
// before it copies, each found where the table says it is.
TEST(PdfWriter, EveryOffsetInTheTableIsWhereItsObjectBegins) {
  constexpr std::size_t kObjects = 60;
  // Sixty objects is past kFewObjects. Keys of up to 699 bytes and streams of up to 1499 bytes
  // also outgrow the pending buffer.
  pdf::Writer pdf(pdf::Spacing::kCompact, kObjects, 0);
  pdf.header("1.7");
  for (std::size_t object = 1; object <= kObjects; ++object) {
    pdf.begin_object(object);
    pdf.open_dictionary();
    pdf.entry(std::string(object * 13 % 700, 'k'), pdf::Ref{object});
    pdf.stream(std::string(object * 37 % 1500, 's'));
    pdf.end_object();
  }
  const std::string file = as_text(pdf.finish(1));
  // 10 skips "startxref\n".
  const std::size_t xref = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  ASSERT_EQ("xref\n0 61\n", file.substr(xref, 10));
  for (std::size_t object = 1; object <= kObjects; ++object) {
    // The table starts with "xref\n0 61\n" (10 bytes). Every entry is 20 bytes, so object N's
    // entry is at xref + 10 + 20N, and its first 10 digits are the offset.
    const std::size_t offset = std::stoul(file.substr(xref + 10 + 20 * object, 10));
    const std::string begins = std::to_string(object) + " 0 obj\n";
    EXPECT_EQ(begins, file.substr(offset, begins.size())) << object;
  }
}

TEST(PdfNumbers, RealsRoundHalvesAwayFromZeroAndDropTrailingZeros) {
  struct Case {
    std::string expected;
    double value;
    int decimals;
  };
  // -0.004 rounds to nothing and is written as "0", with no sign. 1.125 and -7.5 show halves
  // moving away from zero.
  const Case cases[] = {
      {"0", 0, 2},
      {"0", -0.004, 2},
      {"12.5", 12.5, 2},
      {"3", 3.001, 2},
      {"0.05", 0.05, 2},
      {"-0.5", -0.5, 2},
      {"-12.35", -12.345, 2},
      {"1.13", 1.125, 2},
      {"595.276", 595.276, 3},
      {"841.89", 841.89, 3},
      {"7", 7.4, 0},
      {"-8", -7.5, 0},
  };
  for (const Case& c : cases) {
    std::string found;
    pdf::append_real(found, c.value, c.decimals);
    EXPECT_EQ(c.expected, found) << c.value << " to " << c.decimals;
  }
}

TEST(PdfNumbers, IntegersAndHexDigits) {
  std::string found;
  // The smallest long long, written as -9223372036854775807 - 1 because 9223372036854775808 does
  // not fit as a literal.
  pdf::append_integer(found, -9'223'372'036'854'775'807LL - 1);
  found += ' ';
  pdf::append_integer(found, 0);
  found += ' ';
  // Digits are upper case and padded with zeros to the width given.
  pdf::append_hex_digits(found, 0x41, 4);
  found += ' ';
  pdf::append_hex_digits(found, 0xFFFF, 4);
  found += ' ';
  pdf::append_hex_digits(found, 0xA, 2);
  EXPECT_EQ("-9223372036854775808 0 0041 FFFF 0A", found);
}

TEST(PdfStrings, LiteralTextEscapesOnlyWhatWouldEndOrOpenTheString) {
  struct Case {
    std::string expected;
    std::string text;
  };
  // In "((x)(" only the middle pair is partnered, so the first and last openers are escaped.
  const Case cases[] = {
      {"plain", "plain"},     {"(balanced)", "(balanced)"},
      {"\\)\\(", ")("},       {"a\\(b", "a(b"},
      {"a\\)b", "a)b"},       {"\\\\", "\\"},
      {"\\((x)\\(", "((x)("}, {"", ""},
  };
  for (const Case& c : cases) {
    std::string found;
    pdf::append_balanced_literal(found, c.text);
    EXPECT_EQ(c.expected, found) << c.text;
  }
}

TEST(PdfStrings, BinaryBytesEscapeEveryDelimiterAndCarriageReturn) {
  struct Case {
    std::string expected;
    unsigned char byte;
  };
  const Case cases[] = {
      {"\\(", '('}, {"\\)", ')'}, {"\\\\", '\\'}, {"\\r", '\r'},
      {"\n", '\n'}, {"A", 'A'},   {"\xFF", 0xFF}, {std::string(1, '\0'), 0},
  };
  for (const Case& c : cases) {
    char at[2];
    // `at` holds at most two bytes; `used` is how many were written. Line feed, NUL and high bytes
    // pass through unchanged, while a carriage return is escaped.
    const std::size_t used = pdf::put_literal_byte(at, c.byte);
    EXPECT_EQ(c.expected, std::string(at, used)) << static_cast<int>(c.byte);
  }
}

}  // namespace
