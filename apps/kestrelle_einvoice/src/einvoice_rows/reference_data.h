#pragma once

#include <string>

namespace einvoice_rows {

// The reference data a document is checked against, which kestrelle-einvoice
// publishes beside its tools (einvoice_rows.cc): the GST rates the portal
// accepts, the state master and the unit master, one JSON object each. Each
// is written from the engine's own table, so what a model reads is what the
// checks hold.
std::string gst_rates_json();
std::string state_codes_json();
std::string uqc_units_json();

}  // namespace einvoice_rows
