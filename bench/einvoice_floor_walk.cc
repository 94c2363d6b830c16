// Compiled once as it is and once with -march=x86-64-v3 and
// EINVOICE_FLOOR_V3 defined, which names the second copy's functions.
#include <simdjson.h>

#include "einvoice_floor.h"

#ifdef EINVOICE_FLOOR_V3
#define FLOOR_WALK floor_v3
#define LEAN_WALK lean_v3
#define WALK_NAMESPACE v3
#else
#define FLOOR_WALK floor_baseline
#define LEAN_WALK lean_baseline
#define WALK_NAMESPACE baseline
#endif

namespace einvoice_floor {
namespace WALK_NAMESPACE {
namespace {

namespace od = simdjson::ondemand;

template <bool kLean>
simdjson::error_code touch(od::value value, long& sum) {
  od::json_type type;
  if (auto error = value.type().get(type)) return error;
  switch (type) {
    case od::json_type::object: {
      od::object object;
      if (auto error = value.get_object().get(object)) return error;
      for (auto field_result : object) {
        od::field field;
        if (auto error = std::move(field_result).get(field)) return error;
        if constexpr (kLean) {
          sum += static_cast<unsigned char>(*field.key().raw());
        } else {
          std::string_view key;
          if (auto error = field.unescaped_key().get(key)) return error;
          sum += static_cast<long>(key.size());
        }
        if (auto error = touch<kLean>(field.value(), sum)) return error;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::array: {
      od::array array;
      if (auto error = value.get_array().get(array)) return error;
      for (auto element : array) {
        od::value item;
        if (auto error = std::move(element).get(item)) return error;
        if (auto error = touch<kLean>(item, sum)) return error;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::string: {
      std::string_view text;
      if (auto error = value.get_string().get(text)) return error;
      sum += static_cast<long>(text.size());
      return simdjson::SUCCESS;
    }
    case od::json_type::number: {
      if constexpr (kLean) {
        sum += static_cast<long>(value.raw_json_token().size());
      } else {
        double number;
        if (auto error = value.get_double().get(number)) return error;
        sum += number > 0;
      }
      return simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
      bool flag;
      if (auto error = value.get_bool().get(flag)) return error;
      sum += flag;
      return simdjson::SUCCESS;
    }
    case od::json_type::null: {
      bool null;
      if (auto error = value.is_null().get(null)) return error;
      return simdjson::SUCCESS;
    }
  }
  return simdjson::SUCCESS;
}

template <bool kLean>
long walk(const Lines& input) {
  od::parser parser;
  long sum = 0;
  for (std::string_view line : input.lines) {
    const std::size_t offset = static_cast<std::size_t>(line.data() - input.data);
    od::document document;
    od::object root;
    if (parser.iterate(line.data(), line.size(), input.capacity - offset).get(document) ||
        document.get_object().get(root)) {
      return -1;
    }
    for (auto field_result : root) {
      od::field field;
      if (std::move(field_result).get(field)) return -1;
      if constexpr (kLean) {
        sum += static_cast<unsigned char>(*field.key().raw());
      } else {
        std::string_view key;
        if (field.unescaped_key().get(key)) return -1;
        sum += static_cast<long>(key.size());
      }
      if (touch<kLean>(field.value(), sum)) return -1;
    }
  }
  return sum;
}

}  // namespace
}  // namespace WALK_NAMESPACE

long FLOOR_WALK(const Lines& input) { return WALK_NAMESPACE::walk<false>(input); }
long LEAN_WALK(const Lines& input) { return WALK_NAMESPACE::walk<true>(input); }

}  // namespace einvoice_floor
