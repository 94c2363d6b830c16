#pragma once

// The properties each fuzz target checks, kept apart from the libFuzzer entry
// points so that the unit tests can replay every corpus file (crash inputs
// included) through the same checks in the normal build.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_checks {

// Each check runs one input through a part of the program and returns a
// description of the property it broke, or empty text when all held.

// The input, split at NUL bytes, as the arguments after the program's name.
std::string check_command_line(std::string_view input);

// An invoice whose text fields and amounts are taken from the input.
std::string check_pdf_render(std::string_view input);

// A tax invoice whose texts, amounts and portal answer are taken from the
// input, rendered and read back: objects where the cross-reference table
// says, streams as long as they say, page text inside its strings.
std::string check_tax_invoice_render(std::string_view input);

// The input as an HSN directory query, and the text helpers the search uses.
std::string check_hsn_lookup(std::string_view input);

// The input as the text of a float option.
std::string check_float_value(std::string_view input);

// The input as everything a host writes to the MCP tool server: every answer
// on standard output is one line of JSON-RPC, answers come in the order of
// the requests with their ids, notifications get none, and nothing else is
// written.
std::string check_mcp_session(std::string_view input);

// The input as one e-invoice document: it is read only when it is JSON, an
// unread one says why at "$", and a read one, priced and written, reads back
// as JSON (without an error when it had none).
std::string check_einvoice_document(std::string_view input);

// For the libFuzzer entry points: a broken property is a crash, so that the
// input is kept and minimised.
inline int crash_on_problem(const std::string& problem) {
  if (problem.empty()) return 0;
  std::fprintf(stderr, "property broken: %s\n", problem.c_str());
  std::abort();
}

}  // namespace fuzz_checks
