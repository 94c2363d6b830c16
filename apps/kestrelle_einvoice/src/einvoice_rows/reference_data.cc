/*
 * Writes the reference tables as JSON text, one object per call, read directly from the einvoice
 * engine's own tables. The accepted GST rates become a bare array of numbers, and the state and
 * unit masters become arrays of code and name pairs through one shared template.
 */
#include "einvoice_rows/reference_data.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "base/json_writer.h"
#include "einvoice/check.h"
#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/uqc.h"

namespace einvoice_rows {

using base::JsonStrings;
using base::JsonWriter;

namespace {

// A master of codes, each with its name, as {"<key>":[{"code":…,"name":…},…]}.
template <typename Entry>
std::string code_list(std::string_view key, std::span<const Entry> master) {
  std::string text;
  JsonWriter json(text, JsonStrings::document);
  json.begin_object().key(key).begin_array();
  for (const Entry& entry : master) {
    // Each entry becomes an object of two strings, in the master's own order.
    json.begin_object().key("code").string(entry.code).key("name").string(entry.name).end_object();
  }
  json.end_array().end_object();
  return text;
}

}  // namespace

std::string gst_rates_json() {
  std::string text;
  JsonWriter json(text, JsonStrings::document);
  json.begin_object().key("rates").begin_array();
  // Rates go in as number text rather than strings, in the fixed-point form format_decimal gives
  // at kFineDecimals.
  for (const std::int64_t rate : einvoice::accepted_gst_rates()) {
    json.number_text(einvoice::format_decimal(rate, einvoice::kFineDecimals, false));
  }
  json.end_array().end_object();
  return text;
}

std::string state_codes_json() { return code_list("states", einvoice::state_master()); }

std::string uqc_units_json() { return code_list("units", einvoice::uqc_master()); }

}  // namespace einvoice_rows
