#pragma once

#include <string_view>

#include "base/console.h"
#include "mcp/server.h"

namespace mcp {

// The MCP stdio transport: newline-delimited JSON-RPC messages read from
// `in_fd`, answers written to `out_fd` in whole lines.
//
// Input is read in blocks and cut at line feeds; a line is never held beyond
// kMaxLineBytes, so an overlong one is answered with an error and the rest of
// it dropped as it arrives. The answers to all the lines of one block go out
// in one write, so that a host that sends many requests at once gets them
// back in few writes, and a host that waits for each answer gets it at once.
//
// Returns the exit status: 0 when the input ends (a last line without its
// line feed is answered first), 74 when the answers cannot be written or the
// input cannot be read, 128 + the signal's number when a stop signal came
// (see stop_on_signals), with one line on `err` saying why.
int serve_stdio(McpSession& session, int in_fd, int out_fd, base::TextOut& err);

// Makes SIGTERM, SIGINT and SIGHUP, the ways a host stops its server, end
// serve_stdio in good order: it reads no more, finishes the answer it is
// writing, if any, and writes nothing else. The signals are held back while
// the server reads a block, so none is lost between two reads.
void stop_on_signals();

// The whole answers made and not yet written, for a last word when the
// server must end at once: never a part of an answer.
std::string_view unsent_answers();

}  // namespace mcp
