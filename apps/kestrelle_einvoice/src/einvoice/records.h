#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "einvoice/check.h"
#include "einvoice/finding.h"
#include "einvoice/gstin.h"

// The records of the e-invoice engine's results, each described once
// (base/record.h): check's --json lines and the check_einvoice and
// check_gstin tools' records are written from these lists, and the tools'
// output schemas read off them. A record views what the run holds; it owns
// nothing.

namespace einvoice {

// One document's check: its label, whether it has no error, its IRN where
// one can be computed, and its findings. Nothing checked on this machine is
// registered, so `registered` is always false.
struct DocumentCheck {
  std::string_view document;
  bool valid = false;
  std::string_view irn;  // empty: no IRN can be computed
  std::span<const Finding> findings;
};

template <typename Visitor>
void describe(Visitor& v, const DocumentCheck& r) {
  v.text("document", r.document);
  v.boolean("valid", r.valid);
  v.nullable_text("irn", r.irn.empty() ? std::nullopt : std::optional<std::string_view>(r.irn));
  v.boolean("registered", false);
  v.list("findings", r.findings);
}

// A run of one document (a tool call): its check, and what only the portal
// can check, so that a valid answer is not read as having passed those
// checks.
struct SingleDocumentCheck {
  DocumentCheck check;
};

template <typename Visitor>
void describe(Visitor& v, const SingleDocumentCheck& r) {
  describe(v, r.check);
  v.texts("left_to_portal", kLeftToPortal);
}

// The object that closes check's --json output: the counts of the run, that
// nothing was registered, and what only the portal can check.
struct CheckRun {
  std::size_t documents = 0;
  std::size_t valid = 0;
  std::size_t with_errors = 0;
  std::size_t warnings = 0;
};

template <typename Visitor>
void describe(Visitor& v, const CheckRun& r) {
  v.integer("documents", r.documents);
  v.integer("valid", r.valid);
  v.integer("with_errors", r.with_errors);
  v.integer("warnings", r.warnings);
  v.boolean("registered", false);
  v.texts("left_to_portal", kLeftToPortal);
}

// A run of many documents (a tool call given an array): each document's
// check, then the run's counts and what only the portal can check.
struct ManyDocumentsCheck {
  std::span<const DocumentCheck> checks;
  CheckRun run;
};

template <typename Visitor>
void describe(Visitor& v, const ManyDocumentsCheck& r) {
  v.list("checks", r.checks);
  describe(v, r.run);
}

// A GSTIN as given and what its form says: valid with its kind, state and
// PAN (or TAN), or what is wrong.
struct GstinAnswer {
  std::string_view gstin;
  GstinCheck check;
};

template <typename Visitor>
void describe(Visitor& v, const GstinAnswer& r) {
  using Given = std::optional<std::string_view>;
  const GstinCheck& c = r.check;
  v.text("gstin", r.gstin);
  v.boolean("valid", c.valid);
  v.optional_choice("kind", c.valid ? Given(gstin_kind_id(c.kind)) : std::nullopt, kGstinKindIds);
  v.optional_text("state_code", c.valid ? Given(c.state->code) : std::nullopt);
  v.optional_text("state", c.valid ? Given(c.state->name) : std::nullopt);
  v.optional_text("pan", c.valid && !c.pan.empty() ? Given(c.pan) : std::nullopt);
  v.optional_text("tan", c.valid && c.pan.empty() && !c.tan.empty() ? Given(c.tan) : std::nullopt);
  v.optional_text("problem", c.valid ? std::nullopt : Given(c.problem));
}

}  // namespace einvoice
