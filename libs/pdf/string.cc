/*
 * Copies text into a PDF literal string, escaping every backslash and only those parentheses that
 * have no partner within the text.
 */
#include "pdf/string.h"

#include <vector>

namespace pdf {

void append_balanced_literal(std::string& out, std::string_view text) {
  // Text with none of these characters is copied at once, with no allocation.
  if (text.find_first_of("()\\") == std::string_view::npos) {
    out += text;
    return;
  }
  std::vector<bool> needs_escape(text.size(), false);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      open.push_back(i);
    } else if (text[i] == ')') {
      if (open.empty()) {
        needs_escape[i] = true;
      } else {
        open.pop_back();
      }
    } else if (text[i] == '\\') {
      needs_escape[i] = true;
    }
  }
  // Opening parentheses left on the stack never found a partner: "(x))" escapes only its last ')',
  // and "a(b" becomes "a\(b".
  for (std::size_t i : open) needs_escape[i] = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (needs_escape[i]) out += '\\';
    out += text[i];
  }
}

}  // namespace pdf
