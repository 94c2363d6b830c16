#include "tax_invoice/fonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tax_invoice/font_sources.h"
#include "tax_invoice/utf8.h"

namespace tax_invoice {

using base::append_utf8;

namespace {

// A batch of documents written in many scripts would otherwise keep every
// glyph set it ever met; past this many the cache starts again.
constexpr std::size_t kSubsetCacheLimit = 256;
// Enough for the labels and the recurring texts of a batch; amounts, which
// differ from document to document, take the plain path and are not kept.
constexpr std::size_t kShapedCacheLimit = 8192;
constexpr std::size_t kShapedCacheLongest = 200;
// Words of the batch's names, addresses and descriptions; identifiers such
// as GSTINs are words too, which is why the cache starts again when full.
constexpr std::size_t kWordCacheLimit = 16384;
constexpr std::size_t kWordCacheLongest = 64;
constexpr std::ptrdiff_t kIdentifierDigits = 3;

// The characters figures are printed with.
constexpr std::u32string_view kPlainCharacters = U"0123456789,.-%/: \u20B9";

// Characters nearly every invoice prints: the labels, digits, the rupee
// sign, Latin names and addresses.
bool is_everyday_character(char32_t c) {
  return (c >= 0x20 && c <= 0x7E) || c == 0x20B9 || c == 0x2013 || c == 0x2014 ||
         (c >= 0x2018 && c <= 0x201D) || c == 0x2022 || c == 0x2026;
}

std::uint16_t read_u16(const char* p) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(p[0]) << 8) |
                                    static_cast<unsigned char>(p[1]));
}

void read_font_box(FontFace& face) {
  hb_blob_t* head = hb_face_reference_table(face.face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned length = 0;
  const char* data = hb_blob_get_data(head, &length);
  if (length >= 44) {
    for (int i = 0; i < 4; ++i) {
      const auto units = static_cast<std::int16_t>(read_u16(data + 36 + 2 * i));
      face.bbox[i] = units * 1000 / static_cast<int>(face.units_per_em);
    }
  }
  hb_blob_destroy(head);
}

// A PDF name allows only some characters; a PostScript name normally keeps
// to them already.
std::string postscript_name(hb_face_t* face) {
  char name[128];
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  std::string out;
  for (unsigned i = 0; i < size && name[i] != '\0'; ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      out += c;
    }
  }
  return out.empty() ? std::string("Font") : out;
}

int metric(hb_font_t* font, hb_ot_metrics_tag_t tag, unsigned upem) {
  hb_position_t position = 0;
  hb_ot_metrics_get_position_with_fallback(font, tag, &position);
  return static_cast<int>(position * 1000 / static_cast<int>(upem));
}

bool covers(const FontFace& face, char32_t c) {
  hb_codepoint_t gid = 0;
  return hb_font_get_nominal_glyph(face.font, c, &gid) != 0;
}

bool is_mark(hb_unicode_funcs_t* unicode, char32_t c) {
  switch (hb_unicode_general_category(unicode, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

bool is_common(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// One shaping buffer per thread, emptied between texts: creating a buffer
// costs about as much as shaping a short word.
hb_buffer_t* shaping_buffer() {
  struct Buffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ~Buffer() { hb_buffer_destroy(buffer); }
  };
  thread_local Buffer buffer;
  hb_buffer_reset(buffer.buffer);
  return buffer.buffer;
}

// Shapes `text` in `face` and appends its glyphs, their clusters moved on by
// `offset`; returns their advance. `script` is the one of the text `text`
// is part of, or HB_SCRIPT_INVALID to take it from `text` itself; text read
// from the right comes out in the order drawn, its first glyph rightmost.
std::int64_t append_shaped(const FontFace& face, std::string_view text, hb_script_t script,
                           std::uint32_t offset, std::vector<ShapedGlyph>& glyphs,
                           hb_direction_t direction = HB_DIRECTION_INVALID) {
  hb_buffer_t* buffer = shaping_buffer();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  if (script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer, script);
  if (direction != HB_DIRECTION_INVALID) hb_buffer_set_direction(buffer, direction);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(face.font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  std::int64_t advance = 0;
  glyphs.reserve(glyphs.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    glyphs.push_back({.gid = info[i].codepoint,
                      .cluster = info[i].cluster + offset,
                      .x_advance = position[i].x_advance,
                      .x_offset = position[i].x_offset,
                      .y_offset = position[i].y_offset});
    advance += position[i].x_advance;
  }
  return advance;
}

std::string subset_tag(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  std::string tag(6, 'A');
  for (char& c : tag) {
    c = static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

// Every pair of plain characters is shaped once: when each comes out as its
// own glyph at its own advance, unmoved, no kerning, ligature or contextual
// form touches figures in this face, and they can be set straight from the
// character map. Figures alone are shaped in no script; a figure in Latin
// text (a pin code in an address, a quantity before its unit) is shaped as
// Latin, which is checked apart.
void find_plain_glyphs(FontFace& face) {
  std::vector<std::uint32_t> glyphs(0x20BA, 0);
  std::vector<std::int32_t> advances(0x20BA, 0);
  for (char32_t c : kPlainCharacters) {
    hb_codepoint_t gid = 0;
    if (!hb_font_get_nominal_glyph(face.font, c, &gid)) return;
    glyphs[c] = gid;
    advances[c] = hb_font_get_glyph_h_advance(face.font, gid);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  bool plain[2] = {true, true};
  for (int latin = 0; latin < 2; ++latin) {
    for (char32_t first : kPlainCharacters) {
      for (char32_t second : kPlainCharacters) {
        hb_buffer_reset(buffer);
        const std::uint32_t pair[] = {first, second};
        hb_buffer_add_utf32(buffer, pair, 2, 0, 2);
        if (latin != 0) hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        bool& same = plain[latin];
        same = same && count == 2;
        for (unsigned i = 0; same && i < 2; ++i) {
          same = info[i].codepoint == glyphs[pair[i]] &&
                 position[i].x_advance == advances[pair[i]] && position[i].x_offset == 0 &&
                 position[i].y_offset == 0;
        }
      }
    }
  }
  hb_buffer_destroy(buffer);
  if (plain[0]) {
    face.plain_glyphs = std::move(glyphs);
    face.plain_advances = std::move(advances);
    face.plain_in_latin = plain[1];
  }
}

// Appends the glyphs of `text` at `offset` straight from the character map
// if every character of it is plain; false, with nothing appended, if not.
bool append_plain(const FontFace& face, std::string_view text, std::uint32_t offset,
                  GlyphRun& run) {
  const std::size_t first = run.glyphs.size();
  std::int64_t advance = 0;
  for (std::size_t position = 0; position < text.size();) {
    const auto cluster = static_cast<std::uint32_t>(position) + offset;
    const auto byte = static_cast<unsigned char>(text[position]);
    const char32_t c = byte < 0x80 ? (++position, byte) : decode_utf8(text, position);
    const std::uint32_t gid = c < face.plain_glyphs.size() ? face.plain_glyphs[c] : 0;
    if (gid == 0) {
      run.glyphs.resize(first);
      return false;
    }
    run.glyphs.push_back({.gid = gid, .cluster = cluster, .x_advance = face.plain_advances[c]});
    advance += face.plain_advances[c];
  }
  run.advance += advance;
  return true;
}

// Each everyday character is shaped alone, after a space and before one,
// in each script a text holding it can be shaped in: when the space always
// comes out as its own glyph at its own advance, unmoved, and the character
// as it does alone, no kerning, ligature or contextual form joins a space to
// its neighbours in this face, and text of these characters can be shaped
// a word at a time.
void find_word_characters(FontFace& face) {
  hb_codepoint_t space = 0;
  if (!hb_font_get_nominal_glyph(face.font, ' ', &space)) return;
  const std::int32_t space_advance = hb_font_get_glyph_h_advance(face.font, space);
  const auto same = [](const std::vector<ShapedGlyph>& a, std::size_t from,
                       const std::vector<ShapedGlyph>& b, std::uint32_t offset) {
    if (a.size() < from + b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i) {
      const ShapedGlyph& x = a[from + i];
      const ShapedGlyph& y = b[i];
      if (x.gid != y.gid || x.cluster != y.cluster + offset || x.x_advance != y.x_advance ||
          x.x_offset != y.x_offset || x.y_offset != y.y_offset) {
        return false;
      }
    }
    return true;
  };
  const auto is_space = [&](const ShapedGlyph& g, std::uint32_t cluster) {
    return g.gid == space && g.cluster == cluster && g.x_advance == space_advance &&
           g.x_offset == 0 && g.y_offset == 0;
  };
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<std::uint8_t> characters(0x20BA, 0);
  std::vector<ShapedGlyph> alone, after, before;
  for (char32_t c = 0x20; c < characters.size(); ++c) {
    if (!is_everyday_character(c) || !covers(face, c)) continue;
    const hb_script_t own = hb_unicode_script(unicode, c);
    if (own != HB_SCRIPT_LATIN && own != HB_SCRIPT_COMMON) continue;
    std::string text;
    append_utf8(text, c);
    const auto length = static_cast<std::uint32_t>(text.size());
    bool plain = true;
    // A Latin letter makes the whole text Latin; a character of no script
    // may stand in Latin text or in text of no script at all.
    for (hb_script_t script : {HB_SCRIPT_LATIN, HB_SCRIPT_INVALID}) {
      if (own == HB_SCRIPT_LATIN && script != HB_SCRIPT_LATIN) continue;
      alone.clear();
      after.clear();
      before.clear();
      append_shaped(face, text, script, 0, alone);
      append_shaped(face, " " + text, script, 0, after);
      append_shaped(face, text + " ", script, 0, before);
      plain = plain && after.size() == alone.size() + 1 && is_space(after[0], 0) &&
              same(after, 1, alone, 1) && before.size() == alone.size() + 1 &&
              same(before, 0, alone, 0) && is_space(before.back(), length);
    }
    if (plain) characters[c] = own == HB_SCRIPT_LATIN ? 1 : 2;
  }
  if (characters[' '] == 0) return;
  face.word_characters = std::move(characters);
  face.space_glyph = space;
  face.space_advance = space_advance;
}

// Everyday text in the first face, shaped a word at a time and the words
// kept for the batch. False where a character is not one the face was
// found to shape the same beside a space.
bool set_words(const Fonts& fonts, std::string_view text, ShapingCache cache, GlyphRun& run) {
  const FontFace& face = *fonts.face(0);
  if (face.word_characters.empty()) return false;
  bool latin = false;
  for (std::size_t position = 0; position < text.size();) {
    const auto byte = static_cast<unsigned char>(text[position]);
    const char32_t c = byte < 0x80 ? (++position, byte) : decode_utf8(text, position);
    if (c >= face.word_characters.size() || face.word_characters[c] == 0) return false;
    latin = latin || face.word_characters[c] == 1;
  }
  // Each word is shaped in the script the whole text would be.
  const hb_script_t script = latin ? HB_SCRIPT_LATIN : HB_SCRIPT_INVALID;
  Fonts::WordMap& words = latin ? fonts.latin_words : fonts.common_words;
  run.face = 0;
  run.text.assign(text);
  run.glyphs.clear();
  run.glyphs.reserve(text.size());
  run.advance = 0;
  std::unique_lock lock(fonts.words_mutex);
  for (std::size_t start = 0; start < text.size();) {
    const auto offset = static_cast<std::uint32_t>(start);
    if (text[start] == ' ') {
      run.glyphs.push_back(
          {.gid = face.space_glyph, .cluster = offset, .x_advance = face.space_advance});
      run.advance += face.space_advance;
      ++start;
      continue;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end;
    // Numbers (pin codes, quantities, house numbers) are seldom met twice.
    if ((!latin || face.plain_in_latin) && !face.plain_glyphs.empty() &&
        append_plain(face, word, offset, run)) {
      continue;
    }
    // Identifiers (GSTINs, document and phone numbers) are met once; kept,
    // they would only crowd out the words that recur.
    if (word.size() > kWordCacheLongest || std::count_if(word.begin(), word.end(), [](char c) {
                                             return c >= '0' && c <= '9';
                                           }) >= kIdentifierDigits) {
      run.advance += append_shaped(face, word, script, offset, run.glyphs);
      continue;
    }
    auto found = words.find(word);
    if (found == words.end() && cache == ShapingCache::kSkip) {
      run.advance += append_shaped(face, word, script, offset, run.glyphs);
      continue;
    }
    if (found == words.end()) {
      lock.unlock();
      std::vector<ShapedGlyph> glyphs;
      append_shaped(face, word, script, 0, glyphs);
      lock.lock();
      if (words.size() >= kWordCacheLimit) words.clear();
      found = words.try_emplace(std::string(word), std::move(glyphs)).first;
    }
    for (ShapedGlyph g : found->second) {
      g.cluster += offset;
      run.glyphs.push_back(g);
      run.advance += g.x_advance;
    }
  }
  return true;
}

// Figures and dates in a face whose plain characters need no shaping.
bool set_plain(const FontFace& face, std::string_view text, GlyphRun& run) {
  if (face.plain_glyphs.empty()) return false;
  run.glyphs.clear();
  run.glyphs.reserve(text.size());
  run.advance = 0;
  if (!append_plain(face, text, 0, run)) return false;
  run.face = 0;
  run.text.assign(text);
  return true;
}

// Reads and parses one face; null if its file is not there or is no font.
std::unique_ptr<FontFace> read_face(const FaceSource& source, bool first, std::string& error) {
  const FaceFile file = find_face_file(source);
  const std::string& named = source.family.empty() ? source.path : source.family;
  if (file.path.empty()) {
    error = "cannot find the font " + named;
    return nullptr;
  }
  auto face = std::make_unique<FontFace>();
  face->path = file.path;
  face->blob = hb_blob_create_from_file_or_fail(file.path.c_str());
  if (face->blob == nullptr) {
    error = "cannot read the font " + file.path;
    return nullptr;
  }
  face->face = hb_face_create(face->blob, file.index);
  face->glyph_count = hb_face_get_glyph_count(face->face);
  if (face->glyph_count == 0) {
    error = "the font " + file.path + " has no glyphs (not a TrueType or OpenType font)";
    return nullptr;
  }
  face->units_per_em = hb_face_get_upem(face->face);
  hb_blob_t* cff = hb_face_reference_table(face->face, HB_TAG('C', 'F', 'F', ' '));
  face->cff = hb_blob_get_length(cff) > 0;
  hb_blob_destroy(cff);
  face->font = hb_font_create(face->face);
  const int upem = static_cast<int>(face->units_per_em);
  hb_font_set_scale(face->font, upem, upem);
  face->postscript_name = postscript_name(face->face);
  face->ascent = metric(face->font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, face->units_per_em);
  face->descent = metric(face->font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, face->units_per_em);
  face->cap_height = metric(face->font, HB_OT_METRICS_TAG_CAP_HEIGHT, face->units_per_em);
  read_font_box(*face);
  face->widths.resize(face->glyph_count);
  for (unsigned gid = 0; gid < face->glyph_count; ++gid) {
    const hb_position_t advance = hb_font_get_glyph_h_advance(face->font, gid);
    face->widths[gid] =
        static_cast<std::uint16_t>(std::clamp((advance * 1000 + upem / 2) / upem, 0, 65535));
  }
  if (first) {
    for (char32_t c = 0x20; c <= 0x20B9; ++c) {
      hb_codepoint_t gid = 0;
      if (is_everyday_character(c) && hb_font_get_nominal_glyph(face->font, c, &gid)) {
        face->base_glyphs.push_back(gid);
      }
    }
    std::sort(face->base_glyphs.begin(), face->base_glyphs.end());
    face->base_glyphs.erase(std::unique(face->base_glyphs.begin(), face->base_glyphs.end()),
                            face->base_glyphs.end());
    find_plain_glyphs(*face);
    find_word_characters(*face);
  }
  hb_font_make_immutable(face->font);
  return face;
}

// A face that sets text of any script its letters' own faces lack: Noto Sans
// for what is common to scripts, and a face listed for no script.
bool face_for_any_script(const FaceSource& source) {
  return source.scripts.empty() || std::find(source.scripts.begin(), source.scripts.end(),
                                             HB_SCRIPT_COMMON) != source.scripts.end();
}

bool face_made_for(const FaceSource& source, hb_script_t script) {
  return std::find(source.scripts.begin(), source.scripts.end(),
                   static_cast<std::uint32_t>(script)) != source.scripts.end();
}

// The first face for `script` that has `c`, or face_count() if none has:
// those made for the script, then those for any text, each in the order of
// the sources.
std::size_t find_face(const Fonts& fonts, hb_script_t script, char32_t c) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < fonts.face_count(); ++i) {
      const FaceSource& source = fonts.sources[i];
      const bool made_for = face_made_for(source, script);
      if (pass == 0 ? !made_for : made_for || !face_for_any_script(source)) continue;
      const FontFace* face = fonts.face(i);
      if (face != nullptr && covers(*face, c)) return i;
    }
  }
  return fonts.face_count();
}

// How a character takes part in laying out text in both directions: the
// strong letters of each direction, figures, and the rest, which follow
// what is around them.
enum class Direction : std::uint8_t { kLeft, kRight, kFigure, kNeutral };

struct Character {
  std::size_t begin = 0, end = 0;  // bytes of the text
  char32_t code = 0;
  hb_script_t own = HB_SCRIPT_COMMON;     // the script the character belongs to
  hb_script_t script = HB_SCRIPT_COMMON;  // the script of the text it stands in
  Direction direction = Direction::kNeutral;
  int level = 0;  // even: read from the left, odd: from the right
  std::size_t face = 0;
};

bool is_figure(hb_unicode_funcs_t* unicode, char32_t c) {
  return hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
}

// A separator inside a number (1,18,000.50; 12/3; 10:30) and a sign that
// goes with one (the rupee sign, a per cent sign) read with its figures, as
// the bidirectional algorithm's rules W4 and W5 have them.
bool separates_figures(char32_t c) {
  return c == ',' || c == '.' || c == '/' || c == ':' || c == '+' || c == '-' || c == 0x00A0 ||
         c == 0x066B || c == 0x066C;
}

bool goes_with_figures(hb_unicode_funcs_t* unicode, char32_t c) {
  return hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL ||
         c == '#' || c == '%' || c == 0x00B0 || c == 0x00B1 || c == 0x066A ||
         (c >= 0x2030 && c <= 0x2034);
}

void join_figures(hb_unicode_funcs_t* unicode, std::vector<Character>& characters) {
  const std::size_t n = characters.size();
  const auto figure = [&](std::size_t i) {
    return i < n && characters[i].direction == Direction::kFigure;
  };
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (characters[i].direction == Direction::kNeutral && figure(i - 1) && figure(i + 1) &&
        separates_figures(characters[i].code)) {
      characters[i].direction = Direction::kFigure;
    }
  }
  // Signs before and after a number, as many as stand together.
  for (std::size_t i = 0; i < n; ++i) {
    if (!figure(i)) continue;
    for (std::size_t k = i; k > 0 && characters[k - 1].direction == Direction::kNeutral &&
                            goes_with_figures(unicode, characters[k - 1].code);
         --k) {
      characters[k - 1].direction = Direction::kFigure;
    }
    std::size_t k = i + 1;
    while (k < n && figure(k)) ++k;
    for (; k < n && characters[k].direction == Direction::kNeutral &&
           goes_with_figures(unicode, characters[k].code);
         ++k) {
      characters[k].direction = Direction::kFigure;
    }
    i = k - 1;
  }
}

// Gives each character the script of the text it stands in: a character
// common to scripts, or a mark, takes the script before it, or at the start
// of a text the first script after it.
void resolve_scripts(std::vector<Character>& characters) {
  hb_script_t last = HB_SCRIPT_COMMON;
  for (Character& c : characters) {
    if (!is_common(c.own)) last = c.own;
    c.script = is_common(c.own) ? last : c.own;
  }
  hb_script_t next = HB_SCRIPT_COMMON;
  for (auto c = characters.rbegin(); c != characters.rend(); ++c) {
    if (!is_common(c->script)) {
      next = c->script;
    } else {
      c->script = next;
    }
  }
}

// The levels of the Unicode bidirectional algorithm for text without
// explicit embeddings, which names and addresses do not carry: letters of a
// script written from the right at level 1; the text's own level from its
// first letter; figures read from the left inside text read from the right;
// and what stands between takes the direction of both sides where they
// agree, else the text's own.
bool assign_levels(std::vector<Character>& characters) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  bool any_right = false;
  for (Character& c : characters) {
    if (is_figure(unicode, c.code)) {
      c.direction = Direction::kFigure;
    } else if (!is_common(c.own) && !is_mark(unicode, c.code)) {
      const bool right = hb_script_get_horizontal_direction(c.own) == HB_DIRECTION_RTL;
      c.direction = right ? Direction::kRight : Direction::kLeft;
      any_right = any_right || right;
    }
  }
  if (!any_right) return false;
  join_figures(unicode, characters);
  int paragraph = 0;
  for (const Character& c : characters) {
    if (c.direction == Direction::kLeft || c.direction == Direction::kRight) {
      paragraph = c.direction == Direction::kRight ? 1 : 0;
      break;
    }
  }
  // Figures after a letter read from the right count as read from the right
  // for what lies between them and their neighbours.
  std::vector<bool> right_side(characters.size(), paragraph == 1);
  bool right = paragraph == 1;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Direction d = characters[i].direction;
    if (d == Direction::kLeft || d == Direction::kRight) right = d == Direction::kRight;
    right_side[i] = right;
  }
  const auto level_of = [paragraph](bool from_right) {
    return from_right ? 1 : (paragraph == 0 ? 0 : 2);
  };
  for (std::size_t i = 0; i < characters.size(); ++i) {
    Character& c = characters[i];
    switch (c.direction) {
      case Direction::kLeft:
        c.level = level_of(false);
        break;
      case Direction::kRight:
        c.level = 1;
        break;
      case Direction::kFigure:
        c.level = right_side[i] ? 2 : level_of(false);
        break;
      case Direction::kNeutral: {
        // The strong direction before and after, figures counting as the
        // direction of the letters they follow.
        std::size_t after = i;
        while (after < characters.size() && characters[after].direction == Direction::kNeutral) {
          ++after;
        }
        const bool before_right = i > 0 ? (characters[i - 1].direction == Direction::kFigure
                                               ? right_side[i - 1]
                                               : characters[i - 1].level % 2 == 1)
                                        : paragraph == 1;
        const bool after_right = after < characters.size()
                                     ? (characters[after].direction == Direction::kFigure
                                            ? right_side[after]
                                            : characters[after].direction == Direction::kRight)
                                     : paragraph == 1;
        c.level = level_of(before_right == after_right ? before_right : paragraph == 1);
        // A mark keeps to the letter it sits on.
        if (i > 0 && is_mark(unicode, c.code)) c.level = characters[i - 1].level;
        break;
      }
    }
  }
  return paragraph == 1;
}

// Reverses, from the highest level down to the lowest odd one, each stretch
// of runs at that level or above, so that the runs stand left to right.
void order_runs(std::vector<GlyphRun>& runs, const std::vector<int>& levels) {
  if (runs.size() < 2) return;
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const int highest = *std::max_element(levels.begin(), levels.end());
  for (int level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < order.size();) {
      if (levels[order[i]] < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < order.size() && levels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
  std::vector<GlyphRun> ordered;
  ordered.reserve(runs.size());
  for (std::size_t i : order) ordered.push_back(std::move(runs[i]));
  runs = std::move(ordered);
}

// Shapes `run` in its face, in its script and direction.
void shape_run(const FontFace& face, hb_script_t script, bool from_right, GlyphRun& run) {
  run.glyphs.clear();
  run.right_to_left = from_right;
  run.advance = append_shaped(face, run.text, is_common(script) ? HB_SCRIPT_INVALID : script, 0,
                              run.glyphs, from_right ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
}

}  // namespace

FontFace::~FontFace() {
  hb_font_destroy(font);
  hb_face_destroy(subset_source);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

const FontFace* Fonts::face(std::size_t index) const {
  Slot& slot = slots[index];
  std::call_once(slot.read, [&] {
    std::string error;
    slot.face = read_face(sources[index], index == 0, error);
  });
  return slot.face.get();
}

std::unique_ptr<Fonts> load_fonts(std::vector<FaceSource> sources, std::string& error) {
  if (sources.empty()) {
    error = "no font to set the invoice in";
    return nullptr;
  }
  auto fonts = std::make_unique<Fonts>();
  fonts->sources = std::move(sources);
  fonts->slots = std::make_unique<Fonts::Slot[]>(fonts->sources.size());
  Fonts::Slot& first = fonts->slots[0];
  std::call_once(first.read,
                 [&] { first.face = read_face(fonts->sources[0], /*first=*/true, error); });
  if (first.face == nullptr) return nullptr;
  return fonts;
}

ShapedText shape_text(const Fonts& fonts, std::string_view text, ShapingCache cache) {
  ShapedText shaped;
  shape_text_into(fonts, text, shaped, cache);
  return shaped;
}

void shape_text_into(const Fonts& fonts, std::string_view text, ShapedText& out,
                     ShapingCache cache) {
  if (!fonts.keep_new_texts) cache = ShapingCache::kSkip;
  out.uncovered.clear();
  out.right_to_left = false;
  {
    // Figures and everyday words are set into the run `out` holds already,
    // whose glyphs keep their room from the text before.
    out.runs.resize(1);
    GlyphRun& run = out.runs.front();
    run.right_to_left = false;
    if (set_plain(*fonts.face(0), text, run)) {
      if (run.glyphs.empty()) out.runs.clear();
      return;
    }
    if (set_words(fonts, text, cache, run)) return;
  }
  const bool looked_up = text.size() <= kShapedCacheLongest;
  if (looked_up) {
    std::lock_guard lock(fonts.shaped_mutex);
    auto found = fonts.shaped.find(std::string(text));
    if (found != fonts.shaped.end()) {
      out = found->second;
      return;
    }
  }
  ShapedText shaped;

  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<Character> characters;
  characters.reserve(text.size());
  for (std::size_t position = 0; position < text.size();) {
    Character c;
    c.begin = position;
    c.code = decode_utf8(text, position);
    c.end = position;
    c.own = hb_unicode_script(unicode, c.code);
    characters.push_back(c);
  }
  resolve_scripts(characters);
  shaped.right_to_left = assign_levels(characters);

  // Each character in the face of its text's script; marks, joiners,
  // spaces and punctuation stay in the face of the letters before them
  // where it has them, since splitting a syllable or a name between two
  // faces would break its shaping.
  const std::size_t none = fonts.face_count();
  std::size_t current = none;
  std::vector<int> levels;
  std::vector<hb_script_t> scripts;
  int current_level = -1;
  hb_script_t current_script = HB_SCRIPT_INVALID;
  for (Character& c : characters) {
    std::size_t face = none;
    const bool follows = is_common(c.own) || is_mark(unicode, c.code);
    if (current != none && follows && covers(*fonts.face(current), c.code)) {
      face = current;
    } else {
      face = find_face(fonts, c.script, c.code);
    }
    if (face == none) {
      // Left out rather than drawn as an empty box; the caller reports it.
      if (std::none_of(shaped.uncovered.begin(), shaped.uncovered.end(),
                       [&](const UncoveredCharacter& u) { return u.character == c.code; })) {
        shaped.uncovered.push_back(
            {c.code, static_cast<std::uint32_t>(c.own == HB_SCRIPT_INHERITED ? c.script : c.own)});
      }
      continue;
    }
    if (face != current || c.level != current_level || c.script != current_script ||
        shaped.runs.empty()) {
      shaped.runs.emplace_back();
      shaped.runs.back().face = face;
      levels.push_back(c.level);
      scripts.push_back(c.script);
      current = face;
      current_level = c.level;
      current_script = c.script;
    }
    shaped.runs.back().text.append(text.substr(c.begin, c.end - c.begin));
  }
  for (std::size_t i = 0; i < shaped.runs.size(); ++i) {
    GlyphRun& run = shaped.runs[i];
    shape_run(*fonts.face(run.face), scripts[i], levels[i] % 2 == 1, run);
  }
  order_runs(shaped.runs, levels);
  if (looked_up && cache == ShapingCache::kKeep) {
    std::lock_guard lock(fonts.shaped_mutex);
    if (fonts.shaped.size() >= kShapedCacheLimit) fonts.shaped.clear();
    fonts.shaped.emplace(text, shaped);
  }
  out = std::move(shaped);
}

double text_width(const Fonts& fonts, const ShapedText& text, double size) {
  double width = 0;
  for (const GlyphRun& run : text.runs) {
    width += static_cast<double>(run.advance) * size / fonts.face(run.face)->units_per_em;
  }
  return width;
}

std::string script_name(std::uint32_t script) {
  static constexpr struct {
    hb_script_t script;
    std::string_view name;
  } kNames[] = {
      {HB_SCRIPT_LATIN, "Latin"},
      {HB_SCRIPT_DEVANAGARI, "Devanagari"},
      {HB_SCRIPT_BENGALI, "Bengali"},
      {HB_SCRIPT_GUJARATI, "Gujarati"},
      {HB_SCRIPT_GURMUKHI, "Gurmukhi"},
      {HB_SCRIPT_ORIYA, "Odia"},
      {HB_SCRIPT_TAMIL, "Tamil"},
      {HB_SCRIPT_TELUGU, "Telugu"},
      {HB_SCRIPT_KANNADA, "Kannada"},
      {HB_SCRIPT_MALAYALAM, "Malayalam"},
      {HB_SCRIPT_ARABIC, "Arabic"},
      {HB_SCRIPT_OL_CHIKI, "Ol Chiki"},
      {HB_SCRIPT_MEETEI_MAYEK, "Meetei Mayek"},
      {HB_SCRIPT_HAN, "Han"},
      {HB_SCRIPT_HIRAGANA, "Hiragana"},
      {HB_SCRIPT_KATAKANA, "Katakana"},
      {HB_SCRIPT_HANGUL, "Hangul"},
      {HB_SCRIPT_THAI, "Thai"},
      {HB_SCRIPT_SINHALA, "Sinhala"},
      {HB_SCRIPT_TIBETAN, "Tibetan"},
      {HB_SCRIPT_COMMON, "symbol"},
      {HB_SCRIPT_INHERITED, "symbol"},
      {HB_SCRIPT_UNKNOWN, "unassigned"},
  };
  for (const auto& entry : kNames) {
    if (static_cast<std::uint32_t>(entry.script) == script) return std::string(entry.name);
  }
  char tag[5] = {};
  hb_tag_to_string(static_cast<hb_tag_t>(script), tag);
  return tag;
}

std::size_t cluster_end(std::string_view text, std::size_t position) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::size_t end = position;
  char32_t previous = decode_utf8(text, end);
  while (end < text.size()) {
    std::size_t next = end;
    const char32_t c = decode_utf8(text, next);
    const bool after_virama =
        hb_unicode_combining_class(unicode, previous) == HB_UNICODE_COMBINING_CLASS_VIRAMA;
    if (!is_mark(unicode, c) && c != 0x200C && c != 0x200D && previous != 0x200D && !after_virama) {
      break;
    }
    previous = c;
    end = next;
  }
  return end;
}

std::shared_ptr<const FontSubset> subset_font(const FontFace& face,
                                              const std::vector<std::uint32_t>& glyphs) {
  std::vector<std::uint32_t> all;
  all.reserve(glyphs.size() + face.base_glyphs.size() + 1);
  std::set_union(glyphs.begin(), glyphs.end(), face.base_glyphs.begin(), face.base_glyphs.end(),
                 std::back_inserter(all));
  std::string key(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(std::uint32_t));
  {
    std::lock_guard lock(face.subsets_mutex);
    auto found = face.subsets.find(key);
    if (found != face.subsets.end()) return found->second;
  }

  hb_face_t* source = face.face;
  {
    std::lock_guard lock(face.subsets_mutex);
    if (face.subset_source == nullptr && ++face.subsets_cut > 1) {
      face.subset_source = hb_subset_preprocess(face.face);
    }
    if (face.subset_source != nullptr) source = face.subset_source;
  }
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return nullptr;
  hb_set_t* glyph_set = hb_subset_input_glyph_set(input);
  hb_set_add(glyph_set, 0);
  for (std::uint32_t gid : all) hb_set_add(glyph_set, gid);
  // The page content names glyphs, never characters, and has already been
  // shaped: the layout and character tables only add size, and hinting is
  // left to the viewer.
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag :
       {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
        HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'),
        HB_TAG('D', 'S', 'I', 'G'), HB_TAG('k', 'e', 'r', 'n'), HB_TAG('G', 'S', 'U', 'B'),
        HB_TAG('c', 'm', 'a', 'p'), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('m', 'o', 'r', 'x'),
        HB_TAG('F', 'F', 'T', 'M'), HB_TAG('m', 'e', 't', 'a')}) {
    hb_set_add(drop, tag);
  }
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  hb_face_t* result = hb_subset_or_fail(source, input);
  hb_subset_input_destroy(input);
  if (result == nullptr) return nullptr;
  hb_blob_t* blob = hb_face_reference_blob(result);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);

  auto subset = std::make_shared<FontSubset>();
  subset->tag = subset_tag(key);
  subset->length = length;
  uLongf deflated_size = compressBound(length);
  subset->data.resize(deflated_size);
  if (compress2(subset->data.data(), &deflated_size, reinterpret_cast<const Bytef*>(data), length,
                Z_DEFAULT_COMPRESSION) == Z_OK &&
      deflated_size < length) {
    subset->data.resize(deflated_size);
    subset->deflated = true;
  } else {
    subset->data.assign(data, data + length);
  }
  hb_blob_destroy(blob);
  hb_face_destroy(result);

  std::lock_guard lock(face.subsets_mutex);
  if (face.subsets.size() >= kSubsetCacheLimit) face.subsets.clear();
  face.subsets.emplace(std::move(key), subset);
  return subset;
}

}  // namespace tax_invoice
