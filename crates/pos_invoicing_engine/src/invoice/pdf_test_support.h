#pragma once

// Test helpers shared by the writer's unit tests and the end-to-end tests
// that hand its output to real PDF readers.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/pdf_structure.h"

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

// The facts a reader relies on to find its way through the file: the header,
// every cross-reference entry pointing at its object's header line, the
// stream length matching the stream, the trailer and the final "%%EOF\n".
inline ::testing::AssertionResult IsWellFormedPdf(const std::vector<std::uint8_t>& bytes) {
  const std::string_view pdf = as_text(bytes);
  std::string problem = pdf_structure_problem(bytes);
  // The writer's own texts use line feeds only; a carriage return would come
  // from somewhere it should not.
  if (problem.empty() && pdf.find('\r') != std::string_view::npos) {
    problem = "carriage return in the file";
  }
  if (problem.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problem << "\nFOUND (" << pdf.size() << " bytes):\n"
                                       << pdf;
}
