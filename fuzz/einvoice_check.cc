/*
 * Fuzz check for the e-invoice reader, returning the first problem found as text or an empty
 * string. The input is read as a document: a failed read must end with an error finding at "$",
 * and a successful read of text that is not JSON is itself a problem. A read document is priced,
 * checked, filled in, written as JSON and read back, and if it had no error it must still have
 * none. The same input is then read as drafting facts and goes through the same pricing round
 * trip.
 */
#include <string>
#include <string_view>
#include <vector>

#include "einvoice/check.h"
#include "einvoice/draft.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/syntax.h"
#include "einvoice/writer.h"
#include "fuzz_checks.h"

namespace fuzz_checks {

namespace {

// One options value with a fixed date is shared by every check_document call here, so a document
// and its read-back copy are checked alike.
constexpr einvoice::CheckOptions kOptions{einvoice::CivilDate{2026, 12, 15}};

// A finding needs both a path and a message, and its message must be valid UTF-8.
std::string check_findings(const std::vector<einvoice::Finding>& findings) {
  for (const einvoice::Finding& finding : findings) {
    if (finding.path.empty() || finding.message.empty())
      return "a finding without a path or message";
    if (einvoice::invalid_utf8_offset(finding.message) != std::string_view::npos) {
      return "a finding's message is not UTF-8: " + finding.message;
    }
  }
  return "";
}

// Prices and checks a read document; what prepare (or draft) would write is
// JSON and reads back, and a document without an error reads back without
// one.
std::string check_priced(einvoice::DocumentReader& reader, einvoice::Document& doc,
                         std::vector<einvoice::Finding>& findings) {
  const einvoice::Pricing pricing = einvoice::price(doc);
  einvoice::check_document(doc, pricing, kOptions, findings);
  if (std::string problem = check_findings(findings); !problem.empty()) return problem;
  // Taken before fill_in changes the document, so the read-back check below compares against the
  // findings of the document as it was read.
  const bool valid = !einvoice::has_error(findings);
  einvoice::fill_in(doc, pricing);
  std::string written;
  einvoice::append_document_json(written, doc);
  if (const auto fault = einvoice::find_syntax_error(written)) {
    return "the written document is not JSON (" + fault->message + "): " + written;
  }
  einvoice::Document again;
  std::vector<einvoice::Finding> again_findings;
  if (!reader.read(written, again, again_findings))
    return "the written document does not read back";
  // Only a document without errors must read back without errors; one with errors may read back
  // with different findings.
  if (valid) {
    einvoice::check_document(again, einvoice::price(again), kOptions, again_findings);
    if (einvoice::has_error(again_findings)) {
      return "a valid document, priced, has an error: " + again_findings.front().message;
    }
  }
  return "";
}

// The same text read as the facts a document is drafted from.
std::string check_facts(einvoice::DocumentReader& reader, std::string_view input) {
  einvoice::FactsReader facts;
  einvoice::Document doc;
  std::vector<einvoice::Finding> findings;
  const bool read = facts.read(input, doc, findings);
  if (read && einvoice::find_syntax_error(input)) return "facts that are not JSON were read";
  if (!read) {
    // A failed facts read must give exactly one finding, and it must be at "$".
    if (findings.size() != 1 || findings.back().path != "$")
      return "unread facts without one finding at $";
    return check_findings(findings);
  }
  if (std::string problem = check_priced(reader, doc, findings); !problem.empty()) {
    return "drafted: " + problem;
  }
  return "";
}

}  // namespace

std::string check_einvoice_document(std::string_view input) {
  einvoice::DocumentReader reader;
  einvoice::Document doc;
  std::vector<einvoice::Finding> findings;
  const bool read = reader.read(input, doc, findings);
  std::string_view json = input;
  // A leading UTF-8 byte-order mark is dropped only for the syntax check, so a document the reader
  // accepts with one is not counted as non-JSON.
  if (json.substr(0, 3) == "\xEF\xBB\xBF") json.remove_prefix(3);
  if (read && einvoice::find_syntax_error(json)) return "text that is not JSON was read";
  std::string problem;
  if (!read) {
    // Other findings may come first, but the last must be an error at "$".
    if (findings.empty() || findings.back().path != "$" ||
        findings.back().severity != einvoice::Severity::error) {
      return "an unread document without an error at $";
    }
    problem = check_findings(findings);
  } else {
    problem = check_priced(reader, doc, findings);
  }
  if (!problem.empty()) return problem;
  // The facts check runs on the original input whether or not the document read succeeded.
  return check_facts(reader, input);
}

}  // namespace fuzz_checks
