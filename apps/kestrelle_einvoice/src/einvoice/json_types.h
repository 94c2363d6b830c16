#pragma once

#include <simdjson.h>

namespace einvoice {

// A JSON value's type as a finding names it ("a string", "null").
inline const char* json_type_name(simdjson::ondemand::json_type type) {
  switch (type) {
    case simdjson::ondemand::json_type::array:
      return "an array";
    case simdjson::ondemand::json_type::object:
      return "an object";
    case simdjson::ondemand::json_type::number:
      return "a number";
    case simdjson::ondemand::json_type::string:
      return "a string";
    case simdjson::ondemand::json_type::boolean:
      return "true or false";
    case simdjson::ondemand::json_type::null:
      return "null";
  }
  return "a value";
}

// A value whose type reads as null, confirmed to be the literal `null` (the
// type is told from its first character alone): an error when it is not.
inline simdjson::error_code confirm_null(simdjson::ondemand::value& value) {
  bool null = false;
  if (const simdjson::error_code error = value.is_null().get(null)) return error;
  return null ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
}

}  // namespace einvoice
