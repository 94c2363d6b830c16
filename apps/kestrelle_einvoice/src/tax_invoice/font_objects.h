#pragma once

#include <cstddef>

#include "pdf/writer.h"
#include "tax_invoice/fonts.h"
#include "tax_invoice/glyph_use.h"

namespace tax_invoice {

// Objects a font takes in the file, numbered from the composite font.
constexpr std::size_t kObjectsPerFont = 5;

// What a document drew from `face` as objects `first` to `first` + 4: the
// composite font (the one pages name), its descendant with the glyphs'
// widths, the descriptor, the subset of the font file and the ToUnicode
// map.
void write_font_objects(pdf::Writer& pdf, std::size_t first, const FontFace& face,
                        const FaceUse& use);

}  // namespace tax_invoice
