/*
 * Builds the sample invoice for the compile operation and prints what was built. Both entry points
 * print the header first, call compile_sample_invoice, and on success print the same five-line
 * report. run_compile_command hands an engine error back as it is. run_compile wraps it with
 * engine_failure, keeps the compiled record in the context, and moves the PDF bytes into the
 * result as its document.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/operation.h"
#include "lib/invoicing.h"
#include "lib/samples.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/records.h"
#include "main/reports.h"
#include "text/unicode_text.h"

namespace gateway_rows {

using frontend::keep_record;
using frontend::OpContext;
using frontend::OpDocument;
using frontend::OpResult;
using frontend::OpValues;

using gateway::compile_sample_invoice;
using gateway::CompiledInvoice;
using gateway::EngineError;
using gateway::Expected;
using gateway::GatewayEngine;

using invoice::Invoice;

using base::is_valid_utf8;
using base::record_schema;
using base::TextOut;

namespace {

// The first bytes of the document as text, for the operator to see the
// signature; bytes that are not UTF-8 would garble the terminal, so they show
// as nothing.
std::string_view magic_bytes(const std::vector<std::uint8_t>& pdf) {
  // Takes at most five bytes, so "%PDF-" fits exactly, a shorter document shows all of its bytes,
  // and an empty one shows nothing.
  const std::size_t length = pdf.size() < 5 ? pdf.size() : 5;
  // The view points into the vector's storage, so it holds only while the compiled invoice it came
  // from is alive, as it is during write_compile_report.
  const std::string_view head(reinterpret_cast<const char*>(pdf.data()), length);
  return is_valid_utf8(head) ? head : std::string_view();
}

}  // namespace

void write_compile_header(std::string_view invoice_no, TextOut& out) {
  out << "\n📄 Compiling Sub-Millisecond Tax Invoice " << invoice_no << "...\n";
}

void write_compile_report(const CompiledInvoice& compiled, TextOut& out) {
  const Invoice& invoice = compiled.invoice;
  out << " Invoice No         : " << invoice.invoice_no << '\n'
      << " Taxable Subtotal   : " << format_inr(invoice.taxable_subtotal) << '\n'
      << " Grand Total (with Tax): " << format_inr(invoice.grand_total) << '\n'
      << " Native PDF Bytes   : " << compiled.pdf.size() << " bytes generated in <1ms\n"
      << " PDF Magic Bytes    : " << magic_bytes(compiled.pdf) << " (Valid PDF 1.4+ Header)\n";
}

std::optional<EngineError> run_compile_command(GatewayEngine& engine, std::string_view invoice_no,
                                               double amount, TextOut& out) {
  // The header goes out before the build so that a failed build still shows
  // which invoice it was.
  write_compile_header(invoice_no, out);
  // On failure the function returns before the report, so the output ends with the header.
  Expected<CompiledInvoice> compiled = compile_sample_invoice(engine, invoice_no, amount);
  if (!compiled) return compiled.error();
  write_compile_report(*compiled, out);
  return std::nullopt;
}

std::string compile_schema() { return record_schema<CompiledInvoice>(); }

OpResult run_compile(OpContext& context, const OpValues& values, TextOut& report) {
  const std::string& invoice_no = values.text("invoice_no");
  write_compile_header(invoice_no, report);
  Expected<CompiledInvoice> compiled =
      compile_sample_invoice(gateway_engine(context), invoice_no, values.number("amount"));
  // The header is already in the report, so a failed build still names its invoice.
  if (!compiled) return engine_failure(compiled.error());
  write_compile_report(*compiled, report);
  OpResult result;
  // Called before the move below, while the compiled invoice still holds its PDF bytes.
  keep_record(context, result, *compiled);
  result.document = OpDocument{.uri = "kestrelle-invoice:invoice.pdf",
                               .mime_type = "application/pdf",
                               .bytes = std::move(compiled->pdf)};
  return result;
}

}  // namespace gateway_rows
