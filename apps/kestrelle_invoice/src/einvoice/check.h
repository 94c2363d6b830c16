#pragma once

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
};

// The tax rates (in thousandths of a per cent) the portal accepts on a line
// today, the 40 % rate of 22 September 2025 among them.
bool accepted_gst_rate(std::int64_t rate_milli);

// Appends every finding about a read document: the schema's facts (required
// members, lengths, forms, enumerations, ranges), the GSTINs, state codes and
// PINs, the document's number and date, the HSN codes, the rates, which tax
// applies, and the arithmetic against `pricing` (from price(doc)).
void check_document(const Document& doc, const Pricing& pricing, const CheckOptions& options,
                    std::vector<Finding>& findings);

// Whether `finding` is the notice that computed values are left out, which
// pricing answers, so prepare does not repeat it.
bool is_uncomputed_notice(const Finding& finding);

// The portal's tolerance on computed values: a value within one rupee of the
// computed one is accepted (and named as a warning).
inline constexpr std::int64_t kTolerancePaise = 100;

}  // namespace einvoice
