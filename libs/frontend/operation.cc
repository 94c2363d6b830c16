/*
 * Reads the options of an operation row and names operations and options for the front end that
 * runs them. It also fills every option with its default and lists what a program's rows lack for
 * their manual page and tools. An option is found by id with a linear scan of its row, and an id
 * the row lacks aborts the program. values_with_defaults makes one value per option in the row's
 * order, so the index found for an id serves both the row's options and the values.
 */
#include "frontend/operation.h"

#include <cstdlib>

#include "base/exit_status.h"
#include "frontend/float_value.h"

namespace frontend {

namespace {

// Returns the index of the first option with that id, which is also its slot in OpValues::values
// because the values follow the row's order.
std::size_t option_slot(const OperationRow& row, std::string_view id) {
  for (std::size_t k = 0; k < row.options.size(); ++k) {
    if (row.options[k].id == id) return k;
  }
  // An operation asked for an option its row does not have: a fault in the
  // program that every run of the operation would hit, so tests find it.
  std::abort();
}

// kBoth counts for both tests; kTool options are not on the command line, and kCommandLine options
// are not tool arguments.
bool is_command_option(const OptionRow& option) { return option.reach != OptionReach::kTool; }
bool is_tool_argument(const OptionRow& option) { return option.reach != OptionReach::kCommandLine; }

}  // namespace

const std::string& OpValues::text(std::string_view id) const {
  // std::get throws std::bad_variant_access when the slot holds another alternative, such as
  // text() asked of a number option.
  return std::get<std::string>(values[option_slot(row(), id)]);
}

double OpValues::number(std::string_view id) const {
  return std::get<double>(values[option_slot(row(), id)]);
}

bool OpValues::flag(std::string_view id) const {
  return std::get<bool>(values[option_slot(row(), id)]);
}

const std::vector<std::string>& OpValues::list(std::string_view id) const {
  return std::get<std::vector<std::string>>(values[option_slot(row(), id)]);
}

const std::vector<std::string>* OpValues::json_items(std::string_view id) const {
  // get_if gives null when the slot holds a single string, so only a value stored as a list of
  // item texts comes back.
  return std::get_if<std::vector<std::string>>(&values[option_slot(row(), id)]);
}

std::string option_name(const OpContext& context, const OperationRow& row, std::string_view id) {
  const OptionRow& option = row.options[option_slot(row, id)];
  // On the tool surface, or for a positional option with no long name, the id is the name;
  // otherwise a long name of today gives --today.
  if (context.surface == Surface::kTool || option.long_name.empty()) return std::string(option.id);
  return "--" + std::string(option.long_name);
}

std::string_view operation_name(const OpContext& context, const OperationRow& row) {
  return context.surface == Surface::kTool ? row.tool : row.command;
}

std::unique_ptr<ProgramState> make_program_state(const Program& program) {
  // Null when the program sets no make_state.
  return program.make_state != nullptr ? program.make_state() : nullptr;
}

std::string tool_description(const OperationRow& row) {
  // describe_tool, when set, is used instead of the fixed description.
  return row.describe_tool != nullptr ? row.describe_tool() : std::string(row.description);
}

bool read_option_value(ValueKind kind, std::string_view text, OptionValue& value) {
  switch (kind) {
    case ValueKind::kText:
    // The text is stored as it is, and JSON is not checked here.
    case ValueKind::kJson:
      value = std::string(text);
      return true;
    case ValueKind::kNumber: {
      double number = 0.0;
      if (parse_float(text, number) != FloatError::kNone) return false;
      value = number;
      return true;
    }
    case ValueKind::kFlag:
      // Only the exact lowercase words count: "yes" or "True" is refused, and value keeps what it
      // held.
      if (text != "true" && text != "false") return false;
      value = text == "true";
      return true;
  }
  // Reached only for a kind outside the enumerators.
  return false;
}

OpValues values_with_defaults(const OperationRow& row) {
  OpValues values{.operation = &row, .values = {}};
  values.values.reserve(row.options.size());
  for (const OptionRow& option : row.options) {
    // The new slot starts as an empty string, the variant's first alternative, which is already
    // the empty value for kText and kJson.
    OptionValue& value = values.values.emplace_back();
    if (option.repeated) {
      value = std::vector<std::string>();
      // A repeated option's default becomes a single item: a default of "-" gives the list {"-"},
      // and no default gives an empty list.
      if (!option.default_text.empty()) {
        std::get<std::vector<std::string>>(value).emplace_back(option.default_text);
      }
      continue;
    }
    // The rows' defaults are well formed (the tests read each one); an
    // option without one reads as the empty value of its kind.
    if (option.default_text.empty() && option.kind == ValueKind::kNumber) {
      value = 0.0;
    } else if (option.default_text.empty() && option.kind == ValueKind::kFlag) {
      value = false;
    } else {
      // The result is not checked; the slot keeps its empty string if the default is refused.
      read_option_value(option.kind, option.default_text, value);
    }
  }
  return values;
}

std::vector<const OperationRow*> command_rows(const Program& program) {
  std::vector<const OperationRow*> rows;
  for (const OperationRow& row : program.operations) {
    // The rows keep the program's order.
    if (!row.command.empty()) rows.push_back(&row);
  }
  return rows;
}

const OperationRow* find_command(const Program& program, std::string_view name) {
  // An empty command marks a tool-only row, so an empty name is refused at once rather than
  // matching the first such row.
  if (name.empty()) return nullptr;
  for (const OperationRow& row : program.operations) {
    if (row.command == name) return &row;
  }
  return nullptr;
}

const OperationRow* find_tool(std::span<const OperationRow> rows, std::string_view name) {
  // An empty tool marks a command-only row, so an empty name is refused for the same reason.
  if (name.empty()) return nullptr;
  for (const OperationRow& row : rows) {
    if (row.tool == name) return &row;
  }
  return nullptr;
}

std::vector<std::string> manual_gaps(const Program& program) {
  std::vector<std::string> gaps;
  for (const OperationRow& row : program.operations) {
    // A tool-only row has no manual page to check.
    if (row.command.empty()) continue;
    const std::string name(row.command);
    if (row.manual.empty()) gaps.push_back("no description of " + name);
    if (row.example_explanation.empty()) gaps.push_back("no example of " + name);
    for (const OptionRow& option : row.options) {
      // Options that reach only tools are skipped; a positional option is labelled by its value
      // name, and any other by --long_name.
      if (!is_command_option(option) || !option.manual.empty()) continue;
      gaps.push_back("no description of " + name + " " +
                     (option.long_name.empty() ? std::string(option.value_name)
                                               : "--" + std::string(option.long_name)));
    }
  }
  // Checked once for the whole program, not per row.
  if (program.exit_statuses.empty()) gaps.push_back("no exit statuses");
  return gaps;
}

std::vector<std::string> tool_gaps(const Program& program) {
  std::vector<std::string> gaps;
  if (!program.default_command.empty() &&
      find_command(program, program.default_command) == nullptr) {
    gaps.push_back("a default command " + std::string(program.default_command) +
                   " that is not a command");
  }
  for (const OperationRow& row : program.operations) {
    if (row.command.empty() && row.tool.empty()) {
      gaps.push_back("a row with neither a command nor a tool");
      // Such a row has nothing else to check.
      continue;
    }
    for (const OptionRow& option : row.options) {
      // A JSON option may only have kTool reach; kBoth or kCommandLine is reported.
      if (option.kind == ValueKind::kJson && is_command_option(option)) {
        gaps.push_back("a JSON option " + std::string(option.id) + " on the command line");
      }
    }
    // A command-only row has no tool texts to check.
    if (row.tool.empty()) continue;
    const std::string name(row.tool);
    if (row.title.empty()) gaps.push_back("no title of the tool " + name);
    // Either the fixed text or the builder is enough.
    if (row.description.empty() && row.describe_tool == nullptr) {
      gaps.push_back("no description of the tool " + name);
    }
    if (row.output_schema == nullptr) gaps.push_back("no output schema of the tool " + name);
    for (const OptionRow& option : row.options) {
      if (is_tool_argument(option) && option.description.empty()) {
        gaps.push_back("no description of the argument " + name + " " + std::string(option.id));
      }
    }
  }
  return gaps;
}

std::string_view json_type(ValueKind kind) {
  switch (kind) {
    case ValueKind::kNumber:
      return "number";
    case ValueKind::kFlag:
      return "boolean";
    case ValueKind::kJson:
      return "object";
    case ValueKind::kText:
      // kText falls through to "string", as does any value outside the enumerators.
      break;
  }
  return "string";
}

}  // namespace frontend
