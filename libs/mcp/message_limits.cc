#include "mcp/message_limits.h"

#include <cmath>
#include <cstdlib>

namespace mcp {

using base::JsonNesting;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte that may stand in a JSON number after its first.
bool continues_number(char c) {
  return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The length of the longest start of `text` that is a JSON number,
// -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?, as the parser's scanner reads it: it
// ends a number where the grammar stops and judges what follows on its own.
std::size_t json_number_length(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (digits() == 0) {
    return 0;
  }
  std::size_t length = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (digits() == 0) return length;
    length = i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return length;
    length = i;
  }
  return length;
}

// Whether the JSON number `text` is beyond the range of a double, judged by
// the same conversion the parser makes.
bool overflows_double(std::string_view text) {
  const std::size_t fraction = text.find_first_of(".eE");
  const bool has_exponent = text.find_first_of("eE") != std::string_view::npos;
  const std::size_t whole_digits =
      (fraction == std::string_view::npos ? text.size() : fraction) - (text[0] == '-');
  // Without an exponent, 308 digits stay below the largest double.
  if (!has_exponent && whole_digits <= 308) return false;
  const std::string copy(text);
  return std::isinf(std::strtod(copy.c_str(), nullptr));
}

}  // namespace

bool is_integer_text(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

ScreenedLine screen_line(std::string_view line) {
  ScreenedLine screened;
  screened.line = line;
  const auto replace = [&](std::size_t at, std::string_view with) {
    if (screened.rewritten.empty()) screened.rewritten.assign(line);
    screened.rewritten.replace(at, with.size(), with);
  };
  JsonNesting nesting;
  std::size_t numbers = 0;
  // Where the string being read began, the last string closed at the top
  // level of the message, and whether the value being read is that of the
  // key "id".
  std::size_t string_start = 0;
  std::string_view last_string;
  bool id_value = false;
  // The end of the surrogate pair being read: its low half is no lone one.
  std::size_t pair_end = 0;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (!nesting.in_string && (c == '-' || is_digit(c))) {
      std::size_t end = i;
      while (end < line.size() && continues_number(line[end])) ++end;
      const std::string_view number = line.substr(i, json_number_length(line.substr(i, end - i)));
      if (nesting.depth == 1 && id_value) screened.id_number = number;
      if (!number.empty() && overflows_double(number)) {
        screened.infinities.push_back({numbers, c == '-'});
        std::string zero(number.size(), ' ');
        zero[0] = '0';
        replace(i, zero);
      }
      ++numbers;
      i = end;
      continue;
    }
    if (nesting.in_string && !nesting.escaped && c == '\\' && i >= pair_end) {
      const long unit = escaped_unit(line, i);
      if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(line, i + 6))) {
        pair_end = i + 12;
      } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
        replace(i, "\\ufffd");
      }
    }
    switch (nesting.read(c)) {
      case JsonNesting::Byte::string_opens:
        string_start = i + 1;
        break;
      case JsonNesting::Byte::string_closes:
        if (nesting.depth == 1) last_string = line.substr(string_start, i - string_start);
        break;
      case JsonNesting::Byte::other:
        if (nesting.depth == 1 && c == ':') {
          id_value = last_string == "id";
        } else if (nesting.depth == 1 && c == ',') {
          id_value = false;
        }
        break;
      default:
        break;
    }
    ++i;
  }
  return screened;
}

void IdScan::read(std::string_view piece) {
  constexpr std::string_view kId = "id";
  const auto keep = [this](char c) {
    value.push_back(c);
    if (value.size() > kMaxScannedIdBytes) {
      capturing = false;
      value.clear();
    }
  };
  for (const char c : piece) {
    if (!began) {
      if (is_blank(c)) continue;
      began = true;
      in_object = c == '{';
    }
    if (!in_object) return;
    if (capturing && !nesting.in_string) {
      // A number ends at the first byte that cannot continue it.
      if (continues_number(c)) {
        keep(c);
        continue;
      }
      capturing = false;
      usable = true;
    }
    const int depth = nesting.depth;  // the depth this byte stands at
    const bool in_string = nesting.in_string;
    const JsonNesting::Byte byte = nesting.read(c);
    if (depth != 1) continue;
    if (in_string) {
      if (capturing) {
        keep(c);
        if (byte == JsonNesting::Byte::string_closes && capturing) {
          capturing = false;
          usable = true;
        }
      } else if (reading_key) {
        if (byte == JsonNesting::Byte::string_closes) {
          reading_key = false;
          last_key_is_id = key_is_id_so_far && key_length == kId.size();
        } else if (key_length < kId.size() && c == kId[key_length]) {
          ++key_length;
        } else {
          key_is_id_so_far = false;
        }
      }
      continue;
    }
    if (is_blank(c)) continue;
    if (after_colon && last_key_is_id) {
      // The first byte of the id's value tells whether it can be an id.
      last_key_is_id = false;
      value.clear();
      usable = false;
      if (c == '"' || c == '-' || is_digit(c)) {
        capturing = true;
        keep(c);
      }
      continue;
    }
    if (byte == JsonNesting::Byte::string_opens && !after_colon) {
      reading_key = true;
      key_length = 0;
      key_is_id_so_far = true;
    } else if (c == ':') {
      after_colon = true;
    } else if (c == ',') {
      after_colon = false;
      last_key_is_id = false;
    }
  }
}

std::string_view IdScan::id() const {
  // A number may end the line.
  const bool read_whole = usable || (capturing && !nesting.in_string);
  return read_whole ? std::string_view(value) : std::string_view();
}

}  // namespace mcp
