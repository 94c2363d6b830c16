#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tax_invoice {

// What one document takes from a face: its glyphs, and the text each glyph
// stands for, for the ToUnicode map.
struct FaceUse {
  std::vector<std::uint32_t> glyphs;  // in the order first drawn
  std::vector<std::string> text;      // what each of `glyphs` stands for
};

}  // namespace tax_invoice
