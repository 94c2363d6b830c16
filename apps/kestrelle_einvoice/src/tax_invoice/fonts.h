#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tax_invoice/font_sources.h"

// HarfBuzz's own types, declared where its header declares them.
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace tax_invoice {

// The TrueType fonts an invoice is set in, read once and shared by every
// document rendered after: parsing a font and preparing it for subsetting
// costs far more than rendering a page, so a batch pays it once.

// One glyph as shaped, in font units.
struct ShapedGlyph {
  std::uint32_t gid = 0;
  std::uint32_t cluster = 0;  // byte offset of its characters in the run's text
  std::int32_t x_advance = 0;
  std::int32_t x_offset = 0;
  std::int32_t y_offset = 0;
};

// A stretch of text set in one font.
struct GlyphRun {
  std::size_t face = 0;
  std::string text;
  std::vector<ShapedGlyph> glyphs;
  std::int64_t advance = 0;  // font units
  // Set from the right: the glyphs stand left to right as drawn, the last
  // of the text first.
  bool right_to_left = false;
};

// A character no face has, with the script it belongs to (for a mark that
// goes with any script, the script of the text it sits in; for a symbol
// or emoji, the common script).
struct UncoveredCharacter {
  char32_t character = 0;
  std::uint32_t script = 0;  // HarfBuzz's script tag
};

struct ShapedText {
  // Left to right as drawn: runs of right-to-left text come in the order
  // they are read from the right.
  std::vector<GlyphRun> runs;
  // Characters no font has, in the order met (each once per text).
  std::vector<UncoveredCharacter> uncovered;
  // Whether the text's first letter is of a script written from the right,
  // and so the text reads from its right end.
  bool right_to_left = false;
};

// A font file cut down to the glyphs a document uses. Glyph ids are kept as
// they are in the full font, so the page content can name glyphs before the
// cut is made.
struct FontSubset {
  std::string tag;                 // six capital letters, distinct per glyph set
  std::vector<std::uint8_t> data;  // the font file, deflated when `deflated`
  std::size_t length = 0;          // its size before deflating
  bool deflated = false;
};

struct FontFace {
  std::string path;
  std::string postscript_name;
  unsigned units_per_em = 1000;
  int ascent = 0, descent = 0, cap_height = 0;
  int bbox[4] = {0, 0, 0, 0};
  unsigned glyph_count = 0;
  // Outlines in a CFF table rather than TrueType's glyf: embedded whole as
  // OpenType, under a CIDFontType0.
  bool cff = false;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  // Prepared for repeated subsetting once a second glyph set is cut from
  // this face: the preparation costs several cuts, which one document run
  // on its own never repays.
  mutable hb_face_t* subset_source = nullptr;
  mutable unsigned subsets_cut = 0;
  hb_font_t* font = nullptr;
  // Characters of amounts and numbers (digits, the rupee sign, separators)
  // that this face was found at load to set as their own glyphs at their own
  // widths whatever their neighbours, so that a figure needs no shaping.
  std::vector<std::uint32_t> plain_glyphs;   // by code point below 0x20BA, 0 if not plain
  std::vector<std::int32_t> plain_advances;  // their advances, font units
  bool plain_in_latin = false;               // plain in Latin text too
  // Everyday characters that this face was found at load to shape the same
  // with or without a space beside them, so that text made only of them can
  // be shaped a word at a time: 1 for a Latin letter, 2 for a character of
  // no script, by code point below 0x20BA; empty if the space takes part in
  // the face's kerning or substitutions.
  std::vector<std::uint8_t> word_characters;
  std::uint32_t space_glyph = 0;
  std::int32_t space_advance = 0;
  // Glyphs every subset of this face carries, so that documents written in
  // the everyday characters share one subset (and one cache entry).
  std::vector<std::uint32_t> base_glyphs;
  std::vector<std::uint16_t> widths;  // advance of each glyph, thousandths of an em

  mutable std::mutex subsets_mutex;
  mutable std::unordered_map<std::string, std::shared_ptr<const FontSubset>> subsets;

  FontFace() = default;
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();
};

struct Fonts {
  // In the order text falls back through them.
  std::vector<FaceSource> sources;

  // The face at `index` of the sources, read and parsed the first time text
  // needs it (the first face when the fonts are loaded); null where it is
  // not installed or cannot be read.
  const FontFace* face(std::size_t index) const;
  std::size_t face_count() const { return sources.size(); }

  // Per source, the face once read: most documents need two or three of the
  // faces, and parsing one costs more than rendering a page.
  struct Slot {
    std::once_flag read;
    std::unique_ptr<FontFace> face;
  };
  std::unique_ptr<Slot[]> slots;

  // Texts met again (labels, the supplier's details, item descriptions) are
  // shaped once per batch.
  mutable std::mutex shaped_mutex;
  mutable std::unordered_map<std::string, ShapedText> shaped;

  // Words of everyday text in the first face, shaped once per batch: names,
  // addresses, descriptions and amounts in words are made of few distinct
  // words, though nearly every whole text is new. One map per script the
  // text around a word is shaped in.
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const {
      return std::hash<std::string_view>{}(word);
    }
  };
  using WordMap =
      std::unordered_map<std::string, std::vector<ShapedGlyph>, WordHash, std::equal_to<>>;
  mutable std::mutex words_mutex;
  mutable WordMap latin_words, common_words;

  // Whether texts and words met for the first time join the caches above.
  // A fuzzer turns it off once the caches hold what every invoice prints,
  // so that an input leaves the heap as it found it and a real leak stands
  // out; set before the fonts are shared.
  bool keep_new_texts = true;
};

// Reads the first of `sources`, which sets the labels and figures of every
// invoice, and fails (with `error` set) when it cannot be read; the others
// are read when a text first needs one.
std::unique_ptr<Fonts> load_fonts(std::vector<FaceSource> sources, std::string& error);

// Sets `text` in runs by script, each in the first face for its script that
// has its characters (then in the faces for any script, in order); a mark,
// a joiner, a space or a figure stays with the script of the text around
// it. Runs of a script written from the right are set from the right, with
// figures in them from the left, and the runs placed as the text is read.
//
// The shaping is kept for the batch unless `cache` says to skip it, as for
// text tried once to measure it; a text or word kept before is found
// either way.
enum class ShapingCache { kKeep, kSkip };
ShapedText shape_text(const Fonts& fonts, std::string_view text,
                      ShapingCache cache = ShapingCache::kKeep);
// The same into `out`, whose runs and glyphs keep their room: a page draws
// a hundred texts, each shaped, drawn and dropped.
void shape_text_into(const Fonts& fonts, std::string_view text, ShapedText& out,
                     ShapingCache cache = ShapingCache::kKeep);

// The English name of a HarfBuzz script tag ("Tamil"), or its ISO 15924 tag
// for a script no face is meant for.
std::string script_name(std::uint32_t script);

// The end of the character at `position` in `text` with what must stay
// with it on a line: its marks, joiners, and a consonant after a virama.
std::size_t cluster_end(std::string_view text, std::size_t position);

// Width of shaped text at `size` points.
double text_width(const Fonts& fonts, const ShapedText& text, double size);

// The subset of `face` holding `glyphs` (sorted, unique) and its base
// glyphs, cut once per distinct glyph set and then reused. Null if the
// subsetter fails.
std::shared_ptr<const FontSubset> subset_font(const FontFace& face,
                                              const std::vector<std::uint32_t>& glyphs);

}  // namespace tax_invoice
