#include "pdf/writer.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "pdf/number.h"
#include "pdf/string.h"

namespace pdf {

namespace {

// White space and the delimiters end a token by themselves; any other
// character runs on into the token beside it.
bool is_regular(char c) {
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

}  // namespace

Writer::Writer(Spacing spacing, std::size_t object_count, std::size_t capacity)
    : spacing_(spacing), offsets_(object_count + 1, 0) {
  bytes_.reserve(capacity);
}

void Writer::header(std::string_view version) {
  append("%PDF-");
  append(version);
  append("\n%\xE2\xE3\xCF\xD3\n");
}

void Writer::begin_object(std::size_t object) {
  offsets_[object] = bytes_.size();
  append_number(object);
  append(" 0 obj\n");
  last_ = '\n';
}

void Writer::end_object() { append("\nendobj\n"); }

void Writer::separate(char first) {
  if (last_ == '\n') return;
  const bool space = spacing_ == Spacing::kSpaced ? last_ != '[' && first != ']'
                                                  : is_regular(last_) && is_regular(first);
  if (space) bytes_.push_back(' ');
}

void Writer::open_dictionary() {
  separate('<');
  append("<<");
  last_ = '<';
}

void Writer::close_dictionary() {
  separate('>');
  append(">>");
  last_ = '>';
}

void Writer::open_array() {
  separate('[');
  bytes_.push_back('[');
  last_ = '[';
}

void Writer::close_array() {
  separate(']');
  bytes_.push_back(']');
  last_ = ']';
}

void Writer::name(std::string_view name) {
  separate('/');
  bytes_.push_back('/');
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E || byte == '#' || !is_regular(c)) {
      std::string escaped = "#";
      append_hex_digits(escaped, byte, 2);
      append(escaped);
    } else {
      bytes_.push_back(byte);
    }
  }
  last_ = name.empty() ? '/' : 'a';
}

void Writer::integer(long long value) {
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

void Writer::reference(std::size_t object) {
  separate('0');
  append_number(object);
  append(" 0 R");
  last_ = 'R';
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
  name("Length");
  integer(static_cast<long long>(data.size()));
  if (!filter.empty()) {
    name("Filter");
    name(filter);
  }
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
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < min_digits) bytes_.insert(bytes_.end(), min_digits - length, '0');
  append(std::string_view(digits, length));
}

std::vector<std::uint8_t> Writer::finish(std::size_t root) {
  // Every entry is 20 bytes, the offset padded to ten digits, so that a
  // reader finds an object's entry without reading the ones before it.
  const std::size_t xref = bytes_.size();
  append("xref\n0 ");
  append_number(offsets_.size());
  append("\n0000000000 65535 f \n");
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    append_number(offsets_[i], 10);
    append(" 00000 n \n");
  }
  append("trailer\n");
  last_ = '\n';
  open_dictionary();
  name("Size");
  integer(static_cast<long long>(offsets_.size()));
  name("Root");
  reference(root);
  close_dictionary();
  append("\nstartxref\n");
  append_number(xref);
  append("\n%%EOF\n");
  return std::move(bytes_);
}

}  // namespace pdf
