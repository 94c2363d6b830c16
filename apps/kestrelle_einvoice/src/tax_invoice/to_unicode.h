#pragma once

#include <string>

#include "tax_invoice/glyph_use.h"

namespace tax_invoice {

// The ToUnicode CMap of what a document drew from one face: each glyph that
// stands for text, by its glyph id, to that text in UTF-16BE, so that a
// reader can search and copy the text set in the subset.
std::string to_unicode_map(const FaceUse& use);

}  // namespace tax_invoice
