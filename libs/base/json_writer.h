#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_string.h"

namespace base {

// Writes JSON text straight into a string, for the answers the server sends
// on every call and the documents and records of the e-invoice engine:
// building a document tree first and printing it afterwards cost more than
// the engine's work for a call.
//
// Members and elements are separated as they are written; the caller keeps
// keys and values paired and containers balanced.
class JsonWriter {
 public:
  // Strings are written in `form` (the tool server's unless told).
  explicit JsonWriter(std::string& out, JsonStrings form = JsonStrings::wire)
      : out_(out), form_(form) {}

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The member name for the value written next.
  JsonWriter& key(std::string_view name);

  // In the tool server's form, text that is not well-formed UTF-8 is written
  // with U+FFFD in place of each broken sequence, so that the answer stays
  // valid JSON.
  JsonWriter& string(std::string_view text);
  // The shortest text that reads back to the same double; null when the
  // value is not finite, which JSON cannot hold.
  JsonWriter& number(double value);
  JsonWriter& integer(std::uint64_t value);
  // A number written as JSON text already, such as an amount in exact
  // decimals that a double would not hold.
  JsonWriter& number_text(std::string_view text) { return raw(text); }
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // A value that is JSON text already.
  JsonWriter& raw(std::string_view json);

 private:
  void separate();

  std::string& out_;
  JsonStrings form_;
  bool after_value_ = false;
};

}  // namespace base
