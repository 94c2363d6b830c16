#pragma once

// A program of the front end's own tests, on no product's rows.

#include <string>

#include "frontend/operation.h"

namespace test_support {

// A second program on the same rows machinery, with the kinds of options
// kestrelle-invoice does not use: a flag, a repeated positional argument, a
// required one, and a tool that takes a JSON object. Its runs echo what they
// were given, so tests see the values the front ends hand over.
namespace second_program {

inline frontend::OpResult echo(frontend::OpContext&, const frontend::OpValues& values,
                               base::TextOut& report) {
  const frontend::OperationRow& row = values.row();
  for (std::size_t k = 0; k < row.options.size(); ++k) {
    report << row.options[k].id << '=';
    const frontend::OptionValue& value = values.values[k];
    if (const auto* text = std::get_if<std::string>(&value)) report << '[' << *text << ']';
    if (const auto* number = std::get_if<double>(&value)) report << static_cast<long long>(*number);
    if (const auto* flag = std::get_if<bool>(&value)) report << (*flag ? "true" : "false");
    if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
      for (const std::string& item : *list) report << '[' << item << ']';
    }
    report << '\n';
    // Each option ends a unit, so that a streaming front end may hand over.
    report.end_of_unit();
  }
  frontend::OpResult result;
  // A GSTIN that is not 15 characters is "invalid": a finding, not a failure.
  if (row.command == "gstin") {
    for (const std::string& gstin : values.list("gstin")) {
      if (gstin.size() != 15) result.status = 65;
    }
  }
  return result;
}

inline std::string no_schema() { return R"({"type":"object","properties":{}})"; }

inline constexpr frontend::OptionRow kCheckOptions[] = {
    {.id = "json",
     .short_name = 'j',
     .long_name = "json",
     .kind = frontend::ValueKind::kFlag,
     .manual = "One JSON object per document.",
     .reach = frontend::OptionReach::kCommandLine},
    {.id = "today",
     .long_name = "today",
     .value_name = "DATE",
     .default_text = "2026-12-15",
     .help = "The day taken as today",
     .manual = "The day the checks take as today.",
     .description = "The day taken as today"},
    {.id = "file",
     .value_name = "FILE",
     .default_text = "-",
     .repeated = true,
     .manual = "A file to read.",
     .reach = frontend::OptionReach::kCommandLine},
    {.id = "document",
     .kind = frontend::ValueKind::kJson,
     .required = true,
     .description = "The document",
     .reach = frontend::OptionReach::kTool},
};
inline constexpr frontend::OptionRow kGstinOptions[] = {
    {.id = "gstin",
     .value_name = "GSTIN",
     .required = true,
     .repeated = true,
     .manual = "A GSTIN to check.",
     .description = "GSTINs to check"},
};
inline constexpr frontend::OperationRow kRows[] = {
    {.command = "check",
     .tool = "check_document",
     .about = "Check documents",
     .options = kCheckOptions,
     .run = echo,
     .manual = "Checks.",
     .example_arguments = "--json a.json",
     .example_explanation = "Checks a.json.",
     .title = "Check a document",
     .description = "Checks a document",
     .output_schema = no_schema},
    {.command = "gstin",
     .about = "Check GSTINs",
     .options = kGstinOptions,
     .run = echo,
     .manual = "Checks GSTINs.",
     .example_arguments = "27AAPFU0939F1ZV",
     .example_explanation = "A valid one."},
};
inline constexpr frontend::ExitStatusRow kExitStatuses[] = {
    {&base::kSuccess, "Valid."}, {&base::kUsageError, "Usage."}, {&base::kDataError, "Invalid."}};
inline constexpr frontend::Program kProgram = {.name = "kestrelle-check",
                                               .about = "Checks documents",
                                               .operations = kRows,
                                               .exit_statuses = kExitStatuses};

}  // namespace second_program

}  // namespace test_support
