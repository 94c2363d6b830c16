#include "pdf/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "pdf/number.h"
#include "pdf/string.h"

namespace pdf {

namespace {

// White space and the delimiters end a token by themselves; any other
// character runs on into the token beside it.
constexpr bool is_regular(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\0':
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
      return false;
    default:
      return true;
  }
}

// The bytes a name holds as they are: the printable ones that are neither
// delimiters nor the '#' that starts an escape.
constexpr std::array<bool, 256> kPlainInName = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x21; byte <= 0x7E; ++byte) {
    plain[static_cast<std::size_t>(byte)] = byte != '#' && is_regular(static_cast<char>(byte));
  }
  return plain;
}();

bool plain_in_name(char c) { return kPlainInName[static_cast<unsigned char>(c)]; }

}  // namespace

void Writer::flush() {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(pending_);
  bytes_.insert(bytes_.end(), begin, begin + pending_size_);
  pending_size_ = 0;
}

[[gnu::noinline]] void Writer::append_block(std::string_view text) {
  flush();
  if (text.size() > sizeof pending_) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    bytes_.insert(bytes_.end(), begin, begin + text.size());
    return;
  }
  std::memcpy(pending_, text.data(), text.size());
  pending_size_ = text.size();
}

// Only this file appends, so that each token's bytes are copied in place
// rather than through a call; the tokens themselves stay out of line, each
// written once, since the gateway is a small static program.
inline void Writer::append(std::string_view text) {
  if (text.size() > sizeof pending_ - pending_size_) {
    append_block(text);
    return;
  }
  std::memcpy(pending_ + pending_size_, text.data(), text.size());
  pending_size_ += text.size();
}

inline void Writer::put(char c) {
  if (pending_size_ == sizeof pending_) flush();
  pending_[pending_size_++] = c;
}

Writer::Writer(Spacing spacing, std::size_t object_count, std::size_t capacity)
    : spacing_(spacing), offset_count_(object_count + 1) {
  if (offset_count_ > kFewObjects) {
    many_offsets_.assign(offset_count_, 0);
    offsets_ = many_offsets_.data();
  } else {
    offsets_ = few_offsets_;
  }
  bytes_.reserve(capacity);
}

void Writer::header(std::string_view version) {
  append("%PDF-");
  append(version);
  append("\n%\xE2\xE3\xCF\xD3\n");
}

void Writer::begin_object(std::size_t object) {
  // A number past those the writer was made for has no entry to record,
  // and its table then shows the object missing rather than overrun.
  if (object < offset_count_) offsets_[object] = size();
  append_number(object);
  append(" 0 obj\n");
  last_ = '\n';
}

void Writer::end_object() { append("\nendobj\n"); }

[[gnu::noinline]] void Writer::separate(char first) {
  if (last_ == '\n') return;
  const bool space = spacing_ == Spacing::kSpaced ? last_ != '[' && first != ']'
                                                  : is_regular(last_) && is_regular(first);
  if (space) put(' ');
}

[[gnu::noinline]] void Writer::delimiter(std::string_view text) {
  separate(text.front());
  append(text);
  last_ = text.back();
}

void Writer::open_dictionary() { delimiter("<<"); }
void Writer::close_dictionary() { delimiter(">>"); }
void Writer::open_array() { delimiter("["); }
void Writer::close_array() { delimiter("]"); }

[[gnu::noinline]] void Writer::name(std::string_view name) {
  separate('/');
  last_ = name.empty() ? '/' : 'a';
  // Names are short and nearly always plain: they are copied as they are
  // checked, and escaped only when a byte needs it.
  if (name.size() < sizeof pending_ - pending_size_) {
    char* const start = pending_ + pending_size_;
    char* at = start;
    *at++ = '/';
    for (const char c : name) {
      if (!plain_in_name(c)) break;
      *at++ = c;
    }
    if (static_cast<std::size_t>(at - start) == name.size() + 1) {
      pending_size_ += name.size() + 1;
      return;
    }
  }
  std::string escaped = "/";
  for (const char c : name) {
    if (plain_in_name(c)) {
      escaped += c;
    } else {
      escaped += '#';
      append_hex_digits(escaped, static_cast<unsigned char>(c), 2);
    }
  }
  append(escaped);
}

[[gnu::noinline]] void Writer::integer(long long value) {
  separate('0');
  char digits[24];
  append(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
  last_ = '0';
}

void Writer::real(double value, int decimals) {
  separate('0');
  std::string text;
  append_real(text, value, decimals);
  append(text);
  last_ = '0';
}

[[gnu::noinline]] void Writer::reference(std::size_t object) {
  separate('0');
  append_number(object);
  append(" 0 R");
  last_ = 'R';
}

void Writer::entry(std::string_view key, Name value) {
  name(key);
  name(value.text);
}

void Writer::entry(std::string_view key, long long value) {
  name(key);
  integer(value);
}

void Writer::entry(std::string_view key, Ref value) {
  name(key);
  reference(value.object);
}

void Writer::literal_string(std::string_view text) {
  separate('(');
  std::string literal = "(";
  append_balanced_literal(literal, text);
  literal += ')';
  append(literal);
  last_ = ')';
}

void Writer::stream(std::string_view data, std::string_view filter) {
  entry("Length", static_cast<long long>(data.size()));
  if (!filter.empty()) entry("Filter", Name{filter});
  close_dictionary();
  append("\nstream\n");
  append(data);
  append("\nendstream");
}

void Writer::stream(const std::vector<std::uint8_t>& data, std::string_view filter) {
  stream(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), filter);
}

void Writer::append_number(std::size_t value, std::size_t min_digits) {
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length >= min_digits) {
    append(std::string_view(digits, length));
    return;
  }
  // Zeros go in front: the digits move to the end of the field.
  char padded[24];
  std::memset(padded, '0', min_digits - length);
  std::memcpy(padded + (min_digits - length), digits, length);
  append(std::string_view(padded, min_digits));
}

std::vector<std::uint8_t> Writer::finish(std::size_t root) {
  // Every entry is 20 bytes, the offset padded to ten digits, so that a
  // reader finds an object's entry without reading the ones before it.
  const std::size_t xref = size();
  append("xref\n0 ");
  append_number(offset_count_);
  append("\n0000000000 65535 f \n");
  for (std::size_t i = 1; i < offset_count_; ++i) {
    append_number(offsets_[i], 10);
    append(" 00000 n \n");
  }
  append("trailer\n");
  last_ = '\n';
  open_dictionary();
  entry("Size", static_cast<long long>(offset_count_));
  entry("Root", Ref{root});
  close_dictionary();
  append("\nstartxref\n");
  append_number(xref);
  append("\n%%EOF\n");
  flush();
  return std::move(bytes_);
}

void write_catalog(Writer& pdf, std::size_t object, std::size_t pages) {
  pdf.begin_object(object);
  pdf.open_dictionary();
  pdf.entry("Type", Name{"Catalog"});
  pdf.entry("Pages", Ref{pages});
  pdf.close_dictionary();
  pdf.end_object();
}

}  // namespace pdf
