/*
 * Drives the MCP server one JSON-RPC line at a time through handle_message, on sessions built from
 * served_programs() and a fixed clock. Each test opens its own session and sends initialize first,
 * unless the protocol before initialize is what it checks. It then feeds request lines and reads
 * the answers as a host would, one newline-ended JSON object per request. Tool answers are
 * compared byte for byte with the matching command's report from a twin engine in the same state,
 * or with kestrelle-einvoice's check run over the same text from a temporary file, so the tools
 * and the command line must agree. Small helpers build tools/call lines and return either the
 * parsed answer or the structured content exactly as written.
 */
#include "mcp/server.h"

#include <gtest/gtest.h>
#include <nettle/base64.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "einvoice/batch.h"
#include "einvoice/date.h"
#include "lib/samples.h"
#include "main/commands.h"
#include "main/reports.h"
#include "mcp/message_limits.h"
#include "project_version.h"
#include "text_test_support.h"
#include "tool_server/served_programs.h"
#include "tools_list.h"

using test_support::BytesEqual;
using test_support::committed_tools_list;
using test_support::join_lines;
using test_support::tools_list_path;

namespace tool_server {

using gateway_rows::run_compile_command;
using gateway_rows::run_einvoice_command;
using gateway_rows::run_hsn_command;
using gateway_rows::run_pos_route_command;
using gateway_rows::run_status_command;

using mcp::handle_message;
using mcp::make_mcp_session;
using mcp::McpSession;

using gateway::compile_sample_invoice;
using gateway::CompiledInvoice;
using gateway::Expected;
using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using base::TextOut;
using base::UtcClock;
using base::UtcTime;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// A fixed instant, so acknowledgement numbers, timestamps and IRNs come out the same on every run;
// the acknowledgement timestamp checked in the tool-call test is this instant written in UTC with
// milliseconds.
const UtcClock kClock = [] { return UtcTime(sys_days(2026y / 12 / 14)) + 8h + 45min + 12s + 5ms; };

// The instructions a host reads: the server's own, then each program's,
// which send real documents to kestrelle-einvoice's tools and say that the
// gateway's work on its samples.
#define KESTRELLE_TEST_INSTRUCTIONS                                                                \
  "Offline Indian GST invoicing tools, all in rupees and without any network access. The "         \
  "sample gateway's tools work on its built-in samples, not on real documents: compile_invoice "   \
  "prices and renders a one-line sample invoice, generate_einvoice makes the gateway's own "       \
  "offline acknowledgement of a sample invoice (its IRN hashes the gateway's GSTIN, so it is "     \
  "never the IRN of a real document), hsn_lookup searches a built-in directory of eight HSN/SAC "  \
  "codes, route_pos splits GST by place of supply from the gateway's state, calculate_tds works "  \
  "out Section 194Q TDS and status counts this session's work. For real e-invoices (GST "          \
  "e-invoice schema 1.1) use the document tools: draft_einvoice makes a priced document from the " \
  "facts of a sale, check_einvoice checks a document (or an array of them) against the schema "    \
  "and the portal's rules and gives the IRN the portal will compute, prepare_einvoice fills in "   \
  "its computed values, render_tax_invoice renders it as a PDF tax invoice and check_gstin "       \
  "checks a GSTIN. Nothing is sent to the portal: only its signed answer makes a registered "      \
  "e-invoice."

// The initialize request most tests send first; it asks for a revision the server knows, so the
// answer echoes that revision rather than the newest one.
constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})";
// The answer to kInitialize, byte for byte: neither the tool list nor the resources ever change,
// and the version and instructions are spliced in from the build's version macro and the
// instructions macro above.
constexpr std::string_view kInitialized =
    R"({"jsonrpc":"2.0","id":0,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":)"
    R"({"listChanged":false},"resources":{"listChanged":false}},"serverInfo":{"name":"kestrelle_invoice_mcp","version":")" KESTRELLE_VERSION
    R"("},)"
    R"("instructions":")" KESTRELLE_TEST_INSTRUCTIONS R"("}})";

// Every line through one session, the answers as the host reads them.
std::string converse(McpSession& session, std::initializer_list<std::string_view> lines) {
  std::string out;
  // Answers pile up in one string in line order; a notification, a host's response or a blank line
  // adds nothing, so the result can be empty.
  for (std::string_view line : lines) handle_message(session, line, out);
  return out;
}

std::string call(std::string_view id, std::string_view tool, std::string_view arguments) {
  // The id and arguments go in as raw JSON text, so a string id must bring its own quotes, and the
  // arguments may be any JSON value, which lets tests send malformed ones such as an array.
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) +
         R"(,"method":"tools/call","params":{"name":")" + std::string(tool) + R"(","arguments":)" +
         std::string(arguments) + "}}";
}

// The one answer a line gets in an initialised session, parsed.
Json answer(McpSession& session, std::string_view line) {
  std::string out;
  handle_message(session, line, out);
  // The answer must be a single line: its only newline is the last character.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  // Parsing throws if the answer is not one JSON value, and the test reports that as a failure.
  return Json::parse(out);
}

// The structured content of a successful call's answer, as written.
std::string record_text(McpSession& session, std::string_view line) {
  std::string out;
  handle_message(session, line, out);
  // The record is cut from the raw text rather than a parsed value, so tests see numbers as the
  // server wrote them, such as 2.5, 0.23 or 1e+308; this needs structuredContent to come just
  // before isError false at the very end of the answer.
  constexpr std::string_view kFrom = R"("structuredContent":)";
  constexpr std::string_view kTo = ",\"isError\":false}}\n";
  const std::size_t from = out.find(kFrom);
  // A failed call or an answer of another shape returns this text instead, so the comparison that
  // fails shows the whole answer.
  if (from == std::string::npos || !out.ends_with(kTo)) return "no record in: " + out;
  // The length runs from the end of the opening marker to the start of the closing one.
  return out.substr(from + kFrom.size(), out.size() - kTo.size() - from - kFrom.size());
}

TEST(McpServer, AnswersTheProtocolLineByLine) {
  // Each case runs in its own session; expected is all of its lines' answers joined, so a case
  // with several lines also checks that each one is answered once and in order.
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after initialize, unless `fresh`
    std::string expected;
    bool fresh = false;
  };
  // The request object and its params object are two levels, so 62 arrays make 64, the deepest the
  // server parses; nested65 has 63 arrays, 65 levels, and must be refused.
  const std::string nested64 = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" +
                               std::string(62, '[') + std::string(62, ']') + "}}";
  const std::string nested65 = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" +
                               std::string(63, '[') + std::string(63, ']') + "}}";
  // The error codes are JSON-RPC 2.0's: -32700 for a line that is not JSON or not UTF-8, -32600
  // for an invalid request, -32601 for an unknown method and -32602 for bad params; faults in a
  // tool's own arguments come back instead as a result with isError true, for the model to
  // correct.
  const Case cases[] = {
      {"ping before initialize is answered",
       {R"({"jsonrpc":"2.0","id":1,"method":"ping"})"},
       R"({"jsonrpc":"2.0","id":1,"result":{}})"
       "\n",
       true},
      {"tools before initialize are refused",
       {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid request: tools/list )"
       R"(before initialize; the session starts with initialize"}})"
       "\n",
       true},
      {"initialize answers the requested revision",
       {std::string(kInitialize)},
       std::string(kInitialized) + "\n",
       true},
      {"initialize answers the newest revision for an unknown one",
       {R"({"jsonrpc":"2.0","id":"a","method":"initialize","params":{"protocolVersion":"1.0"}})"},
       R"({"jsonrpc":"2.0","id":"a","result":{"protocolVersion":"2025-11-25",)"
       R"("capabilities":{"tools":{"listChanged":false},"resources":{"listChanged":false}},)"
       R"("serverInfo":{"name":)"
       R"("kestrelle_invoice_mcp","version":")" KESTRELLE_VERSION
       R"("},"instructions":")" KESTRELLE_TEST_INSTRUCTIONS R"("}})"
       "\n",
       true},
      {"notifications get no answer, known or not, well formed or not",
       {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":3}})",
        R"({"jsonrpc":"2.0","method":"tools/call"})", R"({"method":"whatever","params":7})"},
       ""},
      {"initialize without its params object",
       {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})",
        R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":["2025-11-25"]})",
        R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})"},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: initialize )"
       R"(takes an object with the client's \"protocolVersion\""}})"
       "\n"
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Invalid params: initialize )"
       R"(takes an object with the client's \"protocolVersion\""}})"
       "\n"
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid request: tools/list )"
       R"(before initialize; the session starts with initialize"}})"
       "\n",
       true},
      {"the tool list is one page, so any cursor is unknown",
       {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"cursor":"2"}})",
        R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":["x"]})"},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Invalid params: unknown )"
       R"(cursor; the tool list has a single page"}})"
       "\n"
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Invalid params: tools/list )"
       R"(takes an object"}})"
       "\n"},
      {"ping",
       {R"({"jsonrpc":"2.0","id":-5,"method":"ping"})"},
       R"({"jsonrpc":"2.0","id":-5,"result":{}})"
       "\n"},
      {"not JSON",
       {"tools/list"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error at column 2: )"
       R"(the line is not valid JSON"}})"
       "\n"},
      {"JSON cut off inside a string",
       {R"({"jsonrpc":"2.0","id":1,"method":"pi)"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error at column )"
       R"(37: the line is not valid JSON"}})"
       "\n"},
      {"blank lines carry no message", {"", " ", "\t \r"}, ""},
      {"invalid UTF-8, in a string or outside one",
       {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xffng\"}", "\xc3\x28"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the line is )"
       R"(not valid UTF-8"}})"
       "\n"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the line is )"
       R"(not valid UTF-8"}})"
       "\n"},
      {"a lone UTF-16 surrogate is read as U+FFFD and the request answered",
       {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":"\ud83e"}})",
        R"({"jsonrpc":"2.0","id":"\udc00","method":"ping","params":{"\ud83e\ud83e":"\ud83d\ude00"}})",
        R"({"jsonrpc":"2.0","id":2,"method":"\ud83e"})"},
       R"({"jsonrpc":"2.0","id":1,"result":{}})"
       "\n"
       "{\"jsonrpc\":\"2.0\",\"id\":\"\xef\xbf\xbd\",\"result\":{}}"
       "\n"
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: )"
       "\\\"\xef\xbf\xbd\\\"\"}}\n"},
      {"numbers beyond the range of a double are read and the request answered",
       {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":1e400,"y":[-2e308,1e-400]}})",
        R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":)" + std::string(401, '9') + "}}"},
       R"({"jsonrpc":"2.0","id":1,"result":{}})"
       "\n"
       R"({"jsonrpc":"2.0","id":2,"result":{}})"
       "\n"},
      {"a malformed number is still a syntax error",
       {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":1e400e}})"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error at column )"
       R"(60: the line is not valid JSON"}})"
       "\n"},
      {"a batch",
       {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: batches )"
       R"(are not supported; send one request per line"}})"
       "\n"},
      {"a JSON value that is not an object",
       {"42"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: not a )"
       R"(JSON-RPC request object"}})"
       "\n"},
      {"a response from the host is never answered",
       {R"({"jsonrpc":"2.0","id":1,"result":{}})",
        R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"no"}})",
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"no"}})",
        R"({"jsonrpc":"2.0","result":{}})"},
       ""},
      {"neither id nor method",
       {R"({"jsonrpc":"2.0","params":{}})"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: neither )"
       R"j(a request (no \"id\") nor a notification (no \"method\")"}})j"
       "\n"},
      {"an id that is neither a string nor an integer",
       {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":null,"method":"ping"})"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: \"id\" )"
       R"(must be a string or an integer"}})"
       "\n"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: \"id\" )"
       R"(must be a string or an integer"}})"
       "\n"},
      {"integer ids beyond 64 bits go back as written",
       {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})",
        R"({"jsonrpc":"2.0","method":"ping","id":-)" + std::string(400, '7') + "}"},
       R"({"jsonrpc":"2.0","id":18446744073709551616,"result":{}})"
       "\n"
       R"({"jsonrpc":"2.0","id":-)" +
           std::string(400, '7') +
           R"(,"result":{}})"
           "\n"},
      {"a number id beyond 64 bits that is not an integer is refused",
       {R"({"jsonrpc":"2.0","id":18446744073709551616.5,"method":"ping"})",
        R"({"jsonrpc":"2.0","id":1e400,"method":"ping"})"},
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: \"id\" )"
       R"(must be a string or an integer"}})"
       "\n"
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request: \"id\" )"
       R"(must be a string or an integer"}})"
       "\n"},
      {"the wrong JSON-RPC version",
       {R"({"jsonrpc":"1.0","id":"x","method":"ping"})"},
       R"({"jsonrpc":"2.0","id":"x","error":{"code":-32600,"message":"Invalid request: )"
       R"(\"jsonrpc\" must be \"2.0\""}})"
       "\n"},
      {"a request without a method",
       {R"({"jsonrpc":"2.0","id":9,"method":4})"},
       R"({"jsonrpc":"2.0","id":9,"error":{"code":-32600,"message":"Invalid request: )"
       R"(\"method\" must be a string"}})"
       "\n"},
      {"an unknown method",
       {R"({"jsonrpc":"2.0","id":2,"method":"prompts/list"})"},
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: )"
       R"(\"prompts/list\""}})"
       "\n"},
      {"tools/call params that are not an object",
       {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":["status"]})"},
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Invalid params: tools/call )"
       R"(takes an object with \"name\" and \"arguments\""}})"
       "\n"},
      {"tools/call without a name",
       {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"arguments":{}}})"},
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Invalid params: \"name\" )"
       R"(must be a string"}})"
       "\n"},
      {"tools/call arguments that are not an object",
       {call("3", "status", "[]")},
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Invalid params: )"
       R"(\"arguments\" must be an object"}})"
       "\n"},
      {"an unknown tool",
       {call("3", "delete_invoice", "{}")},
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"Unknown tool: )"
       R"(\"delete_invoice\""}})"
       "\n"},
      {"arguments of the wrong type, missing and unknown are the model's to correct",
       {call("4", "calculate_tds", R"({"purchase_value":"5","extra":true})"),
        call("5", "status", R"({"verbose":true})"),
        call("6", "compile_invoice", R"({"invoice_no":7,"amount":null})")},
       R"({"jsonrpc":"2.0","id":4,"result":{"content":[{"type":"text","text":"unknown argument )"
       R"(\"extra\": calculate_tds takes purchase_value, prior_purchases\nargument )"
       R"(\"purchase_value\" must be a number, not a string\nmissing required argument )"
       R"j(\"prior_purchases\" (a number)"}],"isError":true}})j"
       "\n"
       R"({"jsonrpc":"2.0","id":5,"result":{"content":[{"type":"text","text":"unknown argument )"
       R"(\"verbose\": status takes no arguments"}],"isError":true}})"
       "\n"
       R"({"jsonrpc":"2.0","id":6,"result":{"content":[{"type":"text","text":"argument )"
       R"(\"invoice_no\" must be a string, not a number\nargument \"amount\" must be a number, )"
       R"(not null"}],"isError":true}})"
       "\n"},
      {"nesting of 64 levels is parsed",
       {nested64},
       R"({"jsonrpc":"2.0","id":1,"result":{}})"
       "\n"},
      {"nesting of 65 levels is refused unparsed, answered with its id",
       {nested65},
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid request: nested )"
       R"(deeper than 64 levels; it was not parsed"}})"
       "\n"},
  };
  // A new session per case keeps initialization and the status counters from carrying over; a
  // fresh case starts uninitialised.
  for (const Case& c : cases) {
    McpSession session = make_mcp_session(served_programs(), kClock);
    // The initialize answer is thrown away, so out holds only the answers to the case's own lines.
    if (!c.fresh) converse(session, {kInitialize});
    std::string out;
    for (const std::string& line : c.lines) handle_message(session, line, out);
    EXPECT_TRUE(BytesEqual(c.expected, out)) << c.what;
  }
}

// The list is the committed one byte for byte: names, titles, descriptions,
// both schemas and the annotations of every tool, kestrelle-invoice's rows
// first. The properties below are what a regenerated list must still have.
TEST(McpServer, ListsTheCommittedTools) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
  // The whole result must equal the committed list inside the answer envelope; on a mismatch the
  // message says how to regenerate that file.
  EXPECT_TRUE(BytesEqual(R"({"jsonrpc":"2.0","id":1,"result":)" + committed_tools_list() + "}\n",
                         converse(session, {line})))
      << "if the tools changed on purpose, rewrite " << tools_list_path()
      << " with: cmake --build --preset ci --target tools_list";

  // A second request in the same session gives the list to parse for the property checks below.
  const Json listed = answer(session, line);
  const Json& tools = listed["result"]["tools"];
  // More than two tools, so tools[2] below exists.
  ASSERT_GT(tools.size(), 2u);
  for (const Json& tool : tools) {
    EXPECT_TRUE(tool["title"].is_string() && tool["description"].is_string());
    // Both schemas of every tool describe an object, the arguments going in and the record coming
    // out.
    EXPECT_EQ(tool["inputSchema"]["type"], "object");
    EXPECT_EQ(tool["outputSchema"]["type"], "object");
    // Only the tool that can save into the host's folder is not read-only;
    // it writes only new files, so it is not destructive either.
    EXPECT_EQ(tool["annotations"],
              Json::parse(tool["name"] == "render_tax_invoice"
                              ? R"({"readOnlyHint":false,"destructiveHint":false,)"
                                R"("openWorldHint":false})"
                              : R"({"readOnlyHint":true,"openWorldHint":false})"))
        << tool["name"];
  }
  // The third listed tool's description must say that nothing is sent to or registered with a
  // government portal.
  EXPECT_NE(tools[2]["description"].get<std::string>().find(
                "Nothing is sent to or registered with any government portal"),
            std::string::npos);

  // Each "type" names one type: a list of types is legal JSON Schema, but
  // hosts and validators read it only with portability warnings, so a value
  // that may be null says so with anyOf.
  std::size_t nullable = 0;
  // The lambda takes itself as self because a lambda cannot name itself; it walks every object and
  // array of a schema.
  const auto check_types = [&](const auto& self, const Json& schema) -> void {
    if (schema.is_object()) {
      // A "type" whose value is an object is a property named type inside a properties map, not
      // the keyword, so it is skipped; every other "type" must be one string, never a list of
      // names.
      if (const auto type = schema.find("type"); type != schema.end() && !type->is_object()) {
        EXPECT_TRUE(type->is_string()) << schema.dump();
      }
      // Counts each nullable number written in the anyOf form the comment above calls for.
      if (schema.contains("anyOf") &&
          schema["anyOf"] == Json::parse(R"([{"type":"number"},{"type":"null"}])")) {
        ++nullable;
      }
    }
    // is_structured holds for objects and arrays, and iterating an object yields its values, so
    // property maps and anyOf lists are both descended into.
    if (schema.is_structured()) {
      for (const Json& part : schema) self(self, part);
    }
  };
  for (const Json& tool : tools) check_types(check_types, tool["outputSchema"]);
  // At least one output schema must use that form, so the counting above cannot pass without
  // finding one.
  EXPECT_GT(nullable, 0u);
}

// Decodes a resource's base64 blob with nettle into raw bytes for comparison.
std::vector<std::uint8_t> base64_decode(const std::string& text) {
  // BASE64_DECODE_LENGTH gives an upper bound on the decoded size, not the exact count.
  std::vector<std::uint8_t> bytes(BASE64_DECODE_LENGTH(text.size()));
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::size_t length = bytes.size();
  // update sets length to the bytes actually written, and the resize below keeps just those.
  EXPECT_TRUE(base64_decode_update(&ctx, &length, bytes.data(), text.size(), text.data()));
  EXPECT_TRUE(base64_decode_final(&ctx));
  bytes.resize(length);
  return bytes;
}

// A document with an error gives prepare_einvoice nothing to price and
// render_tax_invoice nothing to render: a failed call whose text names the
// finding, never a result without its record. check_einvoice's answer for
// the same document is its record, with valid false.
TEST(McpServer, ADocumentWithAnErrorFailsTheCallsThatNeedAValidOne) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // Only the version, transaction and document details are given; the seller, buyer and items are
  // absent, so a check finds an error at SellerDtls.
  const std::string document =
      R"({"document":{"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
      R"("DocDtls":{"Typ":"INV","No":"X/1","Dt":"10/12/2026"}},"today":"2026-12-15"})";
  // Both tools must fail the call: isError true, no structuredContent, and a single text content
  // that names the finding.
  for (const char* tool : {"prepare_einvoice", "render_tax_invoice"}) {
    SCOPED_TRACE(tool);
    const Json result = answer(session, call("1", tool, document))["result"];
    EXPECT_EQ(result["isError"], true);
    EXPECT_FALSE(result.contains("structuredContent"));
    ASSERT_EQ(result["content"].size(), 1u);
    EXPECT_NE(std::string::npos,
              result["content"][0]["text"].get<std::string>().find("document SellerDtls: error"));
  }
  // The same findings are check_einvoice's result, not a failure: the call succeeds and its record
  // says valid false.
  const Json checked = answer(session, call("2", "check_einvoice", document))["result"];
  EXPECT_EQ(checked["isError"], false);
  EXPECT_EQ(checked["structuredContent"]["valid"], false);
}

// draft_einvoice takes the facts of a sale and answers the priced document,
// which check_einvoice then finds valid; facts that give a document with an
// error answer the findings and no document. The facts' schema is listed.
TEST(McpServer, DraftEinvoiceGivesADocumentCheckEinvoiceTakes) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // The seller and buyer are registered in different states, so the draft's place of supply is the
  // buyer's state code and the whole tax is IGST.
  const std::string facts =
      R"({"seller":{"gstin":"29AAFCC9980M1ZR","legal_name":"Cauvery Components Pvt Ltd",)"
      R"("address":"12 Residency Road","location":"Bengaluru","pin":560025},)"
      R"("buyer":{"gstin":"27AAPFU0939F1ZV","legal_name":"Umiya Fabricators",)"
      R"("address":"Plot 7","location":"Pune","pin":411026},)"
      R"("document":{"number":"KA/2026/140","date":"2026-12-10"},)"
      R"("lines":[{"description":"Laptop","hsn":"84713010","quantity":10,"unit":"NOS",)"
      R"("unit_price":54999.99,"gst_rate":18}]})";
  const Json drafted = answer(
      session,
      call("1", "draft_einvoice", R"({"facts":)" + facts + R"(,"today":"2026-12-15"})"))["result"];
  // On a failed call the dump shows why.
  ASSERT_EQ(drafted["isError"], false) << drafted.dump();
  const Json& record = drafted["structuredContent"];
  EXPECT_EQ(record["valid"], true);
  EXPECT_EQ(record["document"]["BuyerDtls"]["Pos"], "27");
  // 10 × 54999.99 = 549999.90 taxable; 18% of it is 98999.982, rounded to 98999.98; the total is
  // 549999.90 + 98999.98 = 648999.88.
  EXPECT_EQ(record["document"]["ValDtls"]["IgstVal"], 98999.98);
  EXPECT_EQ(record["document"]["ValDtls"]["TotInvVal"], 648999.88);
  const Json checked = answer(session, call("2", "check_einvoice",
                                            R"({"document":)" + record["document"].dump() +
                                                R"(,"today":"2026-12-15"})"))["result"];
  EXPECT_EQ(checked["structuredContent"]["valid"], true) << checked.dump();
  // The IRN that draft_einvoice reports must be the one check_einvoice computes for the drafted
  // document.
  EXPECT_EQ(checked["structuredContent"]["irn"], record["irn"]);

  std::string wrong = facts;
  // 13 is the length of the "gst_rate":18 text; with 17 in its place the draft must be refused.
  wrong.replace(wrong.find(R"("gst_rate":18)"), 13, R"("gst_rate":17)");
  const Json refused = answer(
      session,
      call("3", "draft_einvoice", R"({"facts":)" + wrong + R"(,"today":"2026-12-15"})"))["result"];
  // A refused draft is still a successful call: its record says valid false and carries a null
  // document, and its text names the finding by its path.
  EXPECT_EQ(refused["isError"], false);
  EXPECT_EQ(refused["structuredContent"]["valid"], false);
  EXPECT_TRUE(refused["structuredContent"]["document"].is_null());
  EXPECT_NE(std::string::npos, refused["content"][0]["text"].get<std::string>().find(
                                   "facts ItemList[0].GstRt: error"));

  const Json listed = answer(session, R"({"jsonrpc":"2.0","id":"4","method":"tools/list"})");
  bool listed_draft = false;
  for (const Json& tool : listed["result"]["tools"]) {
    // Only draft_einvoice's entry is examined; listed_draft proves it was listed at all.
    if (tool["name"] != "draft_einvoice") continue;
    listed_draft = true;
    // The facts' object, or a string of its JSON text.
    const Json& facts = tool["inputSchema"]["properties"]["facts"];
    EXPECT_TRUE(facts["description"].get<std::string>().starts_with("What the document says"));
    ASSERT_EQ(facts["anyOf"].size(), 2u) << facts.dump();
    // The object form comes first and requires all four parts; facts is the tool's only required
    // argument.
    const Json& schema = facts["anyOf"][0];
    EXPECT_EQ(schema["type"], "object");
    EXPECT_EQ(schema["required"], Json::parse(R"(["seller","buyer","document","lines"])"));
    // The second form is a string holding the facts' JSON text.
    EXPECT_EQ(facts["anyOf"][1]["type"], "string");
    EXPECT_EQ(tool["inputSchema"]["required"], Json::parse(R"(["facts"])"));
  }
  EXPECT_TRUE(listed_draft);

  // As text, a number keeps every digit, and one past what a line's price
  // holds is refused, where the object form's double would have rounded it.
  std::string exact = facts;
  // 8 is the length of 54999.99; the new price has nineteen decimals, and as a double it would
  // round to the same value as 54999.99 and pass.
  exact.replace(exact.find("54999.99"), 8, "54999.9900000000000001");
  // Here facts is a JSON string whose content is the facts' text; dump() escapes it, so the server
  // parses the inner text itself and keeps every digit of the price.
  const Json text_call = Json{{"facts", exact}, {"today", "2026-12-15"}};
  const Json as_text = answer(session, call("5", "draft_einvoice", text_call.dump()))["result"];
  EXPECT_EQ(as_text["structuredContent"]["valid"], false);
  EXPECT_NE(
      std::string::npos,
      as_text["content"][0]["text"].get<std::string>().find(
          "facts lines[0].unit_price: error: 54999.9900000000000001 has more than 3 decimals"))
      << as_text.dump();
}

// A one-line interstate invoice from a Karnataka seller with `seller_gstin`,
// its computed values left out.
std::string interstate_document(const std::string& seller_gstin) {
  // The seller is in state 29 and the buyer and place of supply in 27, so the supply is
  // interstate; ValDtls is left empty for the tools to fill in.
  return R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
         R"("DocDtls":{"Typ":"INV","No":"KA/2026/101","Dt":"10/12/2026"},)"
         R"("SellerDtls":{"Gstin":")" +
         seller_gstin +
         R"(","LglNm":"Cauvery Components","Addr1":"12 MG Road",)"
         R"("Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
         R"("BuyerDtls":{"Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27",)"
         R"("Addr1":"Plot 7","Loc":"Pune","Pin":411026,"Stcd":"27"},)"
         R"("ItemList":[{"SlNo":"1","IsServc":"N","HsnCd":"84818030","Qty":10,"Unit":"NOS",)"
         R"("UnitPrice":250.05,"GstRt":18}],"ValDtls":{}})";
}

// The sandbox argument makes a sandbox GSTIN's fault a warning; the day may
// be written as the document writes its own; check_gstin records the kind.
TEST(McpServer, TheSandboxArgumentTheDayInEitherFormAndTheGstinsKind) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // A seller GSTIN that the check faults; the finding's path and severity show how the sandbox
  // argument treated it.
  const std::string document = interstate_document("29AWGPV7107B1Z1");
  // The same document and day in both runs, the day written dd/mm/yyyy: without sandbox the fault
  // is an error and the document invalid, with it a warning and the document valid.
  for (const bool sandbox : {false, true}) {
    SCOPED_TRACE(sandbox);
    const Json checked =
        answer(session, call("1", "check_einvoice",
                             R"({"document":)" + document + R"(,"today":"15/12/2026","sandbox":)" +
                                 (sandbox ? "true}" : "false}")))["result"];
    EXPECT_EQ(checked["structuredContent"]["valid"], sandbox);
    const Json& finding = checked["structuredContent"]["findings"][0];
    EXPECT_EQ(finding["path"], "SellerDtls.Gstin");
    EXPECT_EQ(finding["severity"], sandbox ? "warning" : "error");
  }
  // An impossible day of February is refused as a failed call whose text names the day.
  const Json refused = answer(
      session,
      call("2", "prepare_einvoice",
           R"({"document":)" + document + R"(,"today":"2026-02-30","sandbox":true})"))["result"];
  EXPECT_EQ(refused["isError"], true);
  EXPECT_NE(std::string::npos,
            refused["content"][0]["text"].get<std::string>().find("2026-02-30 is no such date"));

  // The whole record as written: the GSTIN, its kind of registration, the state code and name it
  // carries, and a tan field for this kind.
  EXPECT_EQ(R"({"gstin":"06DELI09652G1DA","valid":true,"kind":"tax_deductor","state_code":"06",)"
            R"("state":"Haryana","tan":"DELI09652G"})",
            record_text(session, call("3", "check_gstin", R"({"gstin":"06DELI09652G1DA"})")));
}

// render_tax_invoice's copies argument, read as the command's --copies: the
// three copies in one PDF, or a refusal that names what it takes.
TEST(McpServer, RenderTaxInvoicePrintsTheCopiesItIsAskedFor) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  const std::string document = interstate_document("29AAFCC9980M1ZR");
  // Leaves copies out when the string is empty, so render("") shows the default of one page.
  const auto render = [&](const std::string& copies) {
    return answer(session, call("1", "render_tax_invoice",
                                R"({"document":)" + document + R"(,"today":"2026-12-15")" +
                                    (copies.empty() ? "" : R"(,"copies":")" + copies + "\"") +
                                    "}"))["result"];
  };
  EXPECT_EQ(render("")["structuredContent"]["pages"], 1u);
  // all gives the three copies; a comma list gives one page per copy it names.
  EXPECT_EQ(render("all")["structuredContent"]["pages"], 3u);
  EXPECT_EQ(render("original,duplicate")["structuredContent"]["pages"], 2u);
  // An unknown copy name is refused, and the text lists what copies takes.
  const Json refused = render("quadruplicate");
  EXPECT_EQ(refused["isError"], true);
  EXPECT_NE(std::string::npos, refused["content"][0]["text"].get<std::string>().find(
                                   "copies takes original, duplicate, triplicate or all"));
}

// Each tool's text is the matching command's report for the same inputs,
// from an engine in the same state, and its record carries the values the
// report was printed from.
TEST(McpServer, ToolCallsReturnTheCommandsReportAndTheRecord) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // The twin is given the same commands in the same order as the session, so its counters match
  // the session's when status is compared at the end.
  GatewayEngine twin = make_gateway_engine();

  {
    const Json result =
        answer(session,
               call("1", "compile_invoice", R"({"invoice_no":"INV-9","amount":295000})"))["result"];
    TextOut report;
    ASSERT_FALSE(run_compile_command(twin, "INV-9", 295000, report));
    // The command's report for the same invoice must equal the tool's first text content byte for
    // byte.
    EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()));
    EXPECT_EQ(result["isError"], false);
    const Json& record = result["structuredContent"];
    EXPECT_EQ(record["invoice_no"], "INV-9");
    // 295000 taxable at 18% IGST is 53100, so the grand total is 348100; the one line carries HSN
    // 9983 and that same total.
    EXPECT_EQ(record["taxable_subtotal"], 295000.0);
    EXPECT_EQ(record["total_igst"], 53100.0);
    EXPECT_EQ(record["grand_total"], 348100.0);
    ASSERT_EQ(record["lines"].size(), 1u);
    EXPECT_EQ(record["lines"][0]["hsn"], "9983");
    EXPECT_EQ(record["lines"][0]["total"], 348100.0);

    // The second content item embeds the rendered PDF as a base64 resource.
    const Json& pdf = result["content"][1];
    EXPECT_EQ(pdf["type"], "resource");
    EXPECT_EQ(pdf["resource"]["uri"], "kestrelle-invoice:invoice.pdf");
    EXPECT_EQ(pdf["resource"]["mimeType"], "application/pdf");
    // A fresh engine that has compiled nothing: the decoded blob must equal its PDF, so the PDF
    // does not depend on earlier work, and pdf_size must be that PDF's byte count.
    GatewayEngine other = make_gateway_engine();
    const Expected<CompiledInvoice> same = compile_sample_invoice(other, "INV-9", 295000);
    ASSERT_TRUE(same);
    EXPECT_EQ(base64_decode(pdf["resource"]["blob"]), same->pdf);
    EXPECT_EQ(record["pdf_size"], same->pdf.size());
  }
  {
    const Json result = answer(session, call("2", "generate_einvoice", R"({"total":295000})"));
    TextOut report;
    // Given only a total, the tool must report what the command reports for this invoice number,
    // buyer GSTIN and the fixed clock.
    run_einvoice_command(twin, "INV-2026-0001", "27BBBBB1111B1Z2", 295000, kClock, report);
    const Json& record = result["result"]["structuredContent"];
    EXPECT_TRUE(
        BytesEqual(report.str(), result["result"]["content"][0]["text"].get<std::string>()));
    EXPECT_EQ(record["ack_no"], 112233695578u);
    // kClock's instant in UTC, with milliseconds.
    EXPECT_EQ(record["ack_timestamp"], "2026-12-14T08:45:12.005+00:00");
    EXPECT_EQ(record["irn"], "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3");
    // The whole QR text, where the report shows only its start.
    EXPECT_EQ(record["signed_qr"].get<std::string>().rfind(
                  "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|DATE:2026-12-14|", 0),
              0u);
    // rfind from position 0 can match only at the start, so the check above is a prefix test; that
    // prefix is 56 characters, so more than 60 means the QR text goes on past it.
    EXPECT_GT(record["signed_qr"].get<std::string>().size(), 60u);
  }
  {
    // Query 99 returns three hits, each a service code starting with 99, and the record carries
    // each hit's rates as numbers.
    const Json result = answer(session, call("3", "hsn_lookup", R"({"query":"99"})"))["result"];
    TextOut report;
    run_hsn_command(twin.hsn_directory, "99", report);
    EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()));
    // The same lookup is sent again because record_text needs an answer of its own.
    EXPECT_EQ(record_text(session, call("3", "hsn_lookup", R"({"query":"99"})")),
              R"({"hits":[)"
              R"({"code":"9983","description":"Information technology consultancy and support )"
              R"(services","gst_rate":18,"cess_rate":0,"is_service":true},)"
              R"({"code":"9984","description":"Telecommunications and broadcasting services",)"
              R"("gst_rate":18,"cess_rate":0,"is_service":true},)"
              R"({"code":"9963","description":"Accommodation, food and beverage restaurant )"
              R"(services","gst_rate":5,"cess_rate":0,"is_service":true}]})");
  }
  {
    // The buyer state keeps its spaces for both the tool and the command, so they must read it
    // alike; the tool's default rate is the 18 the command is given.
    const Json result = answer(
        session, call("4", "route_pos", R"({"buyer_state":" 07 ","taxable_value":2.5})"))["result"];
    TextOut report;
    run_pos_route_command(twin.supplier.state_code, " 07 ", 2.5, 18, report);
    EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()));
    // is_interstate is false, so the supplier's state is 07 too: 9% CGST and 9% SGST of 2.5 are
    // 0.225 each, written 0.23, for 0.46 in all.
    EXPECT_EQ(record_text(session,
                          call("4", "route_pos", R"({"buyer_state":" 07 ","taxable_value":2.5})")),
              R"({"rate_split":{"cgst_rate":9,"sgst_rate":9},"taxable_value":2.5,)"
              R"("cgst_amount":0.23,"sgst_amount":0.23,"igst_amount":0,"total_gst":0.46,)"
              R"("is_interstate":false})");
  }
  {
    // The server session counts what it did, like one run of the program.
    const Json result = answer(session, call("5", "status", "{}"))["result"];
    TextOut report;
    run_status_command(twin, report);
    EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()));
    // The session ran one compile_invoice and one generate_einvoice, and the directory holds the
    // eight HSN entries the instructions speak of.
    EXPECT_EQ(result["structuredContent"]["invoices_compiled"], 1);
    EXPECT_EQ(result["structuredContent"]["einvoices_acknowledged"], 1);
    EXPECT_EQ(result["structuredContent"]["hsn_entries_loaded"], 8);
  }
}

TEST(McpServer, CalculatesTdsWithTheEnginesThreshold) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // Prior purchases exactly at the threshold already make 194Q apply, as the report's YES shows.
  const Json result = answer(
      session, call("1", "calculate_tds", R"({"purchase_value":5,"prior_purchases":5000000})"));
  // On a purchase of 5 the TDS is 0.01, so the net payable is 5 − 0.01 = 4.99.
  EXPECT_TRUE(BytesEqual(join_lines({
                             "",
                             "🧾 Calculating Section 194Q TDS on a Purchase of INR 5.00...",
                             " Prior Purchases  : INR 5000000.00",
                             " Threshold        : INR 5000000.00",
                             " TDS 194Q Applies : YES",
                             " TDS Amount       : INR 0.01",
                             " Net Payable      : INR 4.99",
                         }),
                         result["result"]["content"][0]["text"].get<std::string>()));
  // The record holds the same figures as numbers, and applies_tds_194q as a boolean.
  EXPECT_EQ(record_text(session, call("2", "calculate_tds",
                                      R"({"purchase_value":5,"prior_purchases":5000000})")),
            R"({"purchase_value":5,"tds_amount":0.01,"net_payable":4.99,"applies_tds_194q":true})");
}

// Amounts are written as the shortest text that reads back to the engine's
// double, and one that is not finite as null; the report prints it as the
// command does.
TEST(McpServer, WritesAmountsExactlyAndNonFiniteOnesAsNull) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  std::string out;
  // 1e308 is finite, but the subtotal and the totals computed from it are not, so they must be
  // written as null, while CGST and SGST of this interstate invoice stay 0.
  handle_message(session, call("1", "compile_invoice", R"({"amount":1e308})"), out);
  EXPECT_NE(out.find(R"("taxable_subtotal":null,"total_cgst":0,"total_sgst":0,)"
                     R"("total_igst":null,"grand_total":null)"),
            std::string::npos)
      << out;
  // The line's rate is still finite and keeps its shortest text, 1e+308.
  EXPECT_NE(out.find(R"("rate":1e+308,)"), std::string::npos) << out;
  // The report prints the same infinite total as inf, the way the command prints it.
  EXPECT_NE(out.find(R"(Grand Total (with Tax): INR inf\n)"), std::string::npos) << out;

  // 0.1 has no exact double; the net payable must come back as the very same double, which the
  // shortest text that reads back guarantees.
  const Json tds = answer(
      session, call("2", "calculate_tds", R"({"purchase_value":0.1,"prior_purchases":6e6})"));
  EXPECT_EQ(tds["result"]["structuredContent"]["net_payable"].get<double>(), 0.1);
  // A negative value at a negative rate gives an IGST amount that is not finite, so the record
  // holds null.
  const Json split =
      answer(session, call("3", "route_pos", R"({"taxable_value":-1e308,"gst_rate":-18})"));
  EXPECT_TRUE(split["result"]["structuredContent"]["igst_amount"].is_null());
}

// A number beyond the range of a double is valid JSON; like the command line,
// the server reads it as infinity, and a lone surrogate as U+FFFD.
TEST(McpServer, ReadsWhatTheParserAloneWouldRefuseAsTheCommandLineDoes) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const GatewayEngine engine = make_gateway_engine();
  struct Case {
    std::string value;
    double taxable_value;
  };
  // 1e309 and 401 nines overflow a double to +infinity, and -2e308 to -infinity; the command is
  // run with those infinities.
  const Case cases[] = {{"1e309", kInf}, {"-2e308", -kInf}, {std::string(401, '9'), kInf}};
  for (const Case& c : cases) {
    const Json result =
        answer(session, call("1", "route_pos", R"({"taxable_value":)" + c.value + "}"))["result"];
    TextOut report;
    // The tool's report must equal the command's for the same infinite value, so both read an
    // overflowing number alike.
    run_pos_route_command(engine.supplier.state_code, "27", c.taxable_value, 18, report);
    EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()))
        << c.value;
    // The record's taxable_value is infinite, so it is written as null.
    EXPECT_TRUE(result["structuredContent"]["taxable_value"].is_null()) << c.value;
  }
  const Json result = answer(session, call("2", "hsn_lookup", R"({"query":"a\ud83eb"})"))["result"];
  TextOut report;
  run_hsn_command(engine.hsn_directory,
                  "a\xef\xbf\xbd"
                  "b",
                  report);
  EXPECT_TRUE(BytesEqual(report.str(), result["content"][0]["text"].get<std::string>()));
}

}  // namespace

}  // namespace tool_server

namespace tool_server {
namespace {

// What `kestrelle-einvoice check --json --today 2026-12-15` finds in each
// document of `text`, read from a file as the command reads it, with the
// notice of computed values left out naming `pricer` as what fills them in:
// the command names itself, a tool prepare_einvoice.
std::vector<Json> command_findings(std::string_view text,
                                   std::string_view pricer = "prepare_einvoice") {
  // mkstemp swaps the six X's in place for a unique name and opens the file, so path then names it
  // for check_inputs and for unlink.
  char path[] = "/tmp/kestrelle-server-test-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  // The whole text must be written in one call, or the command would check a cut-off document.
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  // A sink that keeps everything the check writes and never reports a failure to write.
  struct Lines : einvoice::ReportSink {
    std::string text;
    bool write(std::string_view more) override {
      text += more;
      return true;
    }
  } lines;
  einvoice::CheckOptions options;
  // The same day the tool calls pass as today, so findings that depend on the day agree.
  options.today = einvoice::CivilDate{2026, 12, 15};
  options.pricer = pricer;
  einvoice::check_inputs({path}, options, true, lines);
  ::unlink(path);
  std::vector<Json> findings;
  std::size_t from = 0;
  // Each newline-ended line is one JSON object; only lines with findings are per-document records,
  // so the others are skipped and the vector holds one findings list per document, in order.
  for (std::size_t end; (end = lines.text.find('\n', from)) != std::string::npos; from = end + 1) {
    const Json line = Json::parse(lines.text.substr(from, end - from));
    if (line.contains("findings")) findings.push_back(line["findings"]);
  }
  return findings;
}

// A valid interstate document without ValDtls, so its first finding is the notice that its
// computed values are to be filled in.
constexpr std::string_view kValidDocument =
    R"({"Version":"1.1","TranDtls":{"TaxSch":"GST","SupTyp":"B2B"},)"
    R"("DocDtls":{"Typ":"INV","No":"KA/2026/101","Dt":"10/12/2026"},)"
    R"("SellerDtls":{"Gstin":"29AAFCC9980M1ZR","LglNm":"Cauvery Components","Addr1":"12 MG Road",)"
    R"("Loc":"Bengaluru","Pin":560025,"Stcd":"29"},)"
    R"("BuyerDtls":{"Gstin":"27AAPFU0939F1ZV","LglNm":"Umiya Fabricators","Pos":"27",)"
    R"("Addr1":"Plot 7","Loc":"Pune","Pin":411026,"Stcd":"27"},)"
    R"("ItemList":[{"SlNo":"1","IsServc":"N","HsnCd":"84818030","Qty":10,"Unit":"NOS",)"
    R"("UnitPrice":250.05,"GstRt":18}]})";

std::string with_number(std::string_view number) {
  std::string document(kValidDocument);
  // 11 is the length of the number being replaced; the new one may be of any length.
  document.replace(document.find("KA/2026/101"), 11, number);
  return document;
}

// A document given as text keeps what a parsed object loses, so the tool
// finds what the command finds in the same text, finding for finding.
TEST(McpServer, ADocumentGivenAsTextGetsTheCommandsFindings) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  std::string pin = std::string(kValidDocument);
  // 18446744073709551616 is 2^64, one past what an unsigned 64-bit integer holds.
  pin.replace(pin.find("560025"), 6, "18446744073709551616");
  std::string price = std::string(kValidDocument);
  // A price with nineteen decimals, which a double rounds away.
  price.replace(price.find("250.05"), 6, "2500.5000000000000001");
  std::string twice = std::string(kValidDocument);
  // A replace of length zero inserts a second LglNm key into BuyerDtls before the one already
  // there.
  twice.replace(twice.find(R"("LglNm":"Umiya)"), 0, R"("LglNm":"Umiya Traders",)");
  // The untouched document runs too, as the case where both forms agree.
  for (const std::string& text : {pin, price, twice, std::string(kValidDocument)}) {
    SCOPED_TRACE(text);
    // The document goes in as a JSON string, so the server parses the very bytes the command reads
    // from its file.
    const Json arguments = {{"document", text}, {"today", "2026-12-15"}};
    const Json checked = answer(session, call("1", "check_einvoice", arguments.dump()))["result"];
    const std::vector<Json> expected = command_findings(text);
    // One document in the file means one findings list from the command.
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0].dump(), checked["structuredContent"]["findings"].dump());
  }
  // Each text is one the object form cannot carry whole.
  for (const std::string& text : {pin, price, twice}) {
    // The command finds something in each of the three texts.
    EXPECT_FALSE(command_findings(text)[0].empty());
    const Json arguments = {{"document", Json::parse(text)}, {"today", "2026-12-15"}};
    const Json parsed = answer(session, call("2", "check_einvoice", arguments.dump()))["result"];
    // Sent as a parsed object, the same text must get different findings, so what parsing drops
    // changes the result.
    EXPECT_NE(command_findings(text)[0].dump(), parsed["structuredContent"]["findings"].dump());
  }
}

// An array of documents is one batch: a record per document with its own
// findings, the second of two with the same number a duplicate, as in the
// command's run over the same documents as JSON Lines; prepare_einvoice
// then prices none.
TEST(McpServer, AnArrayOfDocumentsIsCheckedAsOneBatch) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  const std::string first = with_number("KA/2026/101"), second = with_number("KA/2026/102");
  // The third document repeats the first one's number in lower case and is still a duplicate, so
  // it is the one with errors.
  const std::string documents = "[" + first + "," + second + "," + with_number("ka/2026/101") + "]";
  const Json checked =
      answer(session, call("1", "check_einvoice",
                           R"({"today":"2026-12-15","document":)" + documents + "}"))["result"];
  EXPECT_EQ(checked["isError"], false);
  const Json& record = checked["structuredContent"];
  // The batch record counts 3 documents: 2 valid and 1 with errors.
  EXPECT_EQ(record["documents"], 3);
  EXPECT_EQ(record["valid"], 2);
  EXPECT_EQ(record["with_errors"], 1);
  const std::vector<Json> expected =
      command_findings(first + "\n" + second + "\n" + with_number("ka/2026/101") + "\n");
  ASSERT_EQ(record["checks"].size(), 3u);
  ASSERT_EQ(expected.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // Each check names its document by its index in the array.
    EXPECT_EQ(record["checks"][k]["document"], "document[" + std::to_string(k) + "]");
    EXPECT_EQ(expected[k].dump(), record["checks"][k]["findings"].dump());
  }
  // 2150 is the code the report prints for the duplicate IRN, and it is the last finding on the
  // third document.
  EXPECT_EQ(record["checks"][2]["findings"].back()["code"], 2150);
  const std::string report = checked["content"][0]["text"];
  EXPECT_NE(report.find("document[2] DocDtls.No: error [2150]: duplicate IRN"), std::string::npos);
  EXPECT_NE(report.find("3 documents checked: 2 valid, 1 with errors"), std::string::npos);

  // One document with errors makes prepare_einvoice price none of the batch.
  const Json refused =
      answer(session, call("2", "prepare_einvoice",
                           R"({"today":"2026-12-15","document":)" + documents + "}"))["result"];
  EXPECT_EQ(refused["isError"], true);
  EXPECT_NE(refused["content"][0]["text"].get<std::string>().find(
                "Nothing was priced: 1 of the 3 documents has errors."),
            std::string::npos);

  // Without the duplicate both are priced: 10 × 250.05 = 2500.50, plus 18% IGST of 450.09, gives
  // 2950.59.
  const Json priced = answer(session, call("3", "prepare_einvoice",
                                           R"({"today":"2026-12-15","document":[)" + first + "," +
                                               second + "]}"))["result"];
  EXPECT_EQ(priced["isError"], false);
  ASSERT_EQ(priced["structuredContent"]["documents"].size(), 2u);
  EXPECT_EQ(priced["structuredContent"]["documents"][1]["DocDtls"]["No"], "KA/2026/102");
  EXPECT_EQ(priced["structuredContent"]["documents"][0]["ValDtls"]["TotInvVal"], 2950.59);
  // The priced documents also come as a JSON Lines resource after the text.
  EXPECT_EQ(priced["content"][1]["resource"]["mimeType"], "application/jsonl");
  EXPECT_EQ(priced["content"][0]["text"],
            "The 2 documents are priced. Priced on this machine; not registered e-invoices: only "
            "the portal's signed answer makes one.\n");

  // An array holds 1 to 1000 documents.
  std::string many = "[{}";
  // The opening {} plus 1000 more makes 1001 objects, one past the limit; [] holds none, and both
  // get the same refusal.
  for (int k = 0; k < 1000; ++k) many += ",{}";
  for (const std::string& array : {std::string("[]"), many + "]"}) {
    const Json refused_array =
        answer(session, call("4", "check_einvoice", R"({"document":)" + array + "}"))["result"];
    EXPECT_EQ(refused_array["isError"], true);
    EXPECT_EQ(refused_array["content"][0]["text"],
              "argument \"document\" must be an object, an array of 1 to 1000 objects or a "
              "string of JSON text, not an array");
  }
}

// A tool's texts name tools and arguments: the day the check is made on is
// the argument today, and the values left out are filled in by
// prepare_einvoice; the command's texts keep --today and prepare.
TEST(McpServer, ToolTextsNameToolsAndArguments) {
  McpSession session = make_mcp_session(served_programs(), kClock);
  converse(session, {kInitialize});
  // A dotted day is refused, and the text names the argument today where the command would name
  // --today.
  const Json refused = answer(session, call("1", "check_einvoice",
                                            R"({"today":"15.12.2026","document":)" +
                                                std::string(kValidDocument) + "}"))["result"];
  EXPECT_EQ(refused["isError"], true);
  EXPECT_NE(refused["content"][0]["text"].get<std::string>().find(
                "error: today takes a date written yyyy-mm-dd or dd/mm/yyyy, not '15.12.2026'"),
            std::string::npos);
  const Json checked = answer(session, call("2", "check_einvoice",
                                            R"({"today":"2026-12-15","document":)" +
                                                std::string(kValidDocument) + "}"))["result"];
  // kValidDocument has no computed values, so its first finding is the notice that names what
  // fills them in.
  const std::string notice = checked["structuredContent"]["findings"][0]["message"];
  EXPECT_TRUE(notice.ends_with("the portal needs them, and prepare_einvoice fills them in"))
      << notice;
  // The command, given prepare as the pricer, names that in the same notice.
  const std::string command = command_findings(kValidDocument, "prepare")[0][0]["message"];
  EXPECT_TRUE(command.ends_with("the portal needs them, and prepare fills them in")) << command;
}

}  // namespace
}  // namespace tool_server
