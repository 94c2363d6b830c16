#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "einvoice/finding.h"
#include "einvoice/writer.h"

namespace einvoice_rows {

// The records of render_tax_invoice and draft_einvoice, each described once
// (base/record.h): the tool's record and its output schema.

// A document rendered as a tax invoice: its number, the PDF's file name,
// pages and size, whether it carries the portal's answer (and then the IRN
// it prints), and the findings shown with it.
struct TaxInvoiceRecord {
  std::string_view document_number;
  std::string_view file_name;
  std::size_t pages = 0;
  std::size_t bytes = 0;
  std::optional<std::string_view> irn;  // the portal's, when registered
  std::span<const einvoice::Finding> findings;
};

template <typename Visitor>
void describe(Visitor& v, const TaxInvoiceRecord& r) {
  v.text("document_number", r.document_number);
  v.text("file_name", r.file_name);
  v.integer("pages", r.pages);
  v.integer("bytes", r.bytes);
  v.boolean("registered", r.irn.has_value());
  v.nullable_text("irn", r.irn);
  v.list("findings", r.findings);
}

// A document drafted from facts: whether it has no error, the IRN the portal
// will compute for it, its findings, and the priced document itself, which
// only a document without an error has (a document with one is not yet
// complete, so no document of the schema).
struct DraftRecord {
  bool valid = false;
  std::string_view irn;  // empty: no IRN can be computed
  std::span<const einvoice::Finding> findings;
  std::optional<std::string_view> document;  // JSON text
};

template <typename Visitor>
void describe(Visitor& v, const DraftRecord& r) {
  v.boolean("valid", r.valid);
  v.nullable_text("irn", r.irn.empty() ? std::nullopt : std::optional<std::string_view>(r.irn));
  v.list("findings", r.findings);
  v.nullable_json("document", r.document, einvoice::document_json_schema);
}

}  // namespace einvoice_rows
