#include "tax_invoice/fonts.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tax_invoice/utf8.h"

namespace tax_invoice {

namespace {

// The text as one run, the way every text was shaped before words were
// kept: shaping a word at a time must give exactly these glyphs.
std::vector<ShapedGlyph> shape_whole(const FontFace& face, std::string_view text) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face.font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs;
  for (unsigned i = 0; i < count; ++i) {
    glyphs.push_back({.gid = info[i].codepoint,
                      .cluster = info[i].cluster,
                      .x_advance = position[i].x_advance,
                      .x_offset = position[i].x_offset,
                      .y_offset = position[i].y_offset});
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::string describe(const std::vector<ShapedGlyph>& glyphs) {
  std::string out;
  for (const ShapedGlyph& g : glyphs) {
    out += std::to_string(g.gid) + "@" + std::to_string(g.cluster) + "+" +
           std::to_string(g.x_advance) + "(" + std::to_string(g.x_offset) + "," +
           std::to_string(g.y_offset) + ") ";
  }
  return out;
}

// Every run as HarfBuzz sets its text whole, and the advance their sum.
void expect_runs_shaped_whole(const Fonts& fonts, const ShapedText& shaped, std::string_view text) {
  for (const GlyphRun& run : shaped.runs) {
    const std::vector<ShapedGlyph> expected = shape_whole(*fonts.faces[run.face], run.text);
    EXPECT_EQ(describe(expected), describe(run.glyphs)) << text;
    std::int64_t advance = 0;
    for (const ShapedGlyph& g : expected) advance += g.x_advance;
    EXPECT_EQ(advance, run.advance) << text;
  }
}

std::unique_ptr<Fonts> default_fonts() {
  std::string error;
  std::unique_ptr<Fonts> fonts = load_fonts(default_font_paths(), error);
  EXPECT_NE(nullptr, fonts) << error;
  return fonts;
}

TEST(TaxInvoiceFontsTest, WordsShapedApartMatchTheWholeText) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const FontFace& face = *fonts->faces[0];
  // The face the invoices are set in keeps its spaces out of its kerning, so
  // all of these take the word at a time path.
  ASSERT_FALSE(face.word_characters.empty());
  const std::string_view cases[] = {
      "Seller Enterprises Private Limited",
      "AV Tyre & Wheel Co. LTA",
      "  double  spaces and a trailing one ",
      "Plot 7, Sector 4, P.O. Box 12, T'Nagar",
      "GSTIN: 29AAVCT1234F1Z5",
      "Rupees Twelve Lakh Thirty-Four Thousand Five Hundred Sixty-Seven and Eighty-Nine Paise only",
      "\u201CQuoted\u201D \u2014 dash \u2013 \u2018single\u2019 \u2026 \u2022",
      "\u20B9 1,18,000.00 (18 %) 1,000 / 2:30",
      "office waffle flyer ff fi fl",
      "Yy Vv Ww. AT&T f/ j} {[(x)]} ~`^_|\\@#$",
      "Page 1 of 2",
      "- 7 .",
  };
  for (std::string_view text : cases) {
    for (std::size_t position = 0; position < text.size();) {
      const char32_t c = decode_utf8(text, position);
      ASSERT_LT(c, face.word_characters.size()) << text;
      EXPECT_NE(0, face.word_characters[c]) << text << ": U+" << std::hex << unsigned{c};
    }
    // Once with every word new and once with every word kept.
    for (int pass = 0; pass < 2; ++pass) {
      const ShapedText shaped = shape_text(*fonts, text);
      ASSERT_EQ(1u, shaped.runs.size()) << text;
      EXPECT_EQ(0u, shaped.runs[0].face) << text;
      EXPECT_EQ(text, shaped.runs[0].text);
      expect_runs_shaped_whole(*fonts, shaped, text);
    }
  }
}

// Text with a character outside the checked ones is still shaped a run at
// a time, a Devanagari name in its own face.
TEST(TaxInvoiceFontsTest, OtherTextIsShapedInWholeRuns) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const struct {
    std::size_t runs;
    std::string_view text;
  } cases[] = {
      {1, "Caf\u00E9 Society"},
      {2, "\u0936\u094D\u0930\u0940 \u0915\u0943\u0937\u094D\u0923 Traders"},
      {1, "\u0930\u093E\u092E \u0915\u093F\u0930\u093E\u0928\u093E"},
  };
  for (const auto& c : cases) {
    const ShapedText shaped = shape_text(*fonts, c.text);
    EXPECT_EQ(c.runs, shaped.runs.size()) << c.text;
    expect_runs_shaped_whole(*fonts, shaped, c.text);
  }
}

}  // namespace

}  // namespace tax_invoice
