#pragma once

// Reads back what the PDF writer produced, the way a PDF reader finds its way
// through the file: the cross-reference table found through "startxref", the
// content stream measured by its /Length, and the literal strings of the
// text-showing operators decoded with the reader's escape rules. Shared by
// the tests and the fuzz targets, so it depends on nothing but the standard
// library.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

inline std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace pdf_structure_detail {

inline std::optional<std::size_t> parse_decimal(std::string_view text, std::size_t& used) {
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  used = static_cast<std::size_t>(end - text.data());
  return value;
}

// Where the content stream's bytes start and how many there are, read from
// the "stream" keyword and the /Length that precedes it. The writer puts
// every inserted text after that keyword, so the first "\nstream\n" is the
// real one whatever the invoice holds.
struct StreamExtent {
  std::size_t begin = 0;
  std::size_t length = 0;
};

inline std::optional<StreamExtent> stream_extent(std::string_view pdf) {
  constexpr std::string_view kBefore = "<< /Length ";
  constexpr std::string_view kAfter = " >>\nstream\n";
  const std::size_t stream = pdf.find("\nstream\n");
  if (stream == std::string_view::npos) return std::nullopt;
  const std::size_t key = pdf.rfind(kBefore, stream);
  if (key == std::string_view::npos) return std::nullopt;
  std::size_t used = 0;
  std::optional<std::size_t> length = parse_decimal(pdf.substr(key + kBefore.size()), used);
  if (!length) return std::nullopt;
  const std::size_t begin = key + kBefore.size() + used;
  if (pdf.substr(begin, kAfter.size()) != kAfter) return std::nullopt;
  if (begin + kAfter.size() + *length > pdf.size()) return std::nullopt;
  return StreamExtent{begin + kAfter.size(), *length};
}

}  // namespace pdf_structure_detail

// The /Length bytes after "stream\n" of the one content stream, or empty text
// when there is none.
inline std::string_view content_stream(const std::vector<std::uint8_t>& bytes) {
  const std::string_view pdf = as_text(bytes);
  auto extent = pdf_structure_detail::stream_extent(pdf);
  if (!extent) return {};
  return pdf.substr(extent->begin, extent->length);
}

// The in-use offsets of the cross-reference table found through "startxref",
// in object order; empty when the table cannot be read.
inline std::vector<std::size_t> xref_offsets(const std::vector<std::uint8_t>& bytes) {
  using pdf_structure_detail::parse_decimal;
  std::string_view pdf = as_text(bytes);
  std::size_t at = pdf.rfind("startxref\n");
  if (at == std::string_view::npos) return {};
  std::size_t used = 0;
  std::optional<std::size_t> xref = parse_decimal(pdf.substr(at + 10), used);
  if (!xref || *xref >= pdf.size()) return {};
  std::string_view table = pdf.substr(*xref);
  if (!table.starts_with("xref\n0 ")) return {};
  std::optional<std::size_t> count = parse_decimal(table.substr(7), used);
  if (!count || *count == 0) return {};
  table.remove_prefix(7 + used);
  if (!table.starts_with("\n0000000000 65535 f \n")) return {};
  table.remove_prefix(21);
  std::vector<std::size_t> offsets;
  for (std::size_t i = 1; i < *count; ++i) {
    if (table.size() < 20 || table.substr(10, 10) != " 00000 n \n") return {};
    std::optional<std::size_t> offset = parse_decimal(table.substr(0, 10), used);
    if (!offset || used != 10) return {};
    offsets.push_back(*offset);
    table.remove_prefix(20);
  }
  return offsets;
}

// What a reader would trip over, or empty text when nothing: the header, every
// cross-reference entry pointing at its object's header line, the stream
// length matching the stream, the trailer pointing back at the table, and the
// final "%%EOF\n".
inline std::string pdf_structure_problem(const std::vector<std::uint8_t>& bytes) {
  using pdf_structure_detail::parse_decimal;
  const std::string_view pdf = as_text(bytes);
  if (!pdf.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return "no PDF 1.4 header";
  if (!pdf.ends_with("\n%%EOF\n")) return "does not end with \"%%EOF\\n\"";

  const std::vector<std::size_t> offsets = xref_offsets(bytes);
  if (offsets.size() != 5) return "cross-reference table unreadable or not 5 objects";
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::string header = std::to_string(i + 1) + " 0 obj\n";
    if (offsets[i] >= pdf.size() || !pdf.substr(offsets[i]).starts_with(header)) {
      return "offset " + std::to_string(offsets[i]) + " does not point at \"" +
             std::to_string(i + 1) + " 0 obj\"";
    }
  }

  constexpr std::string_view kLengthKey = "4 0 obj\n<< /Length ";
  const std::string_view stream_object = pdf.substr(offsets[3]);
  if (!stream_object.starts_with(kLengthKey)) return "object 4 has no /Length first";
  std::size_t used = 0;
  std::optional<std::size_t> length = parse_decimal(stream_object.substr(kLengthKey.size()), used);
  if (!length) return "unreadable /Length";
  std::string_view rest = stream_object.substr(kLengthKey.size() + used);
  if (!rest.starts_with(" >>\nstream\n")) return "no \"stream\" after the dictionary";
  rest.remove_prefix(11);
  // The reader takes exactly /Length bytes and then expects the keyword; text
  // inside the stream that looks like "endstream" must not matter.
  if (rest.size() < *length || !rest.substr(*length).starts_with("\nendstream\nendobj\n")) {
    return "/Length " + std::to_string(*length) + " is not followed by \"\\nendstream\"";
  }
  const std::size_t object5 = offsets[3] + kLengthKey.size() + used + 11 + *length + 18;
  if (offsets[4] != object5) return "object 5 does not follow the stream object";

  const std::size_t startxref = pdf.rfind("startxref\n");
  const std::size_t xref = parse_decimal(pdf.substr(startxref + 10), used).value_or(0);
  const std::size_t trailer_at = xref + 9 + 20 * 6;
  if (trailer_at > pdf.size()) return "cross-reference table runs past the end";
  const std::string expected_trailer =
      "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (pdf.substr(trailer_at) != expected_trailer) {
    return "trailer differs from \"" + expected_trailer + "\"";
  }
  return "";
}

// The texts of the content stream's literal strings, decoded as a reader
// does (escapes resolved, an end-of-line inside a string read as one line
// feed), in stream order. Empty when a string never closes or is not
// followed by the " Tj" operator: either would mean some inserted text broke
// out of its string.
inline std::optional<std::vector<std::string>> shown_texts(std::string_view content) {
  std::vector<std::string> texts;
  std::size_t i = 0;
  while (i < content.size()) {
    if (content[i] != '(') {
      ++i;
      continue;
    }
    std::string text;
    int depth = 1;
    ++i;
    while (depth > 0) {
      if (i >= content.size()) return std::nullopt;
      const char c = content[i++];
      if (c == '\\') {
        if (i >= content.size()) return std::nullopt;
        const char e = content[i++];
        switch (e) {
          case 'n':
            text += '\n';
            break;
          case 'r':
            text += '\r';
            break;
          case 't':
            text += '\t';
            break;
          case 'b':
            text += '\b';
            break;
          case 'f':
            text += '\f';
            break;
          case '\r':
            if (i < content.size() && content[i] == '\n') ++i;
            break;
          case '\n':
            break;
          default:
            if (e >= '0' && e <= '7') {
              int code = e - '0';
              for (int k = 0; k < 2 && i < content.size() && content[i] >= '0' && content[i] <= '7';
                   ++k) {
                code = code * 8 + (content[i++] - '0');
              }
              text += static_cast<char>(code & 0xFF);
            } else {
              // "\(", "\)" and "\\" give the character itself; so does any
              // other escape, whose backslash a reader ignores.
              text += e;
            }
        }
      } else if (c == '\r') {
        if (i < content.size() && content[i] == '\n') ++i;
        text += '\n';
      } else {
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        text += c;
      }
    }
    if (content.substr(i, 4) != " Tj\n") return std::nullopt;
    i += 4;
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace test_support
