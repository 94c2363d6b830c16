#include "tax_invoice/to_unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::join_lines;

namespace tax_invoice {

namespace {

const std::string kHead = join_lines({
    "/CIDInit/ProcSet findresource begin",
    "12 dict begin",
    "begincmap",
    "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def",
    "/CMapName/Adobe-Identity-UCS def",
    "/CMapType 2 def",
    "1 begincodespacerange",
    "<0000><FFFF>",
    "endcodespacerange",
});
const std::string kTail = join_lines({
    "endcmap",
    "CMapName currentdict/CMap defineresource pop",
    "end",
    "end",
});

TEST(ToUnicodeMap, MapsEachGlyphThatStandsForTextInGlyphOrder) {
  struct Case {
    std::string expected_entries;
    FaceUse use;
  };
  const Case cases[] = {
      {"", {}},
      // A glyph that stands for no text (the second of a conjunct's glyphs)
      // is left out; the others go by glyph id, whatever order they were
      // drawn in.
      {join_lines({"2 beginbfchar", "<0003><0041>", "<01A4><0915094D0937>", "endbfchar"}),
       {.glyphs = {0x1A4, 0x10, 0x3}, .text = {"\u0915\u094D\u0937", "", "A"}}},
      {join_lines({"1 beginbfchar", "<FFFF><20B9>", "endbfchar"}),
       {.glyphs = {0xFFFF}, .text = {"\u20B9"}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(BytesEqual(kHead + c.expected_entries + kTail, to_unicode_map(c.use)));
  }
}

TEST(ToUnicodeMap, TakesAHundredEntriesABlock) {
  FaceUse use;
  for (std::uint32_t gid = 0; gid < 101; ++gid) {
    use.glyphs.push_back(gid);
    use.text.emplace_back("a");
  }
  const std::string map = to_unicode_map(use);
  EXPECT_NE(std::string::npos, map.find("endcodespacerange\n100 beginbfchar\n<0000><0061>\n"));
  EXPECT_NE(std::string::npos, map.find("<0063><0061>\nendbfchar\n1 beginbfchar\n<0064><0061>\n"
                                        "endbfchar\nendcmap\n"));
}

}  // namespace

}  // namespace tax_invoice
