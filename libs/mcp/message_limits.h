#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_nesting.h"

namespace mcp {

// What the server accepts from a host in one message. Both limits are far
// above anything a tool call needs, and both are checked before the JSON
// parser sees the line, so that a hostile or broken host costs at most one
// line's worth of memory and no deep recursion anywhere.

// The longest line, without its line feed, that is parsed at all.
inline constexpr std::size_t kMaxLineBytes = std::size_t{4} << 20;

// The deepest nesting of arrays and objects in one message; a tool call
// needs four levels.
inline constexpr int kMaxNesting = 64;

// The nesting is counted by nests_deeper_than (base/json_nesting.h) before
// the parser sees a line, and the parser only ever sees text that passed.

// What one pass over a line finds that the JSON parser would refuse although
// a host may well send it, and the parser's view of the line.
//
// - A lone UTF-16 surrogate escape ("\ud83e", half an emoji cut by a
//   JavaScript client) is read as U+FFFD, as the web's own UTF-8 encoder
//   does with a lone surrogate.
// - A number beyond the range of a double (1e309, a 400-digit integer) is
//   valid JSON; it is read as the command line reads it, as infinity of its
//   sign. The parser sees a 0 padded to the same length in its place, and the
//   server puts the infinity back by the number's place in the line.
// - An integer id beyond 64 bits is kept as written, to be echoed exactly.
//
// Replacements keep every byte where it was, so that the column of a syntax
// error is the column in the host's line.
struct ScreenedLine {
  std::string_view line;
  std::string rewritten;  // the parser's text, when it differs from `line`
  // Each number beyond the range of a double, by its place among all the
  // numbers of the line in order (0 the first), with its sign.
  struct Infinity {
    std::size_t place;
    bool negative;
  };
  std::vector<Infinity> infinities;
  // The text of a number given as the top-level "id", the last one if the
  // key repeats.
  std::string_view id_number;

  std::string_view parser_text() const { return rewritten.empty() ? line : rewritten; }
};

// `line` must outlive the result.
ScreenedLine screen_line(std::string_view line);

// The longest id read from a line that is never parsed. Hosts number their
// requests or name them with a short string; a longer id is not looked for.
inline constexpr std::size_t kMaxScannedIdBytes = 1024;

// Reads the "id" of a message's top-level object without parsing the
// message, for a line refused before the parser sees it (longer than
// kMaxLineBytes, or nested deeper than kMaxNesting): answered with the id it
// was sent with, the refusal reaches the request that waits for it, where an
// answer with a null id is one no host can match and the request waits out
// its time. The line is read in pieces as it arrives, so an overlong one is
// never held whole, and wherever the id stands: JavaScript clients write it
// after the parameters. As the parser would, the last "id" member counts.
struct IdScan {
  base::JsonNesting nesting;
  bool began = false;      // a byte other than white space has been read
  bool in_object = false;  // the message is an object
  // The top-level key being read, as far as it still spells "id".
  bool reading_key = false;
  std::size_t key_length = 0;
  bool key_is_id_so_far = false;
  bool last_key_is_id = false;
  bool after_colon = false;  // between a top-level key's ':' and the next ','
  // The text of the last top-level "id" value, a string with its quotes or a
  // number; `capturing` while it is being read.
  std::string value;
  bool capturing = false;
  bool usable = false;  // the value read whole, a string or a number

  void read(std::string_view piece);
  // The id's JSON text as written, or empty when the message has no id that
  // could be read.
  std::string_view id() const;
};

// Whether `text` is an integer as JSON writes one: an optional minus sign and
// digits only.
bool is_integer_text(std::string_view text);

}  // namespace mcp
