/*
 * Writes one font face's five PDF objects, numbered first through first+4 and linked to each other
 * by those fixed offsets, starting from the composite font that pages name and ending with its
 * ToUnicode map. write_font_objects sorts the glyph ids the document used and cuts a subset from
 * them. Every object is named after the subset's tag plus the face's PostScript name. The sorted
 * ids feed the width runs, and the FaceUse feeds the ToUnicode map.
 */
#include "tax_invoice/font_objects.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tax_invoice/deflate.h"
#include "tax_invoice/to_unicode.h"

namespace tax_invoice {

namespace {

// A Type0 font with Identity-H encoding, so page text is two-byte glyph codes; its one descendant
// is first+1 and its ToUnicode map is first+4.
void write_composite_font(pdf::Writer& pdf, std::size_t first, const std::string& name) {
  pdf.begin_object(first);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Font"});
  pdf.entry("Subtype", pdf::Name{"Type0"});
  pdf.entry("BaseFont", pdf::Name{name});
  pdf.entry("Encoding", pdf::Name{"Identity-H"});
  pdf.name("DescendantFonts");
  pdf.open_array();
  pdf.reference(first + 1);
  pdf.close_array();
  pdf.entry("ToUnicode", pdf::Ref{first + 4});
  pdf.close_dictionary();
  pdf.end_object();
}

// The widths go as runs of consecutive glyph ids, each run one number and
// an array, the shortest form /W takes for a subset's scattered ids.
void write_descendant_font(pdf::Writer& pdf, std::size_t first, const std::string& name,
                           const FontFace& face, const std::vector<std::uint32_t>& glyphs) {
  pdf.begin_object(first + 1);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Font"});
  // CFF outlines take CIDFontType0 and TrueType outlines CIDFontType2; the same flag picks the
  // font file key in the descriptor.
  pdf.entry("Subtype", pdf::Name{face.cff ? "CIDFontType0" : "CIDFontType2"});
  pdf.entry("BaseFont", pdf::Name{name});
  pdf.name("CIDSystemInfo");
  pdf.open_dictionary();
  pdf.name("Registry");
  pdf.literal_string("Adobe");
  pdf.name("Ordering");
  pdf.literal_string("Identity");
  pdf.entry("Supplement", 0);
  pdf.close_dictionary();
  // A CFF face's CIDs are its glyph ids already (the Adobe-Identity-0
  // order its charset keeps under the cut).
  if (!face.cff) pdf.entry("CIDToGIDMap", pdf::Name{"Identity"});
  pdf.entry("FontDescriptor", pdf::Ref{first + 2});
  pdf.name("W");
  pdf.open_array();
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t end = i + 1;
    while (end < glyphs.size() && glyphs[end] == glyphs[end - 1] + 1) ++end;
    pdf.integer(glyphs[i]);
    pdf.open_array();
    // Widths are looked up by glyph id in the face's table, so each id must lie within
    // face.widths.
    for (std::size_t g = i; g < end; ++g) pdf.integer(face.widths[glyphs[g]]);
    pdf.close_array();
    i = end;
  }
  pdf.close_array();
  pdf.close_dictionary();
  pdf.end_object();
}

void write_font_descriptor(pdf::Writer& pdf, std::size_t first, const std::string& name,
                           const FontFace& face) {
  pdf.begin_object(first + 2);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"FontDescriptor"});
  pdf.entry("FontName", pdf::Name{name});
  pdf.entry("Flags", 32);
  pdf.name("FontBBox");
  pdf.open_array();
  for (const int edge : face.bbox) pdf.integer(edge);
  pdf.close_array();
  pdf.entry("ItalicAngle", 0);
  pdf.entry("Ascent", face.ascent);
  pdf.entry("Descent", face.descent);
  pdf.entry("CapHeight", face.cap_height);
  pdf.entry("StemV", 80);
  pdf.entry(face.cff ? "FontFile3" : "FontFile2", pdf::Ref{first + 3});
  pdf.close_dictionary();
  pdf.end_object();
}

// The subset is deflated once, when it is first cut; a subset the
// subsetter could not cut leaves an empty font file, which a reader
// replaces.
void write_font_file(pdf::Writer& pdf, std::size_t first, const FontFace& face,
                     const FontSubset* subset) {
  pdf.begin_object(first + 3);
  pdf.open_dictionary();
  if (face.cff) {
    pdf.entry("Subtype", pdf::Name{"OpenType"});
  } else {
    // Length1 is written only for TrueType data, and is 0 where no subset was cut.
    pdf.entry("Length1", static_cast<long long>(subset ? subset->length : 0));
  }
  if (subset) {
    // The stored subset bytes go out as they are, marked FlateDecode only if they were deflated
    // when cut.
    pdf.stream(subset->data, subset->deflated ? "FlateDecode" : "");
  } else {
    pdf.stream(std::string_view());
  }
  pdf.end_object();
}

}  // namespace

void write_font_objects(pdf::Writer& pdf, std::size_t first, const FontFace& face,
                        const FaceUse& use) {
  std::vector<std::uint32_t> glyphs = use.glyphs;
  std::sort(glyphs.begin(), glyphs.end());
  const std::shared_ptr<const FontSubset> subset = subset_font(face, glyphs);
  // Without a subset the name takes a fixed prefix, so it keeps the tag-plus-name form either way.
  const std::string name =
      (subset ? subset->tag : std::string("AAAAAA")) + "+" + face.postscript_name;

  write_composite_font(pdf, first, name);
  write_descendant_font(pdf, first, name, face, glyphs);
  write_font_descriptor(pdf, first, name, face);
  write_font_file(pdf, first, face, subset.get());

  const std::string map = to_unicode_map(use);
  pdf.begin_object(first + 4);
  pdf.open_dictionary();
  // The map is deflated through the per-thread cache, since the same map recurs across documents.
  write_stream(pdf, map, deflate_recurring(map));
  pdf.end_object();
}

}  // namespace tax_invoice
