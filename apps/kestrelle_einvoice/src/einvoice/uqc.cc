#include "einvoice/uqc.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace einvoice {
namespace {

// The master as the portal publishes it, in its order (alphabetical), so a
// binary search finds a code.
constexpr Uqc kCodes[] = {
    {"BAG", "bags"},
    {"BAL", "bale"},
    {"BDL", "bundles"},
    {"BKL", "buckles"},
    {"BOU", "billions of units"},
    {"BOX", "box"},
    {"BTL", "bottles"},
    {"BUN", "bunches"},
    {"CAN", "cans"},
    {"CBM", "cubic metres"},
    {"CCM", "cubic centimetres"},
    {"CMS", "centimetres"},
    {"CTN", "cartons"},
    {"DOZ", "dozens"},
    {"DRM", "drums"},
    {"GGK", "great gross"},
    {"GMS", "grammes"},
    {"GRS", "gross"},
    {"GYD", "gross yards"},
    {"KGS", "kilograms"},
    {"KLR", "kilolitre"},
    {"KME", "kilometre"},
    {"LTR", "litres"},
    {"MLT", "millilitre"},
    {"MTR", "metres"},
    {"MTS", "metric ton"},
    {"NOS", "numbers"},
    {"OTH", "others"},
    {"PAC", "packs"},
    {"PCS", "pieces"},
    {"PRS", "pairs"},
    {"QTL", "quintal"},
    {"ROL", "rolls"},
    {"SET", "sets"},
    {"SQF", "square feet"},
    {"SQM", "square metres"},
    {"SQY", "square yards"},
    {"TBS", "tablets"},
    {"TGM", "ten gross"},
    {"THD", "thousands"},
    {"TON", "tonnes"},
    {"TUB", "tubes"},
    {"UGS", "US gallons"},
    {"UNT", "units"},
    {"YDS", "yards"},
};
static_assert(std::is_sorted(std::begin(kCodes), std::end(kCodes),
                             [](const Uqc& a, const Uqc& b) { return a.code < b.code; }));

struct Hint {
  std::string_view spelling;  // upper case
  std::string_view code;
};

// Only spellings whose meaning is plain: an abbreviation of the unit the code
// stands for, or its plural or singular. "MT" is metres to some and tonnes to
// others, so it is read as the master's own "MTS" only because ERPs that send
// it mean the metric ton; "M" alone is left without a hint.
constexpr Hint kHints[] = {
    {"BAGS", "BAG"},      {"BOTTLE", "BTL"}, {"BOTTLES", "BTL"}, {"BOXES", "BOX"},
    {"BX", "BOX"},        {"CM", "CMS"},     {"CTNS", "CTN"},    {"DOZEN", "DOZ"},
    {"DZ", "DOZ"},        {"DZN", "DOZ"},    {"EA", "NOS"},      {"EACH", "NOS"},
    {"G", "GMS"},         {"GM", "GMS"},     {"GRAM", "GMS"},    {"GRAMS", "GMS"},
    {"GRM", "GMS"},       {"KG", "KGS"},     {"KGM", "KGS"},     {"KILOGRAM", "KGS"},
    {"KILOGRAMS", "KGS"}, {"KL", "KLR"},     {"KM", "KME"},      {"L", "LTR"},
    {"LITRE", "LTR"},     {"LITRES", "LTR"}, {"LITER", "LTR"},   {"LITERS", "LTR"},
    {"LT", "LTR"},        {"LTRS", "LTR"},   {"ML", "MLT"},      {"MT", "MTS"},
    {"METRE", "MTR"},     {"METRES", "MTR"}, {"METER", "MTR"},   {"METERS", "MTR"},
    {"NO", "NOS"},        {"NOS.", "NOS"},   {"NUMBER", "NOS"},  {"NUMBERS", "NOS"},
    {"PAIR", "PRS"},      {"PAIRS", "PRS"},  {"PACK", "PAC"},    {"PACKS", "PAC"},
    {"PC", "PCS"},        {"PCE", "PCS"},    {"PIECE", "PCS"},   {"PIECES", "PCS"},
    {"ROLL", "ROL"},      {"ROLLS", "ROL"},  {"SETS", "SET"},    {"SQFT", "SQF"},
    {"SQMT", "SQM"},      {"TONNE", "TON"},  {"TONNES", "TON"},  {"TONS", "TON"},
    {"UNIT", "UNT"},      {"UNITS", "UNT"},  {"YARD", "YDS"},    {"YARDS", "YDS"},
    {"YD", "YDS"},
};

}  // namespace

namespace {

// Every code has three letters, so each is one number, and the master a
// sorted table of numbers searched without comparing strings.
constexpr std::uint32_t packed(std::string_view code) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
         static_cast<unsigned char>(code[2]);
}

constexpr auto kPacked = [] {
  std::array<std::uint32_t, std::size(kCodes)> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = packed(kCodes[i].code);
  return table;
}();

}  // namespace

std::span<const Uqc> uqc_master() { return kCodes; }

bool is_uqc(std::string_view unit) {
  if (unit.size() != 3) return false;
  return std::binary_search(kPacked.begin(), kPacked.end(), packed(unit));
}

std::string_view uqc_hint(std::string_view unit) {
  std::array<char, 12> upper{};
  if (unit.empty() || unit.size() > upper.size()) return {};
  for (std::size_t i = 0; i < unit.size(); ++i) {
    const char c = unit[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(upper.data(), unit.size());
  // A master code in the wrong case means that code.
  if (is_uqc(key)) {
    return std::lower_bound(std::begin(kCodes), std::end(kCodes), key,
                            [](const Uqc& unit, std::string_view code) { return unit.code < code; })
        ->code;
  }
  for (const Hint& hint : kHints) {
    if (hint.spelling == key) return hint.code;
  }
  return {};
}

}  // namespace einvoice
