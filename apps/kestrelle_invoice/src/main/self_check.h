#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gateway_rows {

// Where a call is written. Taken as a default argument, it names the caller's
// line. (The compiler builtins do what std::source_location does, and also
// build with the clang the fuzzers use, whose <source_location> does not.)
struct SourcePosition {
  const char* file;
  unsigned line;
  static constexpr SourcePosition here(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// A self-check of the demonstration that did not hold: where in the source
// the check is, and what it found.
struct SelfCheckFailure {
  std::string location;  // "path/file.cc:line", relative to the project
  std::string text;
};

// A failure of the check written at the caller's position, with `text`.
SelfCheckFailure failed_check(std::string text, SourcePosition where = SourcePosition::here());

// Fails unless `bytes` starts with `prefix`. The report names both, as bytes,
// or that `bytes` is too short to hold it.
std::optional<SelfCheckFailure> check_starts_with(std::span<const std::uint8_t> bytes,
                                                  std::string_view prefix,
                                                  SourcePosition where = SourcePosition::here());

// Fails unless `actual` equals `expected`; the report names both.
std::optional<SelfCheckFailure> check_equal(std::uint64_t actual, std::uint64_t expected,
                                            SourcePosition where = SourcePosition::here());

}  // namespace gateway_rows
