#include "text/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "base/utf8.h"

namespace text {

using base::append_utf8;
using base::read_utf8_or_byte;
using base::Utf8Char;

namespace {

// Text is read a character at a time, a byte that does not start a
// well-formed sequence as one of its own (read_utf8_or_byte): invalid bytes
// are kept so that callers can copy them through untouched instead of
// failing on text they did not produce.

// Every White_Space character takes at most three bytes in UTF-8.
constexpr std::size_t kMaxWhiteSpaceBytes = 3;

// Length of the White_Space character that ends `text`, or 0. A candidate
// tail always begins with a lead byte, which a forward decode could never
// have swallowed as a continuation, so this agrees with reading from the
// front even when the text holds invalid bytes.
std::size_t trailing_white_space_length(std::string_view text) {
  for (std::size_t length = 1; length <= kMaxWhiteSpaceBytes && length <= text.size(); ++length) {
    const std::size_t pos = text.size() - length;
    const Utf8Char d = read_utf8_or_byte(text, pos);
    if (d.well_formed && d.length == length) return is_white_space(d.code_point) ? length : 0;
  }
  return 0;
}

// Cased, approximated from what utf8proc knows: a cased letter category or
// any case mapping at all. This also takes in the Other_Lowercase and
// Other_Uppercase characters that carry a mapping, which is all the
// final-sigma context needs.
bool is_cased(char32_t cp) {
  const auto c = static_cast<utf8proc_int32_t>(cp);
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
      return true;
    default:
      return utf8proc_tolower(c) != c || utf8proc_toupper(c) != c || utf8proc_totitle(c) != c;
  }
}

// Case_Ignorable: marks, format controls, modifiers, and the apostrophes and
// dots that may sit inside a word (Word_Break MidLetter, MidNumLet and
// Single_Quote).
bool is_case_ignorable(char32_t cp) {
  switch (cp) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x00B7:
    case 0x0387:
    case 0x055F:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
      return true;
    default:
      break;
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      return false;
  }
}

// Whether the first character of `units` that is not case-ignorable is
// cased. An invalid byte is neither, so it ends the word.
template <typename It>
bool cased_after_ignorables(It first, It last) {
  for (; first != last; ++first) {
    if (!first->well_formed) return false;
    if (!is_case_ignorable(first->code_point)) return is_cased(first->code_point);
  }
  return false;
}

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kCapitalIWithDot = 0x0130;

}  // namespace

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char d = read_utf8_or_byte(text, 0);
    if (!d.well_formed || !is_white_space(d.code_point)) break;
    text.remove_prefix(d.length);
  }
  while (const std::size_t n = trailing_white_space_length(text)) {
    text.remove_suffix(n);
  }
  return text;
}

std::string to_lower_full(std::string_view text) {
  // Most text is ASCII, where lower case is a byte-for-byte table and no
  // context rule applies; only other text takes the decoding path.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }

  // The final-sigma rule looks at neighbours on both sides, so the text is
  // decoded in full before anything is mapped.
  std::vector<Utf8Char> units;
  units.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    units.push_back(read_utf8_or_byte(text, pos));
    pos += units.back().length;
  }

  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (auto it = units.begin(); it != units.end(); pos += it->length, ++it) {
    if (!it->well_formed) {
      out += text[pos];
    } else if (it->code_point == kCapitalIWithDot) {
      // SpecialCasing keeps the dot as a combining mark, so the result
      // still upper-cases back to the original letter.
      out += 'i';
      append_utf8(out, 0x0307);
    } else if (it->code_point == kCapitalSigma) {
      const bool word_final =
          cased_after_ignorables(std::make_reverse_iterator(it), units.rend()) &&
          !cased_after_ignorables(it + 1, units.end());
      append_utf8(out, word_final ? kFinalSigma : kSmallSigma);
    } else {
      append_utf8(out, static_cast<char32_t>(
                           utf8proc_tolower(static_cast<utf8proc_int32_t>(it->code_point))));
    }
  }
  return out;
}

}  // namespace text
