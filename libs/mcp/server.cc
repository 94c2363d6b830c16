#include "mcp/server.h"

#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "base/json_writer.h"
#include "base/utf8.h"
#include "mcp/base64.h"
#include "mcp/message_limits.h"
#include "mcp/roots.h"
#include "project_version.h"

namespace mcp {

using frontend::find_tool;
using frontend::make_program_state;
using frontend::OpDocument;
using frontend::Program;

using base::is_valid_utf8;
using base::JsonWriter;
using base::nests_deeper_than;
using base::UtcClock;

namespace {

using Json = nlohmann::json;

// The protocol's code for a resource the server does not have.
constexpr int kResourceNotFound = -32002;

constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2024-11-05"};

constexpr std::string_view kInstructions =
    "Offline Indian GST invoicing tools, all in rupees and without any network access.";

// `id` is the request's own id, already written as JSON ("null" when the
// request had none that could be read).
void append_result(std::string& out, std::string_view id, std::string_view result) {
  out += R"({"jsonrpc":"2.0","id":)";
  out += id;
  out += R"(,"result":)";
  out += result;
  out += "}\n";
}

void append_error(std::string& out, std::string_view id, int code, std::string_view message) {
  out += R"({"jsonrpc":"2.0","id":)";
  out += id;
  out += R"(,"error":{"code":)";
  out += std::to_string(code);
  out += R"(,"message":)";
  JsonWriter(out).string(message);
  out += "}}\n";
}

// Reads the screened line into `message`, with each number beyond the range
// of a double as the infinity of its sign. The parser is asked for the place
// of a syntax error only: its words are its own, and the host gets ours.
bool parse_message(const ScreenedLine& screened, Json& message, std::size_t& error_column) {
  try {
    if (screened.infinities.empty()) {
      message = Json::parse(screened.parser_text());
      return true;
    }
    // Numbers reach the callback in the order they stand in the line.
    std::size_t place = 0;
    auto next = screened.infinities.begin();
    const auto restore = [&](int, Json::parse_event_t event, Json& value) {
      if (event == Json::parse_event_t::value && value.is_number()) {
        if (next != screened.infinities.end() && next->place == place) {
          value = next->negative ? -std::numeric_limits<double>::infinity()
                                 : std::numeric_limits<double>::infinity();
          ++next;
        }
        ++place;
      }
      return true;
    };
    message = Json::parse(screened.parser_text(), restore);
    return true;
  } catch (const Json::parse_error& error) {
    error_column = error.byte;
  } catch (const Json::exception&) {
    error_column = 0;
  }
  return false;
}

// The id of a request as its answer writes it, from the id parsed and the
// text of a number written as the id; none when it is not an id a request
// may have (null, a fraction, an object).
std::optional<std::string> answer_id(const Json& id, std::string_view number_text) {
  if (id.is_string() || id.is_number_integer()) return id.dump();
  // An integer beyond 64 bits is still an integer; it goes back as written.
  if (id.is_number_float() && is_integer_text(number_text)) return std::string(number_text);
  return std::nullopt;
}

// The id IdScan read from a line, as the answer writes it ("null" if it is
// none). The id alone is small, whatever the line around it, and is read as
// the whole message's would be.
std::string scanned_id(std::string_view id) {
  if (!id.empty()) {
    try {
      if (auto written = answer_id(Json::parse(id), id)) return std::move(*written);
    } catch (const Json::exception&) {
    }
  }
  return "null";
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The server's instructions, then each served program's.
std::string instructions(const McpSession& session) {
  std::string text(kInstructions);
  for (const Program* program : session.programs) {
    if (program->instructions.empty()) continue;
    text += ' ';
    text += program->instructions;
  }
  return text;
}

std::string initialize_result(const McpSession& session, const Json& params) {
  std::string_view version = kLatestProtocolVersion;
  if (params.is_object()) {
    const auto requested = params.find("protocolVersion");
    if (requested != params.end() && requested->is_string()) {
      for (const std::string_view known : kProtocolVersions) {
        if (requested->get_ref<const std::string&>() == known) version = known;
      }
    }
  }
  std::string result;
  JsonWriter(result)
      .begin_object()
      .key("protocolVersion")
      .string(version)
      .key("capabilities")
      .raw(R"({"tools":{"listChanged":false},"resources":{"listChanged":false}})")
      .key("serverInfo")
      .begin_object()
      .key("name")
      .string(kServerName)
      .key("version")
      .string(KESTRELLE_VERSION)
      .end_object()
      .key("instructions")
      .string(instructions(session))
      .end_object();
  return result;
}

// Opens a tool result and its content with the report as the first, text
// item; the caller adds what follows and closes the content and the result.
JsonWriter& begin_tool_result(JsonWriter& json, std::string_view text) {
  return json.begin_object()
      .key("content")
      .begin_array()
      .begin_object()
      .key("type")
      .string("text")
      .key("text")
      .string(text)
      .end_object();
}

constexpr std::string_view kCallOutOfMemory =
    "Out of memory: the call needed more memory than the server could get, and was not "
    "finished. A smaller document, or fewer lines, may fit.";

std::string tool_error_result(std::string_view text) {
  std::string result;
  JsonWriter json(result);
  begin_tool_result(json, text).end_array().key("isError").boolean(true).end_object();
  return result;
}

void ask_for_roots(McpSession& session, std::string& out) {
  HostRoots& roots = session.roots;
  ++roots.asked;
  roots.awaited.clear();
  JsonWriter(roots.awaited).string("kestrelle-roots-" + std::to_string(roots.asked));
  roots.known = false;
  roots.uris.clear();
  roots.refused.clear();
  out += R"({"jsonrpc":"2.0","id":)";
  out += roots.awaited;
  out += R"(,"method":"roots/list"})";
  out += '\n';
}

// Saves the document into the host's first root folder: the line that says
// where, or the error that says why not.
SavedFile save_into_roots(const HostRoots& roots, const OpDocument& document) {
  SavedFile saved;
  if (!roots.declared) {
    saved.error =
        "the host declared no root folders (the client capability roots), so there is no "
        "folder this server may write into; call again without save, and read the PDF through "
        "its resource link";
  } else if (!roots.refused.empty()) {
    saved.error = "the host gave no root folders: " + roots.refused;
  } else if (roots.uris.empty()) {
    saved.error = "the host's list of root folders is empty";
  } else {
    std::string why;
    const std::string folder = root_folder(roots.uris.front(), why);
    if (folder.empty()) {
      saved.error =
          "the first root folder, " + roots.uris.front() + ", cannot be written into: " + why;
    } else {
      saved = save_document(folder, document_name(document.uri), document.bytes);
    }
  }
  return saved;
}

// The answer to a call that produced its record: the report, the document as
// a link to the resource the session keeps, embedded, or both, and the
// record.
void answer_call(McpSession& session, std::string_view id, ToolOutput& output, std::string& out) {
  std::string report = std::move(output.report);
  const KeptDocument* kept = nullptr;
  bool embed = false;
  std::optional<OpDocument>& document = output.document;
  if (document) {
    if (document->save) {
      const SavedFile saved = save_into_roots(session.roots, *document);
      if (!saved.error.empty()) {
        append_result(out, id,
                      tool_error_result(report + "Nothing was saved: " + saved.error + ".\n"));
        return;
      }
      report += "Saved as " + saved.path + ".\n";
    }
    embed = !document->kept || document->embedded;
    if (document->kept) {
      kept = keep_document(session.shelf, std::move(*document));
      if (kept != nullptr) {
        report += "Kept for this session as " + kept->uri + ", which resources/read gives back.\n";
      } else {
        report += "Too large to keep for this session (over 64 MiB), so it is in this answer.\n";
        embed = true;
      }
    }
  }

  std::string result;
  JsonWriter json(result);
  begin_tool_result(json, report);
  if (kept != nullptr) write_resource_link(json, *kept);
  if (embed) {
    const std::string_view uri = kept != nullptr ? kept->uri : document->uri;
    const std::string_view mime_type = kept != nullptr ? kept->mime_type : document->mime_type;
    const std::vector<std::uint8_t>& bytes = kept != nullptr ? kept->bytes : document->bytes;
    json.begin_object()
        .key("type")
        .string("resource")
        .key("resource")
        .begin_object()
        .key("uri")
        .string(uri)
        .key("mimeType")
        .string(mime_type)
        .key("blob")
        .string(base64_encode(bytes))
        .end_object()
        .end_object();
  }
  json.end_array()
      .key("structuredContent")
      .raw(output.structured)
      .key("isError")
      .boolean(false)
      .end_object();
  append_result(out, id, result);
}

// answer_call, or, when memory runs out on the way (a document too large to
// write out), the answer that says so: a call too large for the memory the
// server can get is the model's to make smaller, and the server goes on.
void answer_call_in_memory(McpSession& session, std::string_view id, ToolOutput& output,
                           std::string& out) {
  const std::size_t answer_start = out.size();
  try {
    answer_call(session, id, output, out);
  } catch (const std::bad_alloc&) {
    out.resize(answer_start);
    append_result(out, id, tool_error_result(kCallOutOfMemory));
  }
}

// The host's answer to the latest roots/list, and the calls that waited
// for it; answers to earlier ones are out of date and dropped.
void take_roots(McpSession& session, const Json& message, std::string& out) {
  HostRoots& roots = session.roots;
  const auto id = message.find("id");
  if (roots.awaited.empty() || id == message.end() || id->dump() != roots.awaited) return;
  roots.awaited.clear();
  const auto error = message.find("error");
  const auto result = message.find("result");
  if (error != message.end()) {
    roots.refused = "it answered roots/list with an error";
    if (error->is_object()) {
      const auto text = error->find("message");
      if (text != error->end() && text->is_string()) {
        roots.refused += ": " + text->get<std::string>();
      }
    }
  } else if (const auto list = result->find("roots");
             !result->is_object() || list == result->end() || !list->is_array()) {
    roots.refused = "its answer to roots/list holds no list of roots";
  } else {
    for (const Json& root : *list) {
      const auto uri = root.is_object() ? root.find("uri") : root.end();
      if (root.is_object() && uri != root.end() && uri->is_string()) {
        roots.uris.push_back(uri->get<std::string>());
      }
    }
    roots.known = true;
  }
  std::vector<WaitingSave> waiting = std::move(session.waiting);
  session.waiting.clear();
  for (WaitingSave& call : waiting) answer_call_in_memory(session, call.id, call.output, out);
}

void take_notification(McpSession& session, std::string_view method, std::string& out) {
  // Roots are asked for once the handshake is done, and again whenever the
  // host says they changed, so that a save finds them known.
  const HostRoots& roots = session.roots;
  if (!roots.declared) return;
  if ((method == "notifications/initialized" && roots.asked == 0) ||
      method == "notifications/roots/list_changed") {
    ask_for_roots(session, out);
  }
}

std::string read_resource_answer(const McpSession& session, std::string_view id, const Json& params,
                                 std::string& out) {
  const auto uri = params.is_object() ? params.find("uri") : params.end();
  if (!params.is_object() || uri == params.end() || !uri->is_string()) {
    append_error(out, id, kInvalidParams,
                 "Invalid params: resources/read takes an object with the resource's \"uri\"");
    return {};
  }
  const std::string& name = uri->get_ref<const std::string&>();
  std::string result = read_resource(session.references, session.shelf, name);
  if (result.empty()) {
    append_error(out, id, kResourceNotFound,
                 "Resource not found: \"" + name +
                     "\"; documents made in this session are kept up to 64 MiB, the oldest let "
                     "go first");
  }
  return result;
}

void call_tool(McpSession& session, std::string_view id, const Json& params, std::string& out) {
  if (!params.is_object()) {
    append_error(out, id, kInvalidParams,
                 "Invalid params: tools/call takes an object with \"name\" and \"arguments\"");
    return;
  }
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string()) {
    append_error(out, id, kInvalidParams, "Invalid params: \"name\" must be a string");
    return;
  }
  // The protocol makes "arguments" optional, for tools that take none.
  static const Json kNoArguments = Json::object();
  const Json* arguments = &kNoArguments;
  if (const auto given = params.find("arguments"); given != params.end()) {
    if (!given->is_object()) {
      append_error(out, id, kInvalidParams, "Invalid params: \"arguments\" must be an object");
      return;
    }
    arguments = &*given;
  }
  const std::string& tool_name = name->get_ref<const std::string&>();
  const Tool* tool = find_tool(session.tools, tool_name);
  if (tool == nullptr) {
    append_error(out, id, kInvalidParams, "Unknown tool: \"" + tool_name + "\"");
    return;
  }

  // Bad arguments are the model's to correct, so they come back as a
  // failed call naming what was wrong rather than as a protocol error.
  auto checked = check_arguments(*tool, *arguments);
  if (auto* problems = std::get_if<std::string>(&checked)) {
    append_result(out, id, tool_error_result(*problems));
    return;
  }
  ToolOutput output;
  try {
    output = tool->run(session.states[tool->program].get(), session.clock,
                       std::get<ToolArguments>(checked));
  } catch (const std::bad_alloc&) {
    append_result(out, id, tool_error_result(kCallOutOfMemory));
    return;
  }
  // A run that failed, or that found the document it was given unfit to
  // produce its result from, has no record: the report says why.
  if (!output.error.empty() || output.structured.empty()) {
    append_result(out, id, tool_error_result(output.report + output.error));
    return;
  }
  // A document to be saved waits for the host's roots when they are still
  // to come; the calls after it are answered meanwhile.
  HostRoots& roots = session.roots;
  if (output.document && output.document->save && roots.declared && !roots.known &&
      roots.refused.empty()) {
    // What waits is held in memory, so a host that never answers cannot
    // make it grow without end.
    std::size_t bytes = output.document->bytes.size();
    for (const WaitingSave& call : session.waiting) bytes += call.output.document->bytes.size();
    if (session.waiting.size() >= kMostWaitingSaves || bytes > kKeptDocumentBytes) {
      append_result(out, id,
                    tool_error_result(output.report +
                                      "Nothing was saved: the host has not answered roots/list, "
                                      "and as many saves as this server holds wait for it.\n"));
      return;
    }
    if (roots.awaited.empty()) ask_for_roots(session, out);
    session.waiting.push_back(WaitingSave{std::string(id), std::move(output)});
    return;
  }
  answer_call_in_memory(session, id, output, out);
}

// A list is one page, so no cursor names a page of it: false, with the
// error answered, for params that ask for one (or are not an object).
bool one_page(std::string_view id, std::string_view method, std::string_view listed,
              const Json& params, std::string& out) {
  if (!params.is_null() && !params.is_object()) {
    append_error(out, id, kInvalidParams,
                 "Invalid params: " + std::string(method) + " takes an object");
    return false;
  }
  if (params.is_object() && params.contains("cursor")) {
    append_error(
        out, id, kInvalidParams,
        "Invalid params: unknown cursor; the " + std::string(listed) + " list has a single page");
    return false;
  }
  return true;
}

void answer_request(McpSession& session, std::string_view id, std::string_view method,
                    const Json& params, std::string& out) {
  if (method == "initialize") {
    if (!params.is_object()) {
      append_error(out, id, kInvalidParams,
                   "Invalid params: initialize takes an object with the client's "
                   "\"protocolVersion\"");
      return;
    }
    session.initialized = true;
    const auto capabilities = params.find("capabilities");
    session.roots = HostRoots{};
    session.roots.declared = capabilities != params.end() && capabilities->is_object() &&
                             capabilities->contains("roots") &&
                             (*capabilities)["roots"].is_object();
    append_result(out, id, initialize_result(session, params));
    return;
  }
  if (method == "ping") {
    append_result(out, id, "{}");
    return;
  }
  const bool known = method == "tools/list" || method == "tools/call" ||
                     method == "resources/list" || method == "resources/read" ||
                     method == "resources/templates/list";
  if (!known) {
    append_error(out, id, kMethodNotFound, "Method not found: \"" + std::string(method) + "\"");
    return;
  }
  if (!session.initialized) {
    append_error(out, id, kInvalidRequest,
                 "Invalid request: " + std::string(method) +
                     " before initialize; the session starts with initialize");
    return;
  }
  if (method == "tools/list") {
    if (!one_page(id, method, "tool", params, out)) return;
    if (session.tools_list.empty()) session.tools_list = list_tools(session.tools);
    append_result(out, id, session.tools_list);
  } else if (method == "resources/list") {
    if (!one_page(id, method, "resource", params, out)) return;
    append_result(out, id, list_resources(session.references));
  } else if (method == "resources/templates/list") {
    append_result(out, id, R"({"resourceTemplates":[]})");
  } else if (method == "resources/read") {
    const std::string result = read_resource_answer(session, id, params, out);
    if (!result.empty()) append_result(out, id, result);
  } else {
    call_tool(session, id, params, out);
  }
}

}  // namespace

McpSession make_mcp_session(std::span<const Program* const> programs, UtcClock clock) {
  McpSession session;
  session.programs.assign(programs.begin(), programs.end());
  session.clock = std::move(clock);
  session.tools = make_tools(programs);
  for (const Program* program : programs) {
    for (const frontend::ReferenceRow& reference : program->references) {
      session.references.push_back(&reference);
    }
  }
  start_over(session);
  return session;
}

void start_over(McpSession& session) {
  session.states.clear();
  for (const Program* program : session.programs) {
    session.states.push_back(make_program_state(*program));
  }
  session.initialized = false;
  session.roots = HostRoots{};
  session.waiting.clear();
  session.shelf = DocumentShelf{};
}

void end_session(McpSession& session, std::string& out) {
  std::vector<WaitingSave> waiting = std::move(session.waiting);
  session.waiting.clear();
  for (WaitingSave& call : waiting) {
    append_result(out, call.id,
                  tool_error_result(call.output.report +
                                    "Nothing was saved: the host's input ended before it "
                                    "answered roots/list.\n"));
  }
}

void answer_refused_line(Refusal why, std::string_view id, std::string& out) {
  append_error(out, scanned_id(id), kInvalidRequest,
               why == Refusal::too_long
                   ? "Invalid request: line longer than 4 MiB (4194304 bytes); it was not read"
                   : "Invalid request: nested deeper than 64 levels; it was not parsed");
}

namespace {

// While a request is answered, memory running out is that request's failure
// alone: operator new throws (the new-handler is none), the request's frames
// unwind and free what it made, and it is answered with an error. Outside
// requests (reading lines, holding the answers) the program's new-handler
// stays, which ends the server with its whole answers written.
class MemoryOfOneRequest {
 public:
  MemoryOfOneRequest() : handler_(std::set_new_handler(nullptr)) {}
  ~MemoryOfOneRequest() { std::set_new_handler(handler_); }
  MemoryOfOneRequest(const MemoryOfOneRequest&) = delete;
  MemoryOfOneRequest& operator=(const MemoryOfOneRequest&) = delete;

 private:
  std::new_handler handler_;
};

// Answers a line that is neither blank nor nested too deep; clears
// `answering_request` once the line is known to be a response or a
// notification, which are never answered.
void answer_message(McpSession& session, std::string_view line, std::string& out,
                    bool& answering_request) {
  const ScreenedLine screened = screen_line(line);
  Json message;
  if (std::size_t column = 0; !parse_message(screened, message, column)) {
    // Bytes that are not UTF-8 outside a string read to the parser as an
    // invalid literal; the host is better told what is really wrong.
    if (!is_valid_utf8(line)) {
      append_error(out, "null", kParseError, "Parse error: the line is not valid UTF-8");
    } else if (column == 0) {
      append_error(out, "null", kParseError, "Parse error: the line is not valid JSON");
    } else {
      append_error(
          out, "null", kParseError,
          "Parse error at column " + std::to_string(column) + ": the line is not valid JSON");
    }
    return;
  }

  if (message.is_array()) {
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: batches are not supported; send one request per line");
    return;
  }
  if (!message.is_object()) {
    append_error(out, "null", kInvalidRequest, "Invalid request: not a JSON-RPC request object");
    return;
  }
  const auto id = message.find("id");
  const auto method = message.find("method");
  const bool has_method = method != message.end() && method->is_string();
  // A response to a request of ours is never answered: answering it could
  // start an endless exchange with the host.
  if (method == message.end() && (message.contains("result") || message.contains("error"))) {
    answering_request = false;
    take_roots(session, message, out);
    return;
  }
  if (id == message.end()) {
    // A notification is never answered, whatever it says; a cancelled
    // notification needs no action, since every call is answered before the
    // next line is read (or, saving, once the roots it waits for come).
    if (has_method) {
      answering_request = false;
      take_notification(session, method->get_ref<const std::string&>(), out);
      return;
    }
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: neither a request (no \"id\") nor a notification (no "
                 "\"method\")");
    return;
  }
  std::optional<std::string> written = answer_id(*id, screened.id_number);
  if (!written) {
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: \"id\" must be a string or an integer");
    return;
  }
  const std::string& id_text = *written;
  const auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") {
    append_error(out, id_text, kInvalidRequest, "Invalid request: \"jsonrpc\" must be \"2.0\"");
    return;
  }
  if (!has_method) {
    append_error(out, id_text, kInvalidRequest, "Invalid request: \"method\" must be a string");
    return;
  }
  const auto params = message.find("params");
  static const Json kNoParams;
  // Whatever fails inside, the host gets one whole answer for the request.
  const std::size_t answer_start = out.size();
  try {
    answer_request(session, id_text, method->get_ref<const std::string&>(),
                   params == message.end() ? kNoParams : *params, out);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    out.resize(answer_start);
    append_error(out, id_text, kInternalError,
                 "Internal error: the request failed inside the server");
  }
}

}  // namespace

void handle_message(McpSession& session, std::string_view line, std::string& out) {
  // Blank lines carry no message; a host may send one to keep a pipe awake.
  if (is_blank(line)) return;
  if (nests_deeper_than(line, kMaxNesting)) {
    IdScan scan;
    scan.read(line);
    answer_refused_line(Refusal::too_deep, scan.id(), out);
    return;
  }
  const std::size_t answer_start = out.size();
  bool answering_request = true;
  try {
    const MemoryOfOneRequest memory;
    answer_message(session, line, out, answering_request);
  } catch (const std::bad_alloc&) {
    // What the request had made is freed by now, so the server can go on;
    // its id is read again, as the parser may not have got as far as it.
    out.resize(answer_start);
    if (!answering_request) return;
    IdScan scan;
    scan.read(line);
    append_error(out, scanned_id(scan.id()), kInternalError,
                 "Internal error: out of memory while answering this request; the server "
                 "goes on");
  }
}

}  // namespace mcp
