#include "tax_invoice/to_unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pdf/number.h"
#include "tax_invoice/utf8.h"

namespace tax_invoice {

namespace {

// A CMap takes at most 100 entries in one beginbfchar block.
constexpr std::size_t kEntriesPerBlock = 100;

}  // namespace

std::string to_unicode_map(const FaceUse& use) {
  std::vector<std::pair<std::uint32_t, const std::string*>> entries;
  for (std::size_t i = 0; i < use.glyphs.size(); ++i) {
    if (!use.text[i].empty()) entries.emplace_back(use.glyphs[i], &use.text[i]);
  }
  std::sort(entries.begin(), entries.end());
  std::string out =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
  for (std::size_t start = 0; start < entries.size(); start += kEntriesPerBlock) {
    const std::size_t end = std::min(entries.size(), start + kEntriesPerBlock);
    pdf::append_integer(out, static_cast<long long>(end - start));
    out += " beginbfchar\n";
    for (std::size_t i = start; i < end; ++i) {
      out += '<';
      pdf::append_hex_digits(out, entries[i].first, 4);
      out += "><";
      append_utf16be_hex(out, *entries[i].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  return out;
}

}  // namespace tax_invoice
