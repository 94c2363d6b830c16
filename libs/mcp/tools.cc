/*
 * Turns operation rows into MCP tools, lists them with a JSON Schema of each row's arguments, and
 * checks a call's JSON arguments into the values a row runs with. make_tools keeps the rows that
 * name a tool, with the index of their program; list_tools writes each tool's listing through
 * write_input_schema; check_arguments starts from the row's defaults and returns values only when
 * no argument is unknown, missing or of the wrong type; Tool::run hands those values to the row's
 * run. Options reached only from the command line are left out of the schema, the known names and
 * the checking alike.
 */
#include "mcp/tools.h"

#include <charconv>
#include <utility>

#include "base/json_writer.h"

namespace mcp {

using frontend::find_tool;
using frontend::json_type;
using frontend::OpContext;
using frontend::OperationRow;
using frontend::OpResult;
using frontend::OptionReach;
using frontend::OptionRow;
using frontend::OptionValue;
using frontend::Program;
using frontend::ProgramState;
using frontend::tool_description;
using frontend::ValueKind;
using frontend::values_with_defaults;

using base::JsonWriter;
using base::TextOut;
using base::UtcClock;

namespace {

using Json = nlohmann::json;

// The schema, the list of known names and the checked values all filter options through this one
// test, so they always agree on which options a host may send.
bool is_argument(const OptionRow& option) { return option.reach != OptionReach::kCommandLine; }

// The default of a number argument as hosts have always read it: the
// shortest text of the double in plain digits, with ".0" on a whole number.
std::string default_number(std::string_view text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  char digits[400];
  // Magnitudes under 1e15 use fixed notation, so 1e6 gives "1000000" rather than "1e+06"; larger
  // ones use the general form, which may carry an exponent.
  const auto format =
      value > -1e15 && value < 1e15 ? std::chars_format::fixed : std::chars_format::general;
  const auto end = std::to_chars(digits, digits + sizeof digits, value, format).ptr;
  std::string written(digits, end);
  // Only a plain integer gets ".0": "3" becomes "3.0", while "2.5", "1e+20" and "inf" or "nan"
  // (caught by the 'n') are left as written.
  if (written.find_first_of(".eEn") == std::string::npos) written += ".0";
  return written;
}

// The row's own schema when it names one, otherwise a schema that admits any object.
std::string json_object_schema(const OptionRow& option) {
  return option.schema != nullptr ? option.schema() : R"({"type":"object"})";
}

// A JSON argument's schema, its description put first among its members:
// its object (the row's schema, or any object), or any of that object, an
// array of such objects and the text of one where it may also be these. An
// argument that may be an array names its object twice, so both refer to it
// under the argument's name in the input schema's $defs.
std::string described_schema(const OptionRow& option) {
  std::string described;
  JsonWriter json(described);
  json.begin_object().key("description").string(option.description);
  if (option.json_array_max == 0 && !option.json_text) {
    described += ',';
    // The writer has already opened an object holding the description; the row's schema is
    // appended from its second character, dropping its opening brace, so its members join that
    // object and its closing brace ends it: description "X" with {"type":"object"} gives
    // {"description":"X","type":"object"}.
    described.append(json_object_schema(option), 1);
    return described;
  }
  const std::string reference = R"({"$ref":"#/$defs/)" + std::string(option.id) + R"("})";
  // With an array allowed, the lone object and the array's items both point at the $defs entry
  // under the option's id, which write_input_schema fills; otherwise the object schema is written
  // inline once.
  const std::string object = option.json_array_max > 0 ? reference : json_object_schema(option);
  json.key("anyOf").begin_array().raw(object);
  if (option.json_array_max > 0) {
    json.begin_object().key("type").string("array").key("items").raw(object);
    json.key("minItems").integer(1).key("maxItems").integer(option.json_array_max);
    json.end_object();
  }
  if (option.json_text) {
    json.begin_object().key("type").string("string").key("contentMediaType");
    json.string("application/json").end_object();
  }
  json.end_array().end_object();
  return described;
}

void write_input_schema(JsonWriter& json, const OperationRow& row) {
  json.begin_object().key("type").string("object").key("properties").begin_object();
  bool any_required = false;
  for (const OptionRow& option : row.options) {
    if (!is_argument(option)) continue;
    // Tracked during this first pass so that "required" is written only when it will hold at least
    // one name.
    any_required = any_required || option.required;
    // Options with their own schema or with array or text forms take the described form; every
    // other option gets a plain type, description and perhaps a default.
    if (option.schema != nullptr || option.json_array_max > 0 || option.json_text) {
      json.key(option.id).raw(described_schema(option));
      continue;
    }
    json.key(option.id).begin_object();
    if (option.repeated) {
      json.key("type").string("array").key("items").begin_object().key("type");
      json.string(json_type(option.kind)).end_object();
    } else {
      json.key("type").string(json_type(option.kind));
    }
    json.key("description").string(option.description);
    // A default is shown only for an optional argument with non-empty default text, in its kind's
    // JSON type: a number through default_number, a flag true only for the exact text "true",
    // anything else as a string.
    if (!option.required && !option.default_text.empty()) {
      json.key("default");
      switch (option.kind) {
        case ValueKind::kNumber:
          json.raw(default_number(option.default_text));
          break;
        case ValueKind::kFlag:
          json.boolean(option.default_text == "true");
          break;
        default:
          json.string(option.default_text);
          break;
      }
    }
    json.end_object();
  }
  json.end_object();
  if (any_required) {
    json.key("required").begin_array();
    for (const OptionRow& option : row.options) {
      if (is_argument(option) && option.required) json.string(option.id);
    }
    json.end_array();
  }
  bool any_defined = false;
  for (const OptionRow& option : row.options) {
    if (!is_argument(option) || option.kind != ValueKind::kJson || option.json_array_max == 0) {
      continue;
    }
    // $defs is opened on the first such option only, so a tool without one has no empty $defs
    // object.
    if (!any_defined) json.key("$defs").begin_object();
    any_defined = true;
    json.key(option.id).raw(json_object_schema(option));
  }
  if (any_defined) json.end_object();
  json.key("additionalProperties").boolean(false).end_object();
}

// Names a value's JSON type for problem lines; every type not listed, each kind of number among
// them, reads as "a number".
std::string_view json_type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

std::string wanted_type(const OptionRow& option) {
  if (option.repeated) return "an array of strings";
  // For a JSON option with extra forms the phrase lists them: with both, "an object, an array of 1
  // to 2 objects or a string of JSON text"; with the array alone, "an object or an array of 1 to N
  // objects".
  if (option.kind == ValueKind::kJson && (option.json_array_max > 0 || option.json_text)) {
    std::string wanted = "an object";
    if (option.json_array_max > 0) {
      wanted += option.json_text ? ", " : " or ";
      wanted += "an array of 1 to " + std::to_string(option.json_array_max) + " objects";
    }
    if (option.json_text) wanted += " or a string of JSON text";
    return wanted;
  }
  switch (option.kind) {
    case ValueKind::kNumber:
      return "a number";
    case ValueKind::kFlag:
      return "a boolean";
    case ValueKind::kJson:
      return "an object";
    case ValueKind::kText:
      break;
  }
  return "a string";
}

std::string json_text(const Json& value) {
  // Compact text (indent -1), non-ASCII kept as UTF-8 since ensure_ascii is false, and invalid
  // UTF-8 replaced rather than thrown on.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The value of a given argument, or nothing when its JSON type is not the
// option's.
std::optional<OptionValue> read_argument(const OptionRow& option, const Json& given) {
  // A repeated option needs an array of strings only; an empty array gives an empty list, and one
  // item of another type refuses the whole argument.
  if (option.repeated) {
    if (!given.is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const Json& item : given) {
      if (!item.is_string()) return std::nullopt;
      items.push_back(item.get<std::string>());
    }
    return items;
  }
  switch (option.kind) {
    case ValueKind::kNumber:
      // Any JSON number, integer or not, is taken as a double.
      if (given.is_number()) return given.get<double>();
      break;
    case ValueKind::kFlag:
      if (given.is_boolean()) return given.get<bool>();
      break;
    case ValueKind::kJson:
      // An object is written out again as compact text, while a string allowed as JSON text passes
      // as given, unparsed, so duplicate keys in it reach the run unchanged.
      if (given.is_object()) return json_text(given);
      if (option.json_text && given.is_string()) return given.get<std::string>();
      // An array needs 1 to json_array_max items, each an object; an empty or overlong array falls
      // through to the refusal below.
      if (option.json_array_max > 0 && given.is_array() && !given.empty() &&
          given.size() <= option.json_array_max) {
        std::vector<std::string> items;
        for (const Json& item : given) {
          if (!item.is_object()) return std::nullopt;
          items.push_back(json_text(item));
        }
        return items;
      }
      break;
    case ValueKind::kText:
      if (given.is_string()) return given.get<std::string>();
      break;
  }
  return std::nullopt;
}

}  // namespace

// The context asks for a record and marks the call as coming from a tool; the report gathered in
// the TextOut and the result's record, document and error make the output.
ToolOutput Tool::run(ProgramState* state, const UtcClock& clock,
                     const ToolArguments& arguments) const {
  OpContext op{
      .state = state, .clock = clock, .wants_record = true, .surface = frontend::Surface::kTool};
  TextOut report;
  OpResult result = row->run(op, arguments, report);
  return ToolOutput{.report = report.str(),
                    .structured = std::move(result.record),
                    .document = std::move(result.document),
                    .error = std::move(result.error)};
}

// Each tool keeps a pointer to its row and a view of the row's tool name, so the programs' rows
// must outlive the tools; k is kept so a caller can give each tool its own program's state.
std::vector<Tool> make_tools(std::span<const Program* const> programs) {
  std::vector<Tool> tools;
  for (std::size_t k = 0; k < programs.size(); ++k) {
    for (const OperationRow& row : programs[k]->operations) {
      if (row.tool.empty()) continue;
      tools.push_back(
          Tool{.row = &row, .name = row.tool, .description = tool_description(row), .program = k});
    }
  }
  return tools;
}

// First exact match by name, or null when no tool has it.
const Tool* find_tool(std::span<const Tool> tools, std::string_view name) {
  for (const Tool& tool : tools) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

std::string list_tools(std::span<const Tool> tools) {
  std::string listed;
  JsonWriter json(listed);
  json.begin_object().key("tools").begin_array();
  for (const Tool& tool : tools) {
    json.begin_object()
        .key("name")
        .string(tool.name)
        .key("title")
        .string(tool.row->title)
        .key("description")
        .string(tool.description)
        .key("inputSchema");
    write_input_schema(json, *tool.row);
    json.key("outputSchema").raw(tool.row->output_schema()).key("annotations").begin_object();
    // A tool computes in memory, and nothing outside this machine is
    // reached. One that saves writes into a folder the host named, but only
    // a new file: it is not read-only, and never destructive.
    if (tool.row->tool_saves) {
      json.key("readOnlyHint").boolean(false).key("destructiveHint").boolean(false);
    } else {
      json.key("readOnlyHint").boolean(true);
    }
    json.key("openWorldHint").boolean(false).end_object().end_object();
  }
  json.end_array().end_object();
  return listed;
}

std::variant<ToolArguments, std::string> check_arguments(const Tool& tool,
                                                         const nlohmann::json& arguments) {
  const OperationRow& row = *tool.row;
  std::string problems;
  const auto problem = [&](std::string_view text) {
    if (!problems.empty()) problems += '\n';
    problems += text;
  };
  // The known names, in row order, are built once for the text of every unknown-argument line.
  std::string names;
  for (const OptionRow& option : row.options) {
    if (!is_argument(option)) continue;
    if (!names.empty()) names += ", ";
    names += option.id;
  }
  // Unknown names are reported in the order items() yields them, which for nlohmann::json's
  // default object type is sorted by name.
  for (const auto& [name, value] : arguments.items()) {
    bool known = false;
    for (const OptionRow& option : row.options) {
      known = known || (is_argument(option) && option.id == name);
    }
    if (known) continue;
    std::string line = "unknown argument \"" + name + "\": " + std::string(tool.name);
    line += names.empty() ? " takes no arguments" : " takes " + names;
    problem(line);
  }

  // Values start as the row's defaults, indexed by option position, so an optional argument left
  // out and every command-line-only option keep their defaults.
  ToolArguments values = values_with_defaults(row);
  for (std::size_t k = 0; k < row.options.size(); ++k) {
    const OptionRow& option = row.options[k];
    if (!is_argument(option)) continue;
    const std::string name(option.id);
    const std::string wanted = wanted_type(option);
    const auto given = arguments.find(name);
    if (given == arguments.end()) {
      if (option.required) problem("missing required argument \"" + name + "\" (" + wanted + ")");
      continue;
    }
    std::optional<OptionValue> value = read_argument(option, *given);
    if (!value) {
      problem("argument \"" + name + "\" must be " + wanted + ", not " +
              std::string(json_type_name(*given)));
      continue;
    }
    values.values[k] = std::move(*value);
  }
  // Every problem is gathered before returning, one per line with no trailing line feed, so a host
  // sees them all at once; any problem, even one unknown name, discards all values.
  if (!problems.empty()) return problems;
  return values;
}

}  // namespace mcp
