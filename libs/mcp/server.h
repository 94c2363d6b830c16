#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "mcp/resources.h"
#include "mcp/tools.h"

namespace mcp {

// The Model Context Protocol side of the tool server: JSON-RPC 2.0 messages
// in, answers out, one line each. The transport (mcp/stdio_server.h) cuts the
// lines and writes the answers.

inline constexpr std::string_view kServerName = "kestrelle_invoice_mcp";
// The newest protocol revision, answered to a client that asks for one this
// server does not speak.
inline constexpr std::string_view kLatestProtocolVersion = "2025-11-25";

// JSON-RPC 2.0 error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// The host's root folders, as far as this session knows them. The server
// asks for them (roots/list) once the handshake is done and again whenever
// the host says they changed, and keeps the answer; a call that saves waits
// for the answer to the latest question.
struct HostRoots {
  bool declared = false;  // the client's capabilities name `roots`
  std::size_t asked = 0;  // roots/list requests sent, which number their ids
  std::string awaited;    // the id of the request not yet answered, as JSON text
  bool known = false;     // `uris` holds the host's answer
  std::vector<std::string> uris{};
  std::string refused;  // why the host's answer gave no roots, if it did not
};

// A call whose document is to be saved, held until the host's roots are
// known; its answer then goes out after those of later requests. At most
// kMostWaitingSaves calls, and kKeptDocumentBytes of their documents, wait.
inline constexpr std::size_t kMostWaitingSaves = 256;

struct WaitingSave {
  std::string id;
  ToolOutput output;
};

// One host's session, from start to the end of its input. Each served
// program's state lives as long as the session, so the gateway's `status`
// counts what this session has done.
struct McpSession {
  std::vector<const frontend::Program*> programs;
  std::vector<std::unique_ptr<frontend::ProgramState>> states;  // one per program, in its order
  base::UtcClock clock;
  std::vector<Tool> tools;
  std::string tools_list;  // the `tools/list` result, written when first asked for
  std::vector<const frontend::ReferenceRow*> references;  // every program's, in their order
  bool initialized = false;
  HostRoots roots;
  std::vector<WaitingSave> waiting;
  DocumentShelf shelf;
};

// A session offering the tools of `programs`, in their order, each program
// with a new state; the system clock unless told otherwise.
McpSession make_mcp_session(std::span<const frontend::Program* const> programs,
                            base::UtcClock clock = base::system_utc_now);

// The session as it was made: new states, and a handshake still to come.
void start_over(McpSession& session);

// Answers one line from the host (without its line feed): appends nothing,
// for a notification, or one JSON-RPC message and "\n" to `out`.
void handle_message(McpSession& session, std::string_view line, std::string& out);

// Answers what is still waiting when the host's input has ended: each call
// that was to save waits for roots that can no longer come, and fails.
void end_session(McpSession& session, std::string& out);

// Why a line was refused before it was parsed.
enum class Refusal {
  too_long,  // longer than kMaxLineBytes
  too_deep,  // nested deeper than kMaxNesting
};

// The answer to a line refused unparsed. `id` is the id IdScan read from it
// (mcp/message_limits.h), empty if none: the answer carries it when it is one
// a request may have, and null otherwise.
void answer_refused_line(Refusal why, std::string_view id, std::string& out);

}  // namespace mcp
