#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

// A self-check of the demonstration that did not hold: where in the source
// the check is, and what it found.
struct SelfCheckFailure {
  std::string location;  // "path/file.cc:line:column", relative to the project
  std::string text;
};

// A failure of the check written at the caller's position, with `text`.
SelfCheckFailure failed_check(std::string text,
                              std::source_location where = std::source_location::current());

// Fails unless `bytes` starts with `prefix`. The report names both, as bytes,
// or that `bytes` is too short to hold it.
std::optional<SelfCheckFailure> check_starts_with(
    std::span<const std::uint8_t> bytes, std::string_view prefix,
    std::source_location where = std::source_location::current());

// Fails unless `actual` equals `expected`; the report names both.
std::optional<SelfCheckFailure> check_equal(
    std::uint64_t actual, std::uint64_t expected,
    std::source_location where = std::source_location::current());
