#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <memory>

#include "base/clock.h"
#include "base/console.h"
#include "base/exit_status.h"
#include "base/record.h"

namespace frontend {

// One row per operation of a program: what the command line and the tool
// server both read. A row gives the command (its name, help line, options,
// manual text and example), the tool (its name, title, description and
// output schema) and the one `run` behind both. The command line prints the
// report `run` writes; the tool server returns that report with the record
// and the document. A row without a command name is a tool only, one without
// a tool name a command only.

enum class ValueKind {
  kText,
  kNumber,  // a double, read as the command line reads floats
  kFlag,    // present or not; no value on the command line, a boolean in a tool
  kJson,    // a JSON object, kept as its JSON text; tools only
};

// The JSON Schema type of a tool argument of that kind, for the input schema
// the server lists and the tool server's manual page.
std::string_view json_type(ValueKind kind);

// Who sees an option: a batch's `--json` or an output file means nothing to
// a tool, and a tool's arguments may have no command-line form.
enum class OptionReach { kBoth, kCommandLine, kTool };

// What a command-line value names on the user's machine, so that the shells
// complete it as they complete names for ls or cd: a file (to read, or to
// write), a folder, or nothing of the file system.
enum class ValuePath { kNone, kFile, kFolder };

struct OptionRow {
  std::string_view id{};          // the value's id, and the tool argument's name
  char short_name = 0;            // 0: no short form
  std::string_view long_name{};   // empty: a positional argument of the command
  std::string_view value_name{};  // INVOICE_NO, FILE
  ValueKind kind = ValueKind::kText;
  // What an absent option reads as, parsed like a typed value. An absent
  // option without a default is refused when `required`, and reads as the
  // empty value (empty text, 0, false, no items) otherwise.
  std::string_view default_text{};
  bool required = false;
  bool repeated = false;           // a positional argument given any number of times: FILE...
  std::string_view help{};         // the one line --help shows beside it, if any
  std::string_view manual{};       // the manual page's sentence, roff
  std::string_view description{};  // what a model reads about the tool argument
  OptionReach reach = OptionReach::kBoth;
  // The JSON Schema of a JSON argument's object, from the describe() of what
  // it holds, so that a model knows its members; null: any object.
  std::string (*schema)() = nullptr;
  // A JSON argument may also be an array of up to this many objects (0: one
  // object only), each its own JSON text in the value's list.
  std::size_t json_array_max = 0;
  // A JSON argument may also be a string holding the object's JSON text,
  // which keeps what parsing it would lose (a member given twice, the digits
  // of a number).
  bool json_text = false;
  ValuePath path = ValuePath::kNone;
};

struct OperationRow;

// One value per option of the row, in the row's order: the given one or the
// default. Text and JSON are a string, a number a double, a flag a bool, a
// repeated argument its list.
// A JSON argument is its JSON text, or the list of its items' texts when it
// was given as an array.
using OptionValue = std::variant<std::string, double, bool, std::vector<std::string>>;

struct OpValues {
  const OperationRow* operation = nullptr;
  std::vector<OptionValue> values;

  const OperationRow& row() const { return *operation; }
  // The value of the option with that id. Asking for an id the row does not
  // have, or with the wrong kind, is a fault in the program and ends it.
  const std::string& text(std::string_view id) const;  // kText and kJson
  double number(std::string_view id) const;
  bool flag(std::string_view id) const;
  const std::vector<std::string>& list(std::string_view id) const;
  // A JSON argument given as an array: its items' JSON texts; null when it
  // was given as one object or text.
  const std::vector<std::string>* json_items(std::string_view id) const;
};

// Every option at its default.
OpValues values_with_defaults(const OperationRow& row);

// Reads `text` as a value of `kind` the way the command line does (kNumber
// with parse_float, kFlag as "true" or "false"); false when it is refused,
// and `value` is then left as it was.
bool read_option_value(ValueKind kind, std::string_view text, OptionValue& value);

// What a program keeps for its operations from the start of a run to its end
// (the tool server's: for its session), such as an engine whose counters the
// operations raise. Each program that needs one derives its own; the front
// ends only hold it and hand it back to the rows of the program that made it.
class ProgramState {
 public:
  virtual ~ProgramState() = default;
};

// Which front end runs an operation: its texts name the command line's
// commands and options, or the tools and their arguments.
enum class Surface { kCommandLine, kTool };

// What an operation runs against: its program's state (null for a program
// without one) and the clock that stamps acknowledgements and tells today.
struct OpContext {
  ProgramState* state = nullptr;
  const base::UtcClock& clock;
  // Only the tool server reads records; the command line does not pay for
  // writing them.
  bool wants_record = false;
  Surface surface = Surface::kCommandLine;
};

// What a text of `context`'s front end calls the option `id` of `row`: its
// long form (--today) on the command line, its argument's name for a tool.
std::string option_name(const OpContext& context, const OperationRow& row, std::string_view id);
// What it calls the operation of `row`: its command, or its tool.
std::string_view operation_name(const OpContext& context, const OperationRow& row);

// A document an operation made. A tool returns it embedded in its answer,
// or, when `kept`, as a link to a resource the tool server keeps for the rest
// of the session (embedded as well when `embedded`), and writes it into the
// host's first root folder when `save`. The last part of `uri`, after its
// last '/' or ':', is the document's file name.
struct OpDocument {
  std::string uri;
  std::string_view mime_type;
  std::vector<std::uint8_t> bytes;
  bool kept = false;
  bool embedded = true;
  bool save = false;
};

// What one run produced besides its report: the record as a JSON object
// (written only when the context wants it), any document, and how it ended.
// `error` holds whole lines for standard error, and a tool's failed call ends
// its report with them; an operation that finished but found something wrong
// (an invalid document) sets only `status`.
struct OpResult {
  int status = 0;
  std::string error;
  std::string record;
  std::optional<OpDocument> document;
};

using OperationRun = OpResult(OpContext& context, const OpValues& values, base::TextOut& report);

struct OperationRow {
  std::string_view command{};  // empty: no command
  std::string_view tool{};     // empty: no tool
  std::string_view about{};    // the command's help line
  std::span<const OptionRow> options{};
  OperationRun* run = nullptr;

  // The manual page: what the command does, and one example with what it
  // shows (roff).
  std::string_view manual{};
  std::string_view example_arguments{};  // empty: the command alone
  std::string_view example_explanation{};

  // The tool: its title and what a model reads about it. Where the text
  // names a figure of the program (the supplier's state, a threshold),
  // `describe_tool` builds it instead.
  std::string_view title{};
  std::string_view description{};
  std::string (*describe_tool)() = nullptr;
  // The JSON Schema of the record, from the record's describe().
  std::string (*output_schema)() = nullptr;
  // The tool may write a file into a folder the host named (never over one
  // that exists), so it is not read-only.
  bool tool_saves = false;
};

// Reference data a program publishes beside its tools, which the tool
// server lists as resources: a host may show it, a model may read it. The
// text comes from the program's own tables.
struct ReferenceRow {
  std::string_view uri{};
  std::string_view name{};
  std::string_view title{};
  std::string_view description{};
  std::string_view mime_type{};
  std::string (*text)() = nullptr;
};

// An exit status as a program's manual lists it: one of the statuses every
// program shares (base/exit_status.h), in the program's own words where it
// says more of what leads to it than the status's meaning does.
struct ExitStatusRow {
  const base::ExitStatus* status = nullptr;
  std::string_view meaning{};  // roff; empty: the status's own meaning
};

// A program built on the rows: its name, its about line, its operations in
// the order of the help listing, the command that runs when none is named
// (none: the command line must name one) and the exit statuses of its manual.
struct Program {
  std::string_view name{};
  // Printed by --version (or -V) before any command, as "NAME VERSION";
  // empty: the program takes no --version.
  std::string_view version{};
  std::string_view about{};
  std::span<const OperationRow> operations{};
  std::string_view default_command{};
  std::span<const ExitStatusRow> exit_statuses{};
  // The state its operations share for one run; null: they need none.
  std::unique_ptr<ProgramState> (*make_state)() = nullptr;
  // What a model reads about the program's tools as a whole, in the tool
  // server's instructions: which work it is for, and which tool for what.
  std::string_view instructions{};
  std::span<const ReferenceRow> references{};
};

// A new state for one run of `program`, or null when it needs none.
std::unique_ptr<ProgramState> make_program_state(const Program& program);

// What a model reads about the tool of `row`.
std::string tool_description(const OperationRow& row);

// The rows that are commands, in the order of the help listing.
std::vector<const OperationRow*> command_rows(const Program& program);

// The row of the command of that name, or null.
const OperationRow* find_command(const Program& program, std::string_view name);
// The row of the tool of that name, or null.
const OperationRow* find_tool(std::span<const OperationRow> rows, std::string_view name);

// What the rows lack for their manual page (a command or option without its
// sentence, a command without an example) and for their tools (a tool
// without a title or description, a tool argument without a description, a
// JSON argument on the command line, a default command that is not a
// command): one line each, empty when complete. The build stops on any.
std::vector<std::string> manual_gaps(const Program& program);
std::vector<std::string> tool_gaps(const Program& program);

// Keeps `record` as the result's JSON object when the front end reads it.
template <typename Record>
void keep_record(const OpContext& context, OpResult& result, const Record& record) {
  if (context.wants_record) result.record = base::record_json(record);
}

}  // namespace frontend
