#include "einvoice_rows/reference_data.h"

#include <cstdint>

#include "base/json_writer.h"
#include "einvoice/check.h"
#include "einvoice/decimal.h"
#include "einvoice/gstin.h"
#include "einvoice/uqc.h"

namespace einvoice_rows {

using base::JsonStrings;
using base::JsonWriter;

std::string gst_rates_json() {
  std::string text;
  JsonWriter json(text, JsonStrings::document);
  json.begin_object().key("rates").begin_array();
  for (const std::int64_t rate : einvoice::accepted_gst_rates()) {
    json.number_text(einvoice::format_decimal(rate, einvoice::kFineDecimals, false));
  }
  json.end_array().end_object();
  return text;
}

std::string state_codes_json() {
  std::string text;
  JsonWriter json(text, JsonStrings::document);
  json.begin_object().key("states").begin_array();
  for (const einvoice::State& state : einvoice::state_master()) {
    json.begin_object().key("code").string(state.code).key("name").string(state.name).end_object();
  }
  json.end_array().end_object();
  return text;
}

std::string uqc_units_json() {
  std::string text;
  JsonWriter json(text, JsonStrings::document);
  json.begin_object().key("units").begin_array();
  for (const einvoice::Uqc& unit : einvoice::uqc_master()) {
    json.begin_object().key("code").string(unit.code).key("name").string(unit.name).end_object();
  }
  json.end_array().end_object();
  return text;
}

}  // namespace einvoice_rows
