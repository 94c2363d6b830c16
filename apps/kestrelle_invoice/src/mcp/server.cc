#include "mcp/server.h"

#include <exception>
#include <string>
#include <utility>

#include "mcp/base64.h"
#include "mcp/message_limits.h"
#include "ops/json_writer.h"
#include "text/unicode_text.h"

namespace {

using Json = nlohmann::json;

constexpr std::string_view kProtocolVersions[] = {"2025-11-25", "2025-06-18", "2024-11-05"};

constexpr std::string_view kInstructions =
    "Offline Indian GST invoicing tools: compile tax invoices as PDF, compute e-invoice "
    "acknowledgements locally, search HSN/SAC codes, split GST by place of supply and work out "
    "Section 194Q TDS, all in rupees and without any network access.";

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

// The parser's reason, with the column for a syntax error, but without the
// echo of what it last read: that can be most of a 4 MiB line.
std::string parse_failure_reason(const Json::exception& error) {
  constexpr std::size_t kLongestReason = 200;
  std::string_view what = error.what();
  if (const auto bracket = what.find("] "); bracket != std::string_view::npos) {
    what.remove_prefix(bracket + 2);
  }
  std::string reason;
  constexpr std::string_view kAtLine = "parse error at line 1, ";
  if (what.starts_with(kAtLine)) {
    what.remove_prefix(kAtLine.size());
    reason = " at ";
  } else {
    reason = ": ";
  }
  if (const auto echo = what.find("; last read"); echo != std::string_view::npos) {
    what = what.substr(0, echo);
  }
  reason += what.substr(0, kLongestReason);
  return reason;
}

std::string initialize_result(const Json& params) {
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
      .raw(R"({"tools":{"listChanged":false}})")
      .key("serverInfo")
      .begin_object()
      .key("name")
      .string(kServerName)
      .key("version")
      .string(kServerVersion)
      .end_object()
      .key("instructions")
      .string(kInstructions)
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

std::string tool_error_result(std::string_view text) {
  std::string result;
  JsonWriter json(result);
  begin_tool_result(json, text).end_array().key("isError").boolean(true).end_object();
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
  ToolOutput output = tool->run({session.engine, session.clock}, std::get<ToolArguments>(checked));
  if (!output.error.empty()) {
    append_result(out, id, tool_error_result(output.report + output.error));
    return;
  }

  std::string result;
  JsonWriter json(result);
  begin_tool_result(json, output.report);
  if (output.document) {
    json.begin_object()
        .key("type")
        .string("resource")
        .key("resource")
        .begin_object()
        .key("uri")
        .string(output.document->uri)
        .key("mimeType")
        .string(output.document->mime_type)
        .key("blob")
        .string(base64_encode(output.document->bytes))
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

void answer_request(McpSession& session, std::string_view id, std::string_view method,
                    const Json& params, std::string& out) {
  if (method == "initialize") {
    session.initialized = true;
    append_result(out, id, initialize_result(params));
    return;
  }
  if (method == "ping") {
    append_result(out, id, "{}");
    return;
  }
  const bool known = method == "tools/list" || method == "tools/call";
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
    if (session.tools_list.empty()) session.tools_list = list_tools(session.tools);
    append_result(out, id, session.tools_list);
  } else {
    call_tool(session, id, params, out);
  }
}

}  // namespace

McpSession make_mcp_session(UtcClock clock) {
  McpSession session;
  session.engine = make_gateway_engine();
  session.clock = std::move(clock);
  session.tools = make_tools(session.engine);
  return session;
}

void answer_overlong_line(std::string& out) {
  append_error(out, "null", kInvalidRequest,
               "Invalid request: line longer than 4 MiB (4194304 bytes); it was not read");
}

void handle_message(McpSession& session, std::string_view line, std::string& out) {
  if (nests_deeper_than(line, kMaxNesting)) {
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: nested deeper than 64 levels; it was not parsed");
    return;
  }
  Json message;
  try {
    message = Json::parse(line);
  } catch (const Json::exception& error) {
    // Bytes that are not UTF-8 outside a string read to the parser as an
    // invalid literal; the host is better told what is really wrong.
    append_error(out, "null", kParseError,
                 is_valid_utf8(line) ? "Parse error" + parse_failure_reason(error)
                                     : "Parse error: the line is not valid UTF-8");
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
  if (id == message.end()) {
    // A notification is never answered, whatever it says; the initialized
    // and cancelled notifications need no action either, since every call is
    // answered before the next line is read.
    if (has_method) return;
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: neither a request (no \"id\") nor a notification (no "
                 "\"method\")");
    return;
  }
  if (!id->is_string() && !id->is_number_integer()) {
    append_error(out, "null", kInvalidRequest,
                 "Invalid request: \"id\" must be a string or an integer");
    return;
  }
  const std::string id_text = id->dump();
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
  try {
    answer_request(session, id_text, method->get_ref<const std::string&>(),
                   params == message.end() ? kNoParams : *params, out);
  } catch (const std::exception& error) {
    append_error(out, id_text, kInternalError, std::string("Internal error: ") + error.what());
  }
}
