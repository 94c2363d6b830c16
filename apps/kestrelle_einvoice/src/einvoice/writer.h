#pragma once

#include <string>

#include "einvoice/document.h"

namespace einvoice {

// Appends the document as one line of JSON (no newline): every member it
// holds, in the schema's order, then the members the schema does not have,
// as the document gave them. Money is written with two decimals.
void append_document_json(std::string& out, const Document& doc);

// A JSON Schema (2020-12, the dialect MCP hosts assume, so it names no
// $schema) with the same field rules the checks apply to the schema's facts:
// types, required members, lengths, patterns, enumerations and ranges, and
// each member's meaning to the portal. Computed members are not required, as
// the checks do not require them before pricing. It is the tools' input
// schema of a document, prepare_einvoice's output schema and the yardstick's
// schema in the benchmark.
std::string document_json_schema();

}  // namespace einvoice
