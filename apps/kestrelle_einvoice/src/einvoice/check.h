#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "einvoice/date.h"
#include "einvoice/document.h"
#include "einvoice/finding.h"
#include "einvoice/price.h"

namespace einvoice {

struct CheckOptions {
  // The day the document is checked on: a document may not be dated after
  // it, and one dated more than 30 days before it is past the reporting limit
  // of large taxpayers. Given, not read from the clock, so runs repeat.
  CivilDate today;
  // The document is meant for the portal's sandbox, whose test GSTINs need
  // not follow the production form (a 0 for the entity number, a wrong check
  // character): what is wrong with a GSTIN's form is then a warning.
  bool sandbox = false;
  // What fills in the computed values, as the user calls it: the notice of
  // values left out names it (the command, or the tool).
  std::string_view pricer = "prepare";
};

// The tax rates (in thousandths of a per cent) the portal accepts on a line
// today, the 40 % rate of 22 September 2025 among them.
bool accepted_gst_rate(std::int64_t rate_milli);
// All of them, from the lowest.
std::span<const std::int64_t> accepted_gst_rates();

// Appends every finding about a read document: the schema's facts (required
// members, lengths, forms, enumerations, ranges), the GSTINs, state codes and
// PINs, the document's number and date, the HSN codes, the rates, which tax
// applies, and the arithmetic against `pricing` (from price(doc)).
void check_document(const Document& doc, const Pricing& pricing, const CheckOptions& options,
                    std::vector<Finding>& findings);

// Whether `finding` is the notice that computed values are left out, which
// pricing answers, so prepare does not repeat it.
bool is_uncomputed_notice(const Finding& finding);

// The portal's published tolerance on a computed value: from its whole rupees
// less one to its next whole rupee plus one, so a computed 2345.04 accepts
// anything from 2344.00 to 2347.00. A value inside the band but not equal is
// named as a warning.
struct ToleranceBand {
  std::int64_t low = 0, high = 0;  // paise, both accepted
};
ToleranceBand tolerance_band(std::int64_t computed_paise);

// The checks the portal makes against its live registers, which no offline
// check can make: a run names them once, so that a clean result is not read
// as having passed them.
inline constexpr std::string_view kLeftToPortal[] = {
    "whether each GSTIN (the ship-to one too) is registered and active (3028, 3029)",
    "the supplier's taxpayer type (2300, 3026)",
    "whether each HSN code is in the portal's HSN master (2176)",
    "whether the document number was registered before (2150)",
};

}  // namespace einvoice
