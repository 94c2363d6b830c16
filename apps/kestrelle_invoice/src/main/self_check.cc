/*
 * Builds the failure reports for the demonstration's self-checks. Each check compares its values;
 * on a mismatch it formats both sides as text and passes that text to failed_check, which adds the
 * caller's source position as a project-relative "file:line". Numbers are written with
 * std::to_chars and byte spans as bracketed decimal lists, so the reports do not depend on the
 * locale. A check that holds returns an empty optional.
 */
#include "main/self_check.h"

#include <algorithm>
#include <charconv>

namespace gateway_rows {

namespace {

// Compilers record the path they were given, which for an out-of-tree build
// is absolute; the part from the project's top folder is what a developer
// can open.
std::string_view project_path(std::string_view path) {
  // "apps/" is tried before "crates/", and the last occurrence is taken; for example
  // "/build/apps/x/apps/kestrelle_invoice/src/main/demo.cc" becomes
  // "apps/kestrelle_invoice/src/main/demo.cc". A path with neither folder is kept whole.
  for (std::string_view top : {"apps/", "crates/"}) {
    if (const auto at = path.rfind(top); at != std::string_view::npos) return path.substr(at);
  }
  return path;
}

void append_number(std::string& out, std::uint64_t value) {
  // 24 characters hold the 20 digits of the largest uint64, so to_chars cannot run out of room.
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// Bytes {37, 80} become "[37, 80]", and an empty span becomes "[]".
void append_bytes(std::string& out, std::span<const std::uint8_t> bytes) {
  out.push_back('[');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.append(", ");
    append_number(out, bytes[i]);
  }
  out.push_back(']');
}

constexpr std::string_view kEqualityFailed = "assertion `left == right` failed";

}  // namespace

SelfCheckFailure failed_check(std::string text, SourcePosition where) {
  SelfCheckFailure failure;
  failure.location = project_path(where.file);
  failure.location.push_back(':');
  append_number(failure.location, where.line);
  failure.text = std::move(text);
  return failure;
}

std::optional<SelfCheckFailure> check_starts_with(std::span<const std::uint8_t> bytes,
                                                  std::string_view prefix, SourcePosition where) {
  std::string text;
  // span::first needs prefix.size() <= bytes.size(), so a short input is reported before any
  // comparison. For example, a prefix of 5 against 3 bytes gives "range end index 5 out of range
  // for slice of length 3".
  if (bytes.size() < prefix.size()) {
    text = "range end index ";
    append_number(text, prefix.size());
    text += " out of range for slice of length ";
    append_number(text, bytes.size());
    return failed_check(std::move(text), where);
  }
  const std::span<const std::uint8_t> head = bytes.first(prefix.size());
  // The prefix's chars are read as unsigned bytes, so both sides print as numbers from 0 to 255
  // and compare byte for byte.
  const std::span<const std::uint8_t> wanted(reinterpret_cast<const std::uint8_t*>(prefix.data()),
                                             prefix.size());
  if (std::equal(head.begin(), head.end(), wanted.begin())) return std::nullopt;
  text = kEqualityFailed;
  text += "\n  left: ";
  append_bytes(text, head);
  text += "\n right: ";
  append_bytes(text, wanted);
  return failed_check(std::move(text), where);
}

std::optional<SelfCheckFailure> check_equal(std::uint64_t actual, std::uint64_t expected,
                                            SourcePosition where) {
  if (actual == expected) return std::nullopt;
  std::string text(kEqualityFailed);
  text += "\n  left: ";
  append_number(text, actual);
  text += "\n right: ";
  append_number(text, expected);
  return failed_check(std::move(text), where);
}

}  // namespace gateway_rows
