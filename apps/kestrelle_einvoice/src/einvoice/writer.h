#pragma once

#include <string>

#include "einvoice/document.h"

namespace einvoice {

// Appends the document as one line of JSON (no newline): every member it
// holds, in the schema's order, then the members the schema does not have,
// as the document gave them. Money is written with two decimals.
void append_document_json(std::string& out, const Document& doc);

// A JSON Schema (draft-07) with the same field rules the checks apply to the
// schema's facts: types, required members, lengths, patterns, enumerations
// and ranges. Used as the yardstick's schema in the benchmark.
std::string document_json_schema();

}  // namespace einvoice
