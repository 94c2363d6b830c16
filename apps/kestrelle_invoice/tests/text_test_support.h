#pragma once

// Helpers for comparing report text, shared by the in-process and
// whole-program tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace test_support {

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

}  // namespace test_support
