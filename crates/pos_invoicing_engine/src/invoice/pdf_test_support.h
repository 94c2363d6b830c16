#pragma once

// Test helpers shared by the writer's unit tests and the end-to-end tests
// that hand its output to real PDF readers.

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// `lines`, each ended by a line feed, for writing expected output one line to
// a row.
inline std::string join_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// Byte-exact comparison that shows both texts in full on a mismatch.
inline ::testing::AssertionResult BytesEqual(std::string_view expected, std::string_view found) {
  if (expected == found) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < found.size() && expected[at] == found[at]) ++at;
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << "\nEXPECTED (" << expected.size() << " bytes):\n"
         << expected << "\nFOUND (" << found.size() << " bytes):\n"
         << found;
}

namespace pdf_test_detail {

inline std::optional<std::size_t> parse_decimal(std::string_view text, std::size_t& used) {
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  used = static_cast<std::size_t>(end - text.data());
  return value;
}

}  // namespace pdf_test_detail

// The bytes between "stream\n" and "\nendstream" of the one content stream,
// or empty text when there is none.
inline std::string_view content_stream(const std::vector<std::uint8_t>& bytes) {
  std::string_view pdf = as_text(bytes);
  std::size_t begin = pdf.find("\nstream\n");
  if (begin == std::string_view::npos) return {};
  begin += 8;
  std::size_t end = pdf.find("\nendstream\n", begin);
  if (end == std::string_view::npos) return {};
  return pdf.substr(begin, end - begin);
}

// The in-use offsets of the cross-reference table found through "startxref",
// in object order; empty when the table cannot be read.
inline std::vector<std::size_t> xref_offsets(const std::vector<std::uint8_t>& bytes) {
  using pdf_test_detail::parse_decimal;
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

// The facts a reader relies on to find its way through the file: the header,
// every cross-reference entry pointing at its object's header line, the
// stream length matching the stream, the trailer and the final "%%EOF\n".
inline ::testing::AssertionResult IsWellFormedPdf(const std::vector<std::uint8_t>& bytes) {
  using pdf_test_detail::parse_decimal;
  std::string_view pdf = as_text(bytes);
  auto fail = [&](std::string_view why) {
    return ::testing::AssertionFailure() << why << "\nFOUND (" << pdf.size() << " bytes):\n" << pdf;
  };
  if (!pdf.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")) return fail("no PDF 1.4 header");
  if (!pdf.ends_with("\n%%EOF\n")) return fail("does not end with \"%%EOF\\n\"");
  if (pdf.find('\r') != std::string_view::npos) return fail("carriage return in the file");

  std::vector<std::size_t> offsets = xref_offsets(bytes);
  if (offsets.size() != 5) return fail("cross-reference table unreadable or not 5 objects");
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::string header = std::to_string(i + 1) + " 0 obj\n";
    if (offsets[i] >= pdf.size() || !pdf.substr(offsets[i]).starts_with(header)) {
      return fail("offset " + std::to_string(offsets[i]) + " does not point at \"" +
                  std::to_string(i + 1) + " 0 obj\"");
    }
  }

  std::string_view stream_object = pdf.substr(offsets[3]);
  constexpr std::string_view kLengthKey = "4 0 obj\n<< /Length ";
  if (!stream_object.starts_with(kLengthKey)) return fail("object 4 has no /Length first");
  std::size_t used = 0;
  std::optional<std::size_t> length = parse_decimal(stream_object.substr(kLengthKey.size()), used);
  if (!length) return fail("unreadable /Length");
  std::string_view rest = stream_object.substr(kLengthKey.size() + used);
  if (!rest.starts_with(" >>\nstream\n")) return fail("no \"stream\" after the dictionary");
  rest.remove_prefix(11);
  if (rest.find("\nendstream\nendobj\n") != *length) {
    return fail("/Length " + std::to_string(*length) +
                " differs from the bytes before \"\\nendstream\"");
  }

  std::size_t xref = pdf.rfind("xref\n0 ");
  std::string_view trailer = pdf.substr(xref + 9 + 20 * 6);
  const std::string expected_trailer =
      "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (trailer != expected_trailer) return fail("trailer differs from \"" + expected_trailer + "\"");
  return ::testing::AssertionSuccess();
}
