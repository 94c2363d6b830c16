#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "einvoice/check.h"
#include "einvoice/document.h"
#include "einvoice/finding.h"

// The batch operations over files of documents, for any front end: each
// reads its inputs as a stream (one JSON document or JSON Lines per input),
// writes its report lines to the sink it is handed and returns a summary
// whose status says the worst that happened.

namespace einvoice {

// Where reports go. `write` returns false once writing has failed.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual bool write(std::string_view text) = 0;
};

struct BatchSummary {
  std::size_t documents = 0;  // documents read (unreadable ones included)
  std::size_t valid = 0;      // without an error
  std::size_t with_errors = 0;
  std::size_t warnings = 0;    // warnings over all documents
  std::size_t duplicates = 0;  // documents with the key of an earlier one
  std::size_t inputs_unreadable = 0;
  // The duplicate check remembers a fingerprint of each distinct document
  // key; these say how many keys and how many bytes its table takes.
  std::size_t distinct_keys = 0;
  std::size_t key_table_bytes = 0;
  int status = base::kExitSuccess;
  std::string failure;  // what went wrong with an input or output, as a line of text
};

// Remembers documents' duplicate keys as 64-bit fingerprints, 8 bytes a
// slot in one open-addressing table that doubles when three quarters full:
// the only memory of a batch that grows with its size.
class DuplicateKeys {
 public:
  // Remembers `fingerprint`; false when it was already there.
  bool insert(std::uint64_t fingerprint);
  std::size_t size() const { return count_; }
  std::size_t bytes() const { return slots_.size() * sizeof(std::uint64_t); }

 private:
  void grow();
  std::vector<std::uint64_t> slots_;  // 0 marks an empty slot
  std::size_t count_ = 0;
};

// One document of a run as `for_each_document` hands it on: read, priced
// and checked, an earlier document of the run with its key included.
struct RunDocument {
  const std::string& label;  // the input and the line the document starts on
  Document& doc;
  Pricing& pricing;
  std::vector<Finding>& findings;
  bool read = false;  // false: `doc` is not to be used
};

// Reads the text of one document of an input into `doc`, appending what is
// wrong with its form; false when there is no document to price and check.
// Left empty, the text is an e-invoice document, read by a DocumentReader;
// the facts a document is drafted from (draft.h) are read by another.
using ReadDocument =
    std::function<bool(std::string_view text, Document& doc, std::vector<Finding>& findings)>;

// Keeps the worse of the summary's status and `status`: a failed write, then
// an unreadable font, an output, an input, a document.
void worsen(BatchSummary& summary, int status);

// Inputs are paths; "-" is standard input.

// Hands each document of `inputs` to `each`, in order, and stops early when
// `each` returns false. Inputs that cannot be read are reported to `report`.
BatchSummary for_each_document(const std::vector<std::string>& inputs, const CheckOptions& options,
                               ReportSink& report, const std::function<bool(RunDocument&)>& each);

// Hands on each of `texts`, the JSON text of one document each, read,
// priced and checked as for_each_document does (duplicates across them
// included), with its label of `labels`; stops early when `each` returns
// false.
BatchSummary for_each_text(const std::vector<std::string>& texts,
                           const std::vector<std::string>& labels, const CheckOptions& options,
                           const std::function<bool(RunDocument&)>& each);

// The report of check, or with `json` one DocumentCheck record (records.h)
// a line.
BatchSummary check_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                          bool json, ReportSink& report);

// Writes every document priced (JSON Lines) to `output_path`, or to `output`
// when the path is empty or "-"; only when no document has an error, and then
// whole: through a temporary file in the output's folder renamed into place
// (or a spool file copied to `output`). An output that is one of the inputs
// is refused. Findings go to `report`. Each text is read by `read`.
BatchSummary prepare_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                            const std::string& output_path, ReportSink& output, ReportSink& report,
                            const ReadDocument& read = {});

// One line per document the portal would take: its number and its IRN. A
// document with an error (checked as check_inputs checks it) gets its error
// findings in `report` instead, and no IRN.
BatchSummary irn_inputs(const std::vector<std::string>& inputs, const CheckOptions& options,
                        ReportSink& output, ReportSink& report);

// One line per GSTIN: valid with its kind, state and PAN (or TAN), or what is
// wrong.
BatchSummary gstin_report(const std::vector<std::string>& gstins, ReportSink& output);

// The closing line of a report, which says what the result is and is not;
// check's names what only the portal can check, once for the run.
std::string check_summary_line(const BatchSummary& summary);

// What only the portal can check (kLeftToPortal), as one line of text.
std::string left_to_portal_line();

// Prepare's closing line; `made` says what was done to each document
// ("priced", or "drafted and priced").
std::string prepare_summary_line(const BatchSummary& summary, std::string_view made = "priced");

// One finding as the text report prints it:
// "DOCUMENT PATH: severity [code]: message".
void append_finding_line(std::string& out, std::string_view document, const Finding& finding);

}  // namespace einvoice
