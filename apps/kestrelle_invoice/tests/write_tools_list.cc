// Rewrites mcp_tools_list.json from what the server sends for tools/list,
// when a tool has changed on purpose:
//   cmake --build --preset ci --target tools_list
//
// usage: write_tools_list FILE

#include <cstdio>
#include <string>
#include <string_view>

#include "mcp/server.h"
#include "tool_server/served_programs.h"
#include "tools_list.h"

using tool_server::served_programs;

using mcp::handle_message;
using mcp::make_mcp_session;
using mcp::McpSession;
using test_support::drop_layout;
using test_support::lay_out_tools_list;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_tools_list FILE\n", stderr);
    return 2;
  }
  McpSession session = make_mcp_session(served_programs());
  std::string out;
  handle_message(session,
                 R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                 R"("2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})",
                 out);
  out.clear();
  handle_message(session, R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", out);
  constexpr std::string_view kBefore = R"({"jsonrpc":"2.0","id":1,"result":)";
  constexpr std::string_view kAfter = "}\n";
  if (!out.starts_with(kBefore) || !out.ends_with(kAfter)) {
    std::fprintf(stderr, "write_tools_list: not a tools/list result: %s", out.c_str());
    return 1;
  }
  const std::string_view result =
      std::string_view(out).substr(kBefore.size(), out.size() - kBefore.size() - kAfter.size());
  const std::string laid_out = lay_out_tools_list(result);
  // The file must give back the server's bytes exactly once its layout is
  // dropped, or the tests could not compare them.
  if (drop_layout(laid_out) != result) {
    std::fputs("write_tools_list: the result has white space of its own\n", stderr);
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr ||
      std::fwrite(laid_out.data(), 1, laid_out.size(), file) != laid_out.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
