#pragma once

#include <cstddef>
#include <string_view>

// What the server accepts from a host in one message. Both limits are far
// above anything a tool call needs, and both are checked before the JSON
// parser sees the line, so that a hostile or broken host costs at most one
// line's worth of memory and no deep recursion anywhere.

// The longest line, without its line feed, that is parsed at all.
inline constexpr std::size_t kMaxLineBytes = std::size_t{4} << 20;

// The deepest nesting of arrays and objects in one message; a tool call
// needs four levels.
inline constexpr int kMaxNesting = 64;

// Whether the arrays and objects of `text` nest deeper than `limit`, counted
// by one pass over the bytes outside strings. The text need not be valid
// JSON: the parser judges that afterwards, and only ever sees text that
// passed here.
bool nests_deeper_than(std::string_view text, int limit);
