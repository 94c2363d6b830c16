#include "tax_invoice/fonts.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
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
    const std::vector<ShapedGlyph> expected = shape_whole(*fonts.face(run.face), run.text);
    EXPECT_EQ(describe(expected), describe(run.glyphs)) << text;
    std::int64_t advance = 0;
    for (const ShapedGlyph& g : expected) advance += g.x_advance;
    EXPECT_EQ(advance, run.advance) << text;
  }
}

std::unique_ptr<Fonts> default_fonts() {
  std::string error;
  std::unique_ptr<Fonts> fonts = load_fonts(invoice_faces(), error);
  EXPECT_NE(nullptr, fonts) << error;
  return fonts;
}

TEST(TaxInvoiceFontsTest, WordsShapedApartMatchTheWholeText) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const FontFace& face = *fonts->face(0);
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
TEST(TaxInvoiceFontsTest, TextsMetWhileNewTextsAreNotKeptAreShapedTheSameAndLeaveTheCaches) {
  std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const std::vector<std::string> kept = {"Kept words", "\u0930\u093E\u091C\u0947\u0936"};
  for (const std::string& text : kept) shape_text(*fonts, text);
  const std::size_t texts = fonts->shaped.size();
  const std::size_t words = fonts->latin_words.size() + fonts->common_words.size();
  fonts->keep_new_texts = false;
  // New texts in the word path and in the whole path, each with what is
  // kept, and texts kept before, which are still found.
  for (const std::string_view text :
       {std::string_view("Unseen words here"), std::string_view("Kept words"),
        std::string_view("\u0915\u094D\u0937\u0924\u094D\u0930 mixed (\u20B9)"),
        std::string_view("\u0930\u093E\u091C\u0947\u0936")}) {
    const ShapedText shaped = shape_text(*fonts, text);
    expect_runs_shaped_whole(*fonts, shaped, text);
  }
  EXPECT_EQ(texts, fonts->shaped.size());
  EXPECT_EQ(words, fonts->latin_words.size() + fonts->common_words.size());
}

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

// The family of each run's face and its text, left to right as drawn.
std::vector<std::string> runs_of(const Fonts& fonts, const ShapedText& shaped) {
  std::vector<std::string> runs;
  for (const GlyphRun& run : shaped.runs) {
    runs.push_back(fonts.sources[run.face].family + (run.right_to_left ? " <" : " >") + "|" +
                   run.text);
  }
  return runs;
}

TEST(TaxInvoiceFontsTest, TextIsSetInRunsByScriptEachInItsOwnFace) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const struct {
    std::string_view text;
    std::vector<std::string> runs;
  } cases[] = {
      // Spaces and figures stay with the script before them.
      {"Ravi \u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD 42 Traders",
       {"Noto Sans >|Ravi ", "Noto Sans Tamil >|\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD 42 ",
        "Noto Sans >|Traders"}},
      // Before any letter, they take the script after them.
      {"(1) \u09B6\u09CD\u09B0\u09C0", {"Noto Sans Bengali >|(1) \u09B6\u09CD\u09B0\u09C0"}},
      {"\u0A95\u0AC3\u0AB7\u0ACD\u0AA3 \u0A17\u0A41\u0A30\u0A42",
       {"Noto Sans Gujarati >|\u0A95\u0AC3\u0AB7\u0ACD\u0AA3 ",
        "Noto Sans Gurmukhi >|\u0A17\u0A41\u0A30\u0A42"}},
      {"\u0C36\u0C4D\u0C30\u0C40-\u0CB6\u0CCD\u0CB0\u0CC0-\u0D36\u0D4D\u0D30\u0D40-"
       "\u0B36\u0B4D\u0B30\u0B40",
       {"Noto Sans Telugu >|\u0C36\u0C4D\u0C30\u0C40-",
        "Noto Sans Kannada >|\u0CB6\u0CCD\u0CB0\u0CC0-",
        "Noto Sans Malayalam >|\u0D36\u0D4D\u0D30\u0D40-",
        "Noto Sans Oriya >|\u0B36\u0B4D\u0B30\u0B40"}},
      // Text read from the right: its runs stand from the right, a figure
      // in it reads from the left, and the space between them goes with
      // the letters.
      {"\u0645\u062D\u0645\u062F 12",
       {"Noto Naskh Arabic >|12", "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F "}},
      {"\u062F\u06A9\u0627\u0646 \u0646\u0645\u0628\u0631 \u06F1\u06F2",
       {"Noto Naskh Arabic >|\u06F1\u06F2",
        "Noto Naskh Arabic <|\u062F\u06A9\u0627\u0646 \u0646\u0645\u0628\u0631 "}},
      // An amount reads from the left whole, its rupee sign and separators
      // with its figures; a percentage, a fraction and a time too.
      {"\u0645\u062D\u0645\u062F\u060C \u0627\u0633\u0644\u0645 \u20B91,18,000.50",
       {"Noto Sans >|\u20B91,18,000.50",
        "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F\u060C \u0627\u0633\u0644\u0645 "}},
      {"\u062F\u06A9\u0627\u0646 12/3\u060C 45% \u0686\u06BE\u0648\u0679",
       {"Noto Naskh Arabic <|\u0686\u06BE\u0648\u0679", "Noto Sans <| ", "Noto Naskh Arabic >|45",
        "Noto Sans >|%", "Noto Naskh Arabic <|\u060C ", "Noto Naskh Arabic >|12", "Noto Sans >|/3",
        "Noto Naskh Arabic <|\u062F\u06A9\u0627\u0646 "}},
      {"\u0645\u062D\u0645\u062F 10:30 - 11",
       {"Noto Sans >|11", "Noto Sans <|- ", "Noto Naskh Arabic <| ", "Noto Naskh Arabic >|10:30",
        "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F "}},
      // Figures after a name read from the right, in text read from the
      // left, stand to its left; the hyphen before a Latin letter reads
      // with the text.
      {"Shop \u0645\u062D\u0645\u062F 12-B",
       {"Noto Sans >|Shop ", "Noto Naskh Arabic >|12",
        "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F ", "Noto Sans >|-", "Noto Sans >|B"}},
      // Inside text read from the left, a name read from the right keeps
      // its place, and the spaces and comma around it read from the left.
      {"To \u0645\u062D\u0645\u062F \u0627\u0633\u0644\u0645, Pune",
       {"Noto Sans >|To ", "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F \u0627\u0633\u0644\u0645",
        "Noto Naskh Arabic >|, ", "Noto Sans >|Pune"}},
      // Latin inside text read from the right reads from the left, in the
      // runs' order from the right.
      {"\u0645\u062D\u0645\u062F Traders \u0627\u0633\u0644\u0645",
       {"Noto Naskh Arabic <|\u0627\u0633\u0644\u0645", "Noto Sans <| ", "Noto Sans >|Traders",
        "Noto Naskh Arabic <|\u0645\u062D\u0645\u062F "}},
  };
  for (const auto& c : cases) {
    const ShapedText shaped = shape_text(*fonts, c.text);
    EXPECT_EQ(c.runs, runs_of(*fonts, shaped)) << c.text;
    EXPECT_TRUE(shaped.uncovered.empty()) << c.text;
  }
}

TEST(TaxInvoiceFontsTest, TextReadFromTheRightIsMarkedSoAndSetFromItsEnd) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  EXPECT_TRUE(shape_text(*fonts, "\u0645\u062D\u0645\u062F Traders").right_to_left);
  EXPECT_FALSE(shape_text(*fonts, "Traders \u0645\u062D\u0645\u062F").right_to_left);
  EXPECT_FALSE(shape_text(*fonts, "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD").right_to_left);
  // The glyphs of a run set from the right stand from its last character.
  const ShapedText shaped = shape_text(*fonts, "\u0627\u0628\u062A");
  ASSERT_EQ(1u, shaped.runs.size());
  const std::vector<ShapedGlyph>& glyphs = shaped.runs[0].glyphs;
  ASSERT_FALSE(glyphs.empty());
  EXPECT_GT(glyphs.front().cluster, glyphs.back().cluster);
}

TEST(TaxInvoiceFontsTest, AFaceIsReadOnlyWhenATextFirstNeedsIt) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const auto read = [&] {
    std::vector<std::string> families;
    for (std::size_t i = 0; i < fonts->face_count(); ++i) {
      if (fonts->slots[i].face != nullptr) families.push_back(fonts->sources[i].family);
    }
    return families;
  };
  EXPECT_EQ(read(), (std::vector<std::string>{"Noto Sans"}));
  shape_text(*fonts, "Apex Global Logistics Ltd, \u20B91,18,000.00");
  EXPECT_EQ(read(), (std::vector<std::string>{"Noto Sans"}));
  shape_text(*fonts, "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD Stores");
  EXPECT_EQ(read(), (std::vector<std::string>{"Noto Sans", "Noto Sans Tamil"}));
}

bool fontconfig_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libfontconfig") != std::string::npos) return true;
  }
  return false;
}

// fontconfig takes longer to set up than a page takes to render: text in
// the everyday faces never opens it, text in another script does.
TEST(TaxInvoiceFontsTest, FontconfigIsOpenedOnlyForAFaceBeyondTheEverydayOnes) {
  if (fontconfig_mapped()) GTEST_SKIP() << "an earlier test in this process opened fontconfig";
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  shape_text(*fonts, "Apex Global Logistics Ltd \u20B91,18,000.00");
  shape_text(*fonts, "\u0930\u093E\u092E \u0915\u093F\u0930\u093E\u0928\u093E Caf\u00E9");
  EXPECT_FALSE(fontconfig_mapped());
  shape_text(*fonts, "\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD");
  EXPECT_TRUE(fontconfig_mapped());
}

// Threads that first need the same faces at once each get the one face,
// read once: a tool server renders several calls' invoices together.
TEST(TaxInvoiceFontsTest, ThreadsFirstNeedingAFaceTogetherShareIt) {
  const std::unique_ptr<Fonts> fonts = default_fonts();
  ASSERT_NE(nullptr, fonts);
  const std::vector<std::string> texts = {"\u0BAE\u0BC1\u0BB0\u0BC1\u0B95\u0BA9\u0BCD",
                                          "\u09B6\u09CD\u09B0\u09C0", "\u0645\u062D\u0645\u062F 12",
                                          "\u0C36\u0C4D\u0C30\u0C40 \u0BAE\u0BC1"};
  std::vector<std::vector<std::string>> runs(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < runs.size(); ++t) {
    threads.emplace_back([&, t] {
      for (const std::string& text : texts) {
        runs[t].push_back(runs_of(*fonts, shape_text(*fonts, text)).back());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 1; t < runs.size(); ++t) EXPECT_EQ(runs[0], runs[t]);
  std::vector<const FontFace*> faces;
  for (std::size_t i = 0; i < fonts->face_count(); ++i) faces.push_back(fonts->face(i));
  for (std::size_t i = 0; i < fonts->face_count(); ++i) EXPECT_EQ(faces[i], fonts->face(i));
}

TEST(TaxInvoiceFontsTest, CharactersNoFaceHasAreLeftOutWithTheirScript) {
  // Only the Latin face: the Tamil letters are left out as Tamil, the
  // space after them is the Tamil text's, and the emoji belongs to no
  // script.
  std::string error;
  const std::unique_ptr<Fonts> fonts =
      load_fonts(faces_at({"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}), error);
  ASSERT_NE(nullptr, fonts) << error;
  const ShapedText shaped = shape_text(*fonts, "Murugan \u0BA4\u0BAE\u0BBF Stores \U0001F600");
  std::vector<std::string> uncovered;
  for (const UncoveredCharacter& u : shaped.uncovered) {
    uncovered.push_back(std::to_string(static_cast<unsigned>(u.character)) + " " +
                        script_name(u.script));
  }
  EXPECT_EQ(uncovered,
            (std::vector<std::string>{"2980 Tamil", "2990 Tamil", "3007 Tamil", "128512 symbol"}));
  EXPECT_EQ(runs_of(*fonts, shaped),
            (std::vector<std::string>{" >|Murugan ", " >| ", " >|Stores "}));
}

TEST(TaxInvoiceFontsTest, ACharacterKeepsItsMarksJoinersAndConjunctsOnItsLine) {
  const struct {
    std::string_view text;
    std::vector<std::string_view> clusters;
  } cases[] = {
      {"abc", {"a", "b", "c"}},
      {"e\u0301x", {"e\u0301", "x"}},
      // A consonant after a virama, and anything after a joiner, joins it.
      {"\u0915\u094D\u0937\u093F", {"\u0915\u094D\u0937\u093F"}},
      {"\u0BB8\u0BCD\u0B9F\u0BCB\u0BB0", {"\u0BB8\u0BCD\u0B9F\u0BCB", "\u0BB0"}},
      {"\u0D23\u0D4D\u200D\u0D15", {"\u0D23\u0D4D\u200D\u0D15"}},
      {"\u0645\u064E\u062D", {"\u0645\u064E", "\u062D"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> clusters;
    for (std::size_t at = 0; at < c.text.size();) {
      const std::size_t end = cluster_end(c.text, at);
      clusters.push_back(c.text.substr(at, end - at));
      at = end;
    }
    EXPECT_EQ(c.clusters, clusters) << c.text;
  }
}

}  // namespace

}  // namespace tax_invoice
