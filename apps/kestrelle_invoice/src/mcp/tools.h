#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/gateway_engine.h"

// The six tools the server offers an assistant host. Five are the commands
// of the command line, with the command's options as arguments (same names
// in snake_case, same types and defaults); `calculate_tds` has no command and
// keeps its two required arguments here.

// Everything the server writes keeps its members in the order they were
// added; requests are read into the ordinary sorted kind, which takes any
// number of members in a line without slowing down.
using OrderedJson = nlohmann::ordered_json;

enum class ArgumentType { kString, kNumber };

struct ToolArgument {
  std::string name;
  ArgumentType type = ArgumentType::kString;
  std::string description;
  bool required = false;
  std::string default_text;  // what an omitted optional argument reads as
};

// The arguments of one call once checked: every argument the tool takes,
// given or defaulted, in the tool's order.
struct ArgumentValue {
  std::string_view name;
  std::string text;     // a string argument
  double number = 0.0;  // a number argument
};
using ToolArguments = std::vector<ArgumentValue>;

// What one call produced: the text the matching command prints and the
// result record as a JSON object. An engine failure leaves `error` set and
// the record empty.
struct ToolOutput {
  std::string report;
  std::string structured;
  std::vector<std::uint8_t> pdf;  // compile_invoice's document
  std::string error;
};

// The one engine of the server's life, and the clock that stamps
// acknowledgements.
struct ToolContext {
  GatewayEngine& engine;
  const UtcClock& clock;
};

struct Tool {
  std::string_view name;
  std::string_view title;
  std::string description;
  std::vector<ToolArgument> arguments;
  // Built only when a host lists the tools, so that start-up does not pay
  // for schemas a host may never ask for.
  OrderedJson (*output_schema)();
  ToolOutput (*run)(ToolContext context, const ToolArguments& arguments);
};

// The tools, described for `engine` (the TDS threshold comes from it).
std::vector<Tool> make_tools(const GatewayEngine& engine);

const Tool* find_tool(std::span<const Tool> tools, std::string_view name);

// The `tools/list` result for `tools`.
OrderedJson list_tools(std::span<const Tool> tools);

// Checks a call's `arguments` object against the tool: each unknown
// argument, missing required argument and argument of the wrong JSON type
// gives one line of the returned problems; with none, the values.
std::variant<ToolArguments, std::string> check_arguments(const Tool& tool,
                                                         const nlohmann::json& arguments);
