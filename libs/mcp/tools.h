#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "frontend/operation.h"

namespace mcp {

// The tools the server offers an assistant host: the operation rows that
// name a tool (ops/operation.h), with the row's options as arguments (the
// option's id as the name, its kind and its default) and the row's run
// behind them, the same that runs the matching command.

// The arguments of one call once checked: a value for every option of the
// row, given or defaulted.
using ToolArguments = frontend::OpValues;

// What one call produced: the report the matching command prints, the
// record as a JSON object and any document. A failed operation leaves
// `error` set (whole lines, which end the report the host reads) and the
// record empty.
struct ToolOutput {
  std::string report;
  std::string structured;
  std::optional<frontend::OpDocument> document;
  std::string error;
};

struct Tool {
  const frontend::OperationRow* row = nullptr;
  std::string_view name;
  std::string description;
  // Which of the programs given to make_tools the row is of: the tool runs
  // with that program's state.
  std::size_t program = 0;

  // Runs the row with `state`, the state of the tool's program (null for a
  // program without one).
  ToolOutput run(frontend::ProgramState* state, const base::UtcClock& clock,
                 const ToolArguments& arguments) const;
};

// The tools of `programs`' rows, in their order.
std::vector<Tool> make_tools(std::span<const frontend::Program* const> programs);

const Tool* find_tool(std::span<const Tool> tools, std::string_view name);

// The `tools/list` result for `tools`, as JSON text.
std::string list_tools(std::span<const Tool> tools);

// Checks a call's `arguments` object against the tool: each unknown
// argument, missing required argument and argument of the wrong JSON type
// gives one line of the returned problems; with none, the values.
std::variant<ToolArguments, std::string> check_arguments(const Tool& tool,
                                                         const nlohmann::json& arguments);

}  // namespace mcp
