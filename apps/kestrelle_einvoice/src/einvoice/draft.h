#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "einvoice/document.h"
#include "einvoice/finding.h"

// A document drafted from the facts a person gives: the seller and the buyer,
// the document's type, number and date, and each line's description, HSN or
// SAC, quantity, unit, price and rate. What the portal derives from those
// facts is filled in here: each party's state from its GSTIN, the place of
// supply from the buyer's state, the supply type, each line's serial number
// and whether it is a service; pricing and checking then go as for any
// document.

namespace einvoice {

class FactsReader {
 public:
  FactsReader();
  ~FactsReader();
  FactsReader(const FactsReader&) = delete;
  FactsReader& operator=(const FactsReader&) = delete;

  // Reads the facts (one JSON object) and drafts into `doc` (emptied first)
  // the document they describe, its computed values left for pricing.
  // Appends what is wrong with the facts' form to `findings` (text that is
  // not JSON, a member of the wrong type, a number with too many decimals, a
  // member given twice or one the facts do not have) with its path among the
  // facts ("lines[2].quantity"); what is wrong with the document itself is
  // for check_document to find. Numbers are read from their text, exactly.
  // Returns false when the text is not a JSON object at all.
  bool read(std::string_view text, Document& doc, std::vector<Finding>& findings);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The JSON Schema (2020-12) of the facts, from the same list of members the
// reader reads, each with what it means and the document member it fills.
std::string facts_json_schema();

}  // namespace einvoice
