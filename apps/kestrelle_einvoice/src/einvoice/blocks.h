#pragma once

#include <vector>

#include "einvoice/document.h"
#include "einvoice/finding.h"

// The blocks the engine carries through as the document wrote them (PayDtls,
// RefDtls, AddlDocDtls, and each item's BchDtls and AttribDtls), checked
// against the schema's facts about their members, and the rules the portal
// applies across the members of EwbDtls.

namespace einvoice {

// Appends the findings about those blocks: types, required members, lengths,
// the text pattern (no double quote; no backslash, which the portal refuses
// although the pattern allows it), numbers' ranges and decimals, dates
// written dd/mm/yyyy, and members not in the schema or spelt in another
// case. For EwbDtls, the rules that decide whether the portal can make the
// e-way bill: the portal still issues the IRN when one fails and answers the
// e-way bill's error beside it, so those are warnings with the portal's code.
void check_blocks(const Document& doc, std::vector<Finding>& findings);

}  // namespace einvoice
