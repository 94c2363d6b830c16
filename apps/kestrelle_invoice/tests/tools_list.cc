/*
 * Turns the compact tools/list result into the laid-out text committed to the file, and back
 * again. end_of_value finds where a compact JSON value ends, and lay_out uses it to walk a
 * container member by member, breaking only containers that would pass kWidth columns. drop_layout
 * strips each line feed together with the spaces after it, which undoes both that layout and the
 * final line feed lay_out_tools_list adds.
 */
#include "tools_list.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

namespace {

// Lines wider than this are broken at their members.
constexpr std::size_t kWidth = 100;

// The end of the value that starts at `at` in compact JSON.
std::size_t end_of_value(std::string_view text, std::size_t at) {
  // A backslash skips the byte after it, so an escaped quote does not end the string; the result
  // is one past the closing quote.
  if (text[at] == '"') {
    ++at;
    while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
    return at + 1;
  }
  // Strings met inside are skipped whole, so brackets within them never change the depth.
  if (text[at] == '{' || text[at] == '[') {
    int depth = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (c == '"') {
        at = end_of_value(text, at);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++at;
      if (depth == 0) return at;
    }
    return at;
  }
  while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']') ++at;
  return at;
}

// Writes the value `text` (one whole value) at `indent` into `out`, whose
// current line already holds `column` characters.
void lay_out(std::string_view text, std::size_t indent, std::size_t column, std::string& out) {
  // Written whole when it is not a container, or fits in the rest of the line (at column 90, 10
  // bytes end at exactly 100 and still fit), or is an empty {} or [].
  if ((text[0] != '{' && text[0] != '[') || column + text.size() <= kWidth || text.size() == 2) {
    out += text;
    return;
  }
  const bool object = text[0] == '{';
  out += text[0];
  const std::string inner(indent + 2, ' ');
  std::size_t at = 1;
  while (at < text.size() - 1) {
    out += '\n';
    out += inner;
    std::size_t line = inner.size();
    if (object) {
      // Compact JSON puts the colon right after the key's closing quote, hence the one extra byte.
      const std::size_t key_end = end_of_value(text, at) + 1;  // with its colon
      out += text.substr(at, key_end - at);
      line += key_end - at;
      at = key_end;
    }
    const std::size_t end = end_of_value(text, at);
    // The member's own width test starts from the column after its key.
    lay_out(text.substr(at, end - at), indent + 2, line, out);
    at = end;
    if (text[at] == ',') {
      out += ',';
      ++at;
    }
  }
  out += '\n';
  out += std::string(indent, ' ');
  out += text.back();
}

}  // namespace

// The path is fixed when the tests are built.
std::string tools_list_path() { return KESTRELLE_TOOLS_LIST; }

// A file that cannot be opened gives an empty text rather than a failure.
std::string committed_tools_list() {
  std::string text;
  if (std::FILE* file = std::fopen(KESTRELLE_TOOLS_LIST, "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return drop_layout(text);
}

std::string lay_out_tools_list(std::string_view compact) {
  std::string out;
  lay_out(compact, 0, 0, out);
  return out + '\n';
}

std::string drop_layout(std::string_view laid_out) {
  std::string text;
  for (std::size_t at = 0; at < laid_out.size(); ++at) {
    if (laid_out[at] != '\n') {
      text += laid_out[at];
      continue;
    }
    while (at + 1 < laid_out.size() && laid_out[at + 1] == ' ') ++at;
  }
  return text;
}

}  // namespace test_support
