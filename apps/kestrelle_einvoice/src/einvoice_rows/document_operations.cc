/*
 * Runs the e-invoice operations: check, prepare, draft, IRN, GSTIN check and tax-invoice
 * rendering. Each run except the GSTIN check first reads the check options, and a bad --today ends
 * it with a usage status. A tool call then works on the document or documents of its one argument:
 * they are read, priced and checked together through check_tool_documents, and its record and
 * document are filled in. A command instead streams its input files through the batch functions.
 * ReportLines hands each piece of report straight to the output, while CollectedLines gathers text
 * that the run returns as its error text. The schema functions give the JSON Schemas of the tools'
 * arguments and records.
 */
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/exit_status.h"
#include "base/record.h"
#include "einvoice/batch.h"
#include "einvoice/draft.h"
#include "einvoice/gstin.h"
#include "einvoice/irn.h"
#include "einvoice/price.h"
#include "einvoice/reader.h"
#include "einvoice/records.h"
#include "einvoice/writer.h"
#include "einvoice_rows/document_operations.h"
#include "einvoice_rows/einvoice_program.h"
#include "einvoice_rows/einvoice_records.h"
#include "einvoice_rows/from_document.h"
#include "einvoice_rows/pdf_run.h"
#include "einvoice_rows/renderer_module.h"

namespace einvoice_rows {

using tax_invoice::Fonts;
using tax_invoice::RenderedTaxInvoice;
using tax_invoice::Renderer;
using tax_invoice::TaxInvoice;

using frontend::OpContext;
using frontend::OpDocument;
using frontend::OpResult;
using frontend::OpValues;

using base::JsonStrings;
using base::kExitDataError;
using base::kExitFontUnreadable;
using base::kExitSuccess;
using base::kExitUsage;
using base::record_json;
using base::record_schema;
using base::TextOut;

// The runs of kestrelle-einvoice's rows over the e-invoice engine. A command
// works through its files as a stream, handing its report on one document at
// a time; a tool works on the one document of its call.

namespace {

// The tool argument names; they also label single documents in findings lines.
constexpr std::string_view kToolDocument = "document";
// The argument and label of draft_einvoice's facts.
constexpr std::string_view kToolFacts = "facts";

// The batch's report lines, handed on one document's lines at a time.
class ReportLines : public einvoice::ReportSink {
 public:
  // Holds a reference, so the TextOut must outlive the sink.
  explicit ReportLines(TextOut& out) : out_(out) {}
  bool write(std::string_view text) override {
    out_ << text;
    // Each piece the batch writes is closed as one unit of output.
    out_.end_of_unit();
    // Always reports the write as done.
    return true;
  }

 private:
  TextOut& out_;
};

// Collects text, for what goes to standard error at the end of a run.
class CollectedLines : public einvoice::ReportSink {
 public:
  bool write(std::string_view text) override {
    // Accumulates every piece; text_ is public so a run can move it out into its error text.
    text_ += text;
    return true;
  }
  std::string text_;
};

// The options of a check: the day (today in India, UTC+05:30, or the --today
// date) and whether the document is for the portal's sandbox; false when the
// day given is not a date.
bool read_check_options(const OpContext& context, const OpValues& values,
                        einvoice::CheckOptions& options, OpResult& result) {
  // The pricer is named as this surface names the prepare command.
  options.sandbox = values.flag("sandbox");
  options.pricer =
      frontend::operation_name(context, *frontend::find_command(einvoice_program(), "prepare"));
  const std::string& given = values.text("today");
  if (given.empty()) {
    using namespace std::chrono;
    // India's day is the UTC clock moved by 5:30 and floored to days: 20:00 UTC already falls on
    // the next Indian day, at 01:30.
    const auto india = context.clock() + hours(5) + minutes(30);
    const long days = static_cast<long>(floor<std::chrono::days>(india).time_since_epoch().count());
    options.today = einvoice::date_of_day(days);
    return true;
  }
  // The option's name as this context and row spell it, for the messages below.
  const std::string today = frontend::option_name(context, values.row(), "today");
  // Both failures fall through to the usage status below; only a real date returns true.
  switch (einvoice::read_given_date(given, options.today)) {
    case einvoice::GivenDate::date:
      return true;
    case einvoice::GivenDate::no_such_date:
      result.error = "error: " + today + " " + given + " is no such date\n";
      break;
    case einvoice::GivenDate::not_a_date:
      result.error = "error: " + today + " takes a date written yyyy-mm-dd or dd/mm/yyyy, not '" +
                     given + "'\n";
      break;
  }
  // Reached only after one of the two error messages is set.
  result.status = kExitUsage;
  return false;
}

std::vector<std::string> inputs_of(const OpValues& values) {
  std::vector<std::string> files = values.list("files");
  // With no files given, a lone "-" is read instead.
  if (files.empty()) files.push_back("-");
  return files;
}

bool tool_call(const OpContext& context) { return context.surface == frontend::Surface::kTool; }

// The batch summary already holds the exit status of the run.
int status_of(const einvoice::BatchSummary& summary) { return summary.status; }

// One document of a tool call: read, priced and checked.
struct ToolDocument {
  // Names the document in findings lines: "document", "facts" or "document[k]".
  std::string label;
  einvoice::Document doc;
  einvoice::Pricing pricing;
  std::vector<einvoice::Finding> findings;
  // False when the reader could not read the text; the findings then say why, and nothing else is
  // filled in.
  bool read = false;
  // Empty when document_irn gives no value.
  std::string irn;
  std::string priced;  // the document priced, when asked for and it has no error
};

// The facts of a document to draft, read (einvoice::FactsReader), priced and
// checked.
ToolDocument check_tool_text(std::string_view text, const einvoice::CheckOptions& options,
                             einvoice::FactsReader& reader) {
  ToolDocument result;
  result.label = kToolFacts;
  // Pricing and checking run only on a document that was read.
  result.read = reader.read(text, result.doc, result.findings);
  if (result.read) {
    result.pricing = einvoice::price(result.doc);
    einvoice::check_document(result.doc, result.pricing, options, result.findings);
    if (auto irn = einvoice::document_irn(result.doc)) result.irn = std::move(*irn);
  }
  return result;
}

// The documents of a tool call: one (an object, or a string of its JSON
// text) or an array of them, read, priced and checked as one run, so that
// the array's duplicates are found as a command's batch finds them.
struct ToolDocuments {
  std::vector<ToolDocument> documents;
  einvoice::BatchSummary summary;
  bool many = false;
};

ToolDocuments check_tool_documents(const OpValues& values, const einvoice::CheckOptions& options,
                                   bool price_each = false) {
  ToolDocuments result;
  std::vector<std::string> texts, labels;
  // A non-null list means the argument was an array; its documents are labelled document[0],
  // document[1] and so on.
  if (const std::vector<std::string>* items = values.json_items(kToolDocument)) {
    result.many = true;
    texts = *items;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      labels.push_back(std::string(kToolDocument) + "[" + std::to_string(k) + "]");
    }
  } else {
    // Otherwise the one argument's text is the single document.
    texts.push_back(values.text(kToolDocument));
    labels.emplace_back(kToolDocument);
  }
  // Reserving keeps the vector from moving its elements while the callback adds one per document.
  result.documents.reserve(texts.size());
  // All texts go through one batch run, so a number repeated across the array is found as in a
  // command's batch.
  result.summary = einvoice::for_each_text(texts, labels, options, [&](einvoice::RunDocument& run) {
    ToolDocument& checked = result.documents.emplace_back();
    checked.label = run.label;
    checked.read = run.read;
    checked.findings = std::move(run.findings);
    if (run.read) {
      if (auto irn = einvoice::document_irn(run.doc)) checked.irn = std::move(*irn);
      // Only prepare asks for pricing; a document with any error is not priced, and its priced
      // stays empty.
      if (price_each && !einvoice::has_error(checked.findings)) {
        // fill_in writes the computed values into the document before it is turned into JSON.
        einvoice::fill_in(run.doc, run.pricing);
        einvoice::append_document_json(checked.priced, run.doc);
      }
      // An array's documents are only priced or checked again one at a
      // time, so only a single document is kept whole.
      if (!result.many) {
        // The run's document and pricing are moved, as the run is done with them.
        checked.doc = std::move(run.doc);
        checked.pricing = std::move(run.pricing);
      }
    }
    // The callback returns true for every document.
    return true;
  });
  return result;
}

// The findings a priced document's record shows: pricing answers the notice
// of computed values left out.
std::vector<einvoice::Finding> shown_findings(std::vector<einvoice::Finding>& findings) {
  // Consumes findings: the kept ones are moved out, so the caller's vector is not read again
  // afterwards.
  std::vector<einvoice::Finding> shown;
  for (einvoice::Finding& finding : findings) {
    if (!einvoice::is_uncomputed_notice(finding)) shown.push_back(std::move(finding));
  }
  return shown;
}

// The findings as lines; pricing answers the notice of computed values left
// out, so a priced document's report leaves it out.
void write_findings(std::string_view label, const std::vector<einvoice::Finding>& findings,
                    TextOut& report, bool priced = false) {
  std::string lines;
  for (const einvoice::Finding& finding : findings) {
    // Only a priced document drops the notice of computed values left out; every other finding is
    // written.
    if (!(priced && einvoice::is_uncomputed_notice(finding))) {
      einvoice::append_finding_line(lines, label, finding);
    }
  }
  // The lines are built first and handed on in one write.
  report << lines;
}

// Whether a tool's document can be priced or rendered: one with an error
// has its findings reported and the call ends with status 65.
bool usable(const ToolDocument& checked, std::string_view made, TextOut& report, OpResult& result) {
  // A document that was not read is unusable too; its findings explain why.
  if (checked.read && !einvoice::has_error(checked.findings)) return true;
  write_findings(checked.label, checked.findings, report);
  // made is the past participle in the message, such as "priced" or "rendered".
  report << "Nothing was " << made << ": the document has errors.\n";
  result.status = kExitDataError;
  return false;
}

// The record of check_einvoice: a run of one document, whose label is the
// tool's argument.
einvoice::DocumentCheck check_record(const ToolDocument& checked) {
  // Valid means no finding of error severity; warnings do not change it.
  return {checked.label, !einvoice::has_error(checked.findings), checked.irn, checked.findings};
}

// check_einvoice over an array: each document's findings under its label,
// the counts, and one record per document.
void check_many(const OpContext& context, const ToolDocuments& checked, TextOut& report,
                OpResult& result) {
  for (const ToolDocument& document : checked.documents) {
    write_findings(document.label, document.findings, report);
  }
  report << einvoice::check_summary_line(checked.summary);
  // The status is the batch's, as for a command's run over several files.
  result.status = status_of(checked.summary);
  if (!context.wants_record) return;
  std::vector<einvoice::DocumentCheck> records;
  for (const ToolDocument& document : checked.documents) records.push_back(check_record(document));
  const einvoice::BatchSummary& summary = checked.summary;
  // One record per document, then the counts of documents, valid ones, ones with errors and
  // warnings.
  result.record = record_json(
      einvoice::ManyDocumentsCheck{
          records, {summary.documents, summary.valid, summary.with_errors, summary.warnings}},
      JsonStrings::document);
}

// prepare_einvoice over an array: every document priced, or, when any has
// an error, none and the findings.
void prepare_many(const OpContext& context, const ToolDocuments& checked, TextOut& report,
                  OpResult& result) {
  const einvoice::BatchSummary& summary = checked.summary;
  // All or nothing: one document with errors means none is priced, for example "Nothing was
  // priced: 1 of the 3 documents has errors."
  if (summary.with_errors > 0) {
    for (const ToolDocument& document : checked.documents) {
      write_findings(document.label, document.findings, report);
    }
    report << "Nothing was priced: " << std::to_string(summary.with_errors) << " of the "
           << std::to_string(summary.documents)
           << (summary.documents == 1 ? " document" : " documents")
           << (summary.with_errors == 1 ? " has errors.\n" : " have errors.\n");
    result.status = kExitDataError;
    return;
  }
  std::string lines;
  for (const ToolDocument& document : checked.documents) {
    // Warnings are still reported for documents that were priced.
    write_findings(document.label, document.findings, report, true);
    // One JSON line per document, the JSONL document handed back.
    lines += document.priced;
    lines += '\n';
  }
  report << "The " << std::to_string(summary.documents)
         << (summary.documents == 1 ? " document is" : " documents are")
         << " priced. Priced on this machine; not registered e-invoices: only the portal's signed "
            "answer makes one.\n";
  if (context.wants_record) {
    std::string record;
    base::JsonWriter json(record, JsonStrings::document);
    json.begin_object().key("documents").begin_array();
    // Each document's priced JSON goes in unchanged.
    for (const ToolDocument& document : checked.documents) json.raw(document.priced);
    json.end_array().end_object();
    result.record = std::move(record);
  }
  // The lines become the bytes of a JSONL resource.
  result.document = OpDocument{"kestrelle-einvoice:prepared-documents.jsonl", "application/jsonl",
                               std::vector<std::uint8_t>(lines.begin(), lines.end())};
}

}  // namespace

// One document's check, or, for an array, each document's and the counts.
std::string check_einvoice_schema() {
  // A record matches one of the two shapes: one document's check or the many-document form.
  return R"({"type":"object","anyOf":[)" + record_schema<einvoice::SingleDocumentCheck>() + "," +
         record_schema<einvoice::ManyDocumentsCheck>() + "]}";
}

// A priced document, or, for an array, all of them; the document's schema
// is given once, in $defs.
std::string prepare_einvoice_schema() {
  // The document's schema is written once under $defs and referenced by both shapes.
  return R"({"type":"object","$defs":{"document":)" + einvoice::document_json_schema() +
         R"(},"anyOf":[{"$ref":"#/$defs/document"},{"type":"object","properties":{"documents":)"
         R"({"type":"array","items":{"$ref":"#/$defs/document"}}},"required":["documents"]}]})";
}

std::string document_argument_schema() { return einvoice::document_json_schema(); }

std::string render_tax_invoice_schema() { return record_schema<TaxInvoiceRecord>(); }

std::string draft_einvoice_schema() { return record_schema<DraftRecord>(); }

std::string facts_schema() { return einvoice::facts_json_schema(); }

std::string check_gstin_schema() { return record_schema<einvoice::GstinAnswer>(); }

OpResult run_check_einvoice(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  einvoice::CheckOptions options;
  // A usage error from the options already sits in result.
  if (!read_check_options(context, values, options, result)) return result;
  if (tool_call(context)) {
    const ToolDocuments all = check_tool_documents(values, options);
    if (all.many) {
      check_many(context, all, report, result);
      return result;
    }
    // A single document is the first and only entry of the run.
    const ToolDocument& checked = all.documents.front();
    const bool valid = !einvoice::has_error(checked.findings);
    write_findings(kToolDocument, checked.findings, report);
    report << "The document is " << (valid ? "valid" : "not valid") << "; its IRN "
           << (checked.irn.empty() ? std::string("cannot be computed") : "is " + checked.irn)
           << ". Checked on this machine; not a registered e-invoice: only the portal's signed "
              "answer makes one.\n";
    report << einvoice::left_to_portal_line();
    // Warnings alone leave the status at its default.
    if (!valid) result.status = kExitDataError;
    if (context.wants_record) {
      result.record =
          record_json(einvoice::SingleDocumentCheck{check_record(checked)}, JsonStrings::document);
    }
    return result;
  }
  // A command streams each document's report as the batch makes it.
  ReportLines lines(report);
  const einvoice::BatchSummary summary =
      einvoice::check_inputs(inputs_of(values), options, values.flag("json"), lines);
  if (values.flag("json")) {
    // With json, the run ends with a JSON line of the counts instead of the summary sentence.
    std::string closing = record_json(
        einvoice::CheckRun{summary.documents, summary.valid, summary.with_errors, summary.warnings},
        JsonStrings::document);
    closing += '\n';
    report << closing;
  } else {
    report << einvoice::check_summary_line(summary);
  }
  result.status = status_of(summary);
  return result;
}

OpResult run_prepare_einvoice(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  einvoice::CheckOptions options;
  if (!read_check_options(context, values, options, result)) return result;
  if (tool_call(context)) {
    // price_each is true, so each document without errors carries its priced JSON.
    ToolDocuments all = check_tool_documents(values, options, true);
    if (all.many) {
      prepare_many(context, all, report, result);
      return result;
    }
    ToolDocument& checked = all.documents.front();
    // A document with errors has its findings written and status 65 set before returning.
    if (!usable(checked, "priced", report, result)) return result;
    write_findings(kToolDocument, checked.findings, report, true);
    const std::string& priced = checked.priced;
    report << "The document is priced; its IRN will be " << checked.irn
           << ". Priced on this machine; not a registered e-invoice: only the portal's signed "
              "answer makes one.\n";
    // The record is the priced document's JSON itself, matching prepare_einvoice_schema's first
    // shape.
    if (context.wants_record) result.record = priced;
    result.document = OpDocument{"kestrelle-einvoice:prepared-document.json", "application/json",
                                 std::vector<std::uint8_t>(priced.begin(), priced.end())};
    return result;
  }
  ReportLines output(report);
  CollectedLines findings;
  // The priced documents go to the output sink and the findings are collected apart, which becomes
  // the run's error text.
  const einvoice::BatchSummary summary =
      einvoice::prepare_inputs(inputs_of(values), options, values.text("output"), output, findings);
  result.error = std::move(findings.text_);
  // The summary line is added only when the run ends in success or a data error.
  if (summary.status == kExitSuccess || summary.status == kExitDataError) {
    result.error += einvoice::prepare_summary_line(summary);
  }
  result.status = status_of(summary);
  return result;
}

OpResult run_draft_einvoice(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  einvoice::CheckOptions options;
  if (!read_check_options(context, values, options, result)) return result;
  // One reader serves the tool call, or every input of a command through read_facts.
  einvoice::FactsReader reader;
  if (tool_call(context)) {
    ToolDocument drafted = check_tool_text(values.text(kToolFacts), options, reader);
    // Valid needs both a read and no error, as the facts reader may fail before any document
    // exists.
    const bool valid = drafted.read && !einvoice::has_error(drafted.findings);
    // Priced is true, since a valid draft is priced, so the notice of computed values is not
    // shown.
    write_findings(kToolFacts, drafted.findings, report, true);
    std::string document;
    if (valid) {
      einvoice::fill_in(drafted.doc, drafted.pricing);
      einvoice::append_document_json(document, drafted.doc);
      report << "Drafted and priced the document " << drafted.doc.document.number.value
             << "; its IRN will be " << drafted.irn
             << ". Drafted on this machine; not a registered e-invoice: only the portal's signed "
                "answer makes one.\n";
    } else {
      report << "Nothing was drafted: the document the facts give has errors.\n";
      result.status = kExitDataError;
    }
    if (context.wants_record) {
      const std::vector<einvoice::Finding> shown = shown_findings(drafted.findings);
      // The record carries the document only when it is valid.
      const DraftRecord record{valid, drafted.irn, shown,
                               valid ? std::optional<std::string_view>(document) : std::nullopt};
      result.record = record_json(record, JsonStrings::document);
    }
    if (valid) {
      result.document = OpDocument{"kestrelle-einvoice:drafted-document.json", "application/json",
                                   std::vector<std::uint8_t>(document.begin(), document.end())};
    }
    return result;
  }
  // Wraps the facts reader as the batch's reader, so prepare_inputs drafts documents from facts
  // instead of reading documents.
  const einvoice::ReadDocument read_facts = [&reader](std::string_view text,
                                                      einvoice::Document& doc,
                                                      std::vector<einvoice::Finding>& findings) {
    return reader.read(text, doc, findings);
  };
  ReportLines output(report);
  CollectedLines findings;
  const einvoice::BatchSummary summary = einvoice::prepare_inputs(
      inputs_of(values), options, values.text("output"), output, findings, read_facts);
  result.error = std::move(findings.text_);
  if (summary.status == kExitSuccess || summary.status == kExitDataError) {
    // The same summary line as prepare, with the words for drafting.
    result.error += einvoice::prepare_summary_line(summary, "drafted and priced");
  }
  result.status = status_of(summary);
  return result;
}

OpResult run_irn_einvoice(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  einvoice::CheckOptions options;
  // Options are read for their today and sandbox even though no document is priced here.
  if (!read_check_options(context, values, options, result)) return result;
  ReportLines output(report);
  CollectedLines problems;
  const einvoice::BatchSummary summary =
      einvoice::irn_inputs(inputs_of(values), options, output, problems);
  // Problems collected during the run become its error text.
  result.error = std::move(problems.text_);
  result.status = status_of(summary);
  return result;
}

OpResult run_check_gstin(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  std::vector<std::string> gstins = values.list("gstins");
  // Without a list the single gstin value is checked.
  if (gstins.empty()) gstins.push_back(values.text("gstin"));
  ReportLines output(report);
  const einvoice::BatchSummary summary = einvoice::gstin_report(gstins, output);
  result.status = status_of(summary);
  if (context.wants_record) {
    // The record describes only the first GSTIN, even when several were given.
    const einvoice::GstinAnswer answer{gstins.front(), einvoice::check_gstin(gstins.front())};
    result.record = record_json(answer, JsonStrings::document);
  }
  return result;
}

OpResult run_render_tax_invoice(OpContext& context, const OpValues& values, TextOut& report) {
  OpResult result;
  einvoice::CheckOptions options;
  if (!read_check_options(context, values, options, result)) return result;
  std::vector<tax_invoice::InvoiceCopy> copies;
  // Copies are read before anything else, and the message names the option as the surface writes
  // it.
  if (std::string error; !read_copies(values.text("copies"), copies, error)) {
    result.status = kExitUsage;
    result.error =
        "error: " + std::string(tool_call(context) ? "copies " : "--copies ") + error + "\n";
    return result;
  }
  if (tool_call(context)) {
    ToolDocuments all = check_tool_documents(values, options);
    ToolDocument& checked = all.documents.front();
    // The document is rendered only when it was read and has no error.
    if (!usable(checked, "rendered", report, result)) return result;
    std::string error;
    const Renderer* renderer = open_renderer(error);
    const Fonts* fonts = renderer == nullptr ? nullptr : renderer->process_fonts(error);
    // A missing renderer and unreadable fonts both end with the font status and the error text
    // set.
    if (fonts == nullptr) {
      result.status = kExitFontUnreadable;
      result.error = "Error: " + error + "\n";
      return result;
    }
    // Computed values are filled in first, so the tax invoice shows the priced amounts.
    einvoice::fill_in(checked.doc, checked.pricing);
    TaxInvoice invoice = tax_invoice_from_document(checked.doc);
    invoice.copies = copies;
    RenderedTaxInvoice pdf = renderer->render(invoice, *fonts);
    for (const std::string& finding : pdf.findings) {
      // The renderer's findings become warnings at the document's root ("$"), reported with the
      // others.
      checked.findings.push_back(einvoice::Finding{"$", einvoice::Severity::warning, 0, finding});
    }
    write_findings(kToolDocument, checked.findings, report, true);
    const std::string name = pdf_file_name(invoice.number);
    // Registered only when the invoice carries the portal's answer, whose IRN then goes in the
    // record.
    const bool registered = invoice.portal.has_value();
    report << "Rendered the tax invoice " << invoice.number << ": " << std::to_string(pdf.pages)
           << (pdf.pages == 1 ? " page, " : " pages, ") << std::to_string(pdf.pdf.size())
           << " bytes. "
           << (registered ? "It prints the portal's IRN, acknowledgement and signed QR code.\n"
                          : "It carries no answer of the portal, so it is not a registered "
                            "e-invoice: only the portal's signed answer makes one.\n");
    if (context.wants_record) {
      const std::vector<einvoice::Finding> shown = shown_findings(checked.findings);
      const TaxInvoiceRecord record{
          invoice.number,
          name,
          static_cast<std::size_t>(pdf.pages),
          pdf.pdf.size(),
          registered ? std::optional<std::string_view>(invoice.portal->irn) : std::nullopt,
          shown};
      result.record = record_json(record, JsonStrings::document);
    }
    // The PDF is kept as a resource; embed and save come from the call's flags.
    result.document = OpDocument{.uri = "kestrelle-einvoice:tax-invoice/" + name,
                                 .mime_type = "application/pdf",
                                 .bytes = std::move(pdf.pdf),
                                 .kept = true,
                                 .embedded = values.flag("embed"),
                                 .save = values.flag("save")};
    return result;
  }

  const std::string& output = values.text("output");
  const std::string& folder = values.text("out_dir");
  // One PDF file and a folder of them cannot both be asked for.
  if (!output.empty() && !folder.empty()) {
    result.status = kExitUsage;
    result.error =
        "error: give -o FILE.pdf for one document or --out-dir DIR for several, not both\n";
    return result;
  }
  const bool copy_files = values.flag("copy_files");
  // Copy files need one file per copy, which standard output cannot give.
  if (copy_files && output == "-") {
    result.status = kExitUsage;
    result.error = "error: --copy-files writes a file for each copy; -o - has room for one PDF\n";
    return result;
  }
  PdfRunOptions run{.check = options, .output = output, .copies = copies, .copy_files = copy_files};
  // The folder is set only when given, so an empty out_dir leaves run.folder at its default.
  if (!folder.empty()) run.folder = folder;
  // A PDF on standard output leaves the report to standard error.
  const bool streaming = output == "-";
  ReportLines to_report(report);
  CollectedLines to_error;
  // When the PDF goes to standard output, report lines are collected into the error text so the
  // PDF stays alone there.
  einvoice::ReportSink& lines =
      streaming ? static_cast<einvoice::ReportSink&>(to_error) : to_report;
  const PdfRunSummary summary =
      render_inputs(inputs_of(values), run, open_renderer, lines, to_report);
  // However the run ended, it ends with what it did.
  lines.write(pdf_summary_line(summary));
  result.error = std::move(to_error.text_);
  // The status is the render batch's.
  result.status = summary.batch.status;
  return result;
}

}  // namespace einvoice_rows
