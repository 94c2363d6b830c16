#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/gateway_engine.h"
#include "mcp/tools.h"

// The Model Context Protocol side of the tool server: JSON-RPC 2.0 messages
// in, answers out, one line each. The transport (mcp/stdio_server.h) cuts the
// lines and writes the answers.

inline constexpr std::string_view kServerName = "kestrelle_invoice_mcp";
inline constexpr std::string_view kServerVersion = KESTRELLE_VERSION;
// The newest protocol revision, answered to a client that asks for one this
// server does not speak.
inline constexpr std::string_view kLatestProtocolVersion = "2025-11-25";

// JSON-RPC 2.0 error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// One host's session, from start to the end of its input. The engine lives as
// long as the session, so `status` counts what this session has done.
struct McpSession {
  GatewayEngine engine;
  UtcClock clock;
  std::vector<Tool> tools;
  std::string tools_list;  // the `tools/list` result, written when first asked for
  bool initialized = false;
};

// A session on the built-in engine; the system clock unless told otherwise.
McpSession make_mcp_session(UtcClock clock = system_utc_now);

// Answers one line from the host (without its line feed): appends nothing,
// for a notification, or one JSON-RPC message and "\n" to `out`.
void handle_message(McpSession& session, std::string_view line, std::string& out);

// The answer to a line longer than kMaxLineBytes, which is never parsed.
void answer_overlong_line(std::string& out);
