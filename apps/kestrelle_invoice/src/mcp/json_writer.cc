/*
 * Writes JSON by appending to the string out_. Its one piece of state, after_value_, is set after
 * each complete value and cleared after an opening bracket or a key, so separate() adds a comma
 * only between siblings. Nesting and key/value order are not checked; callers must make the calls
 * in a valid order. Valid UTF-8 strings are escaped here and other strings go through nlohmann's
 * replacing writer. Non-finite numbers become null.
 */
#include "mcp/json_writer.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "text/unicode_text.h"

namespace {

// Appends `text` as the inside of a JSON string: quotes, backslashes and
// control characters escaped, everything else as it is.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // `run` marks the start of the bytes not yet copied, so each unescaped stretch is appended in
  // one call. For example, a"b appends "a", then \", sets run to 2, and finally appends "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Every byte from 0x20 upward, including the bytes of multibyte UTF-8 sequences, passes
    // through unchanged; only quotes, backslashes and control characters are escaped.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  out.append(text.substr(run));
}

}  // namespace

// The first value after an opening bracket or a key gets no comma.
void JsonWriter::separate() {
  if (after_value_) out_ += ',';
}

JsonWriter& JsonWriter::begin_object() {
  separate();
  out_ += '{';
  after_value_ = false;
  return *this;
}

// Closing brackets skip separate(), so a comma never comes before one.
JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  separate();
  out_ += '[';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  after_value_ = true;
  return *this;
}

// The key goes through string() and so gets a comma after a sibling. Clearing the flag afterwards
// stops the value from getting one.
JsonWriter& JsonWriter::key(std::string_view name) {
  string(name);
  out_ += ':';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  // Unchecked bytes copied into the output could make the JSON invalid, so only valid UTF-8 takes
  // the fast path.
  if (is_valid_utf8(text)) {
    out_ += '"';
    append_escaped(out_, text);
    out_ += '"';
  } else {
    // Rare enough (only text the engine cut badly could get here) to leave
    // to the library's replacing writer.
    out_ += nlohmann::json(std::string(text))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  // JSON has no literal for NaN or the infinities, so these values become null. Finite values use
  // to_chars' shortest round-trip form, for example 0.1 as "0.1" and -0.0 as "-0".
  if (!std::isfinite(value)) return null();
  separate();
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out_.append(text, end);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::integer(std::uint64_t value) {
  separate();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out_.append(text, end);
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) { return raw(value ? "true" : "false"); }

JsonWriter& JsonWriter::null() { return raw("null"); }

// The text is appended verbatim without any check, so callers must pass well-formed JSON.
JsonWriter& JsonWriter::raw(std::string_view json) {
  separate();
  out_ += json;
  after_value_ = true;
  return *this;
}
