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

}  // namespace einvoice
