#pragma once

// Checks of a rendered PDF, shared by the writer's unit tests and the
// end-to-end tests that hand its output to real PDF readers.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_structure.h"

namespace test_support {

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

}  // namespace test_support
