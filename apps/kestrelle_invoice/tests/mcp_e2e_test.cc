// Whole-program tests of kestrelle-invoice-mcp: a host's session through the
// real standard input and output, the end of input, a host that goes away,
// and the server's manual page.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "process.h"
#include "row_test_support.h"

namespace {

using Json = nlohmann::json;

const std::string kSession =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05",)"
    R"("capabilities":{},"clientInfo":{"name":"e2e","version":"1"}}})"
    "\n"
    R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
    "\n"
    R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
    "\n"
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"hsn_lookup",)"
    R"("arguments":{"query":"8471"}}})"
    "\n"
    R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"status"}})"
    "\n";

ProcessResult run_server(const std::string& input, StdoutMode stdout_mode = StdoutMode::kPipe) {
  ProcessOptions options;
  options.stdin_mode = StdinMode::kData;
  options.stdin_data = input;
  options.stdout_mode = stdout_mode;
  return run_process({KESTRELLE_MCP_BINARY}, options);
}

std::vector<Json> answers(const std::string& out) {
  std::vector<Json> parsed;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "output not ended by a line feed";
    if (end == std::string::npos) break;
    parsed.push_back(Json::parse(out.substr(start, end - start)));
    start = end + 1;
  }
  return parsed;
}

TEST(McpServerE2eTest, ServesASessionAndEndsWithItsInput) {
  const ProcessResult r = run_server(kSession);
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("", r.err);
  const std::vector<Json> lines = answers(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0]["result"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(lines[0]["result"]["serverInfo"]["name"], "kestrelle_invoice_mcp");
  EXPECT_EQ(lines[1]["result"]["tools"].size(), tool_names_of_rows().size());
  EXPECT_EQ(lines[2]["result"]["content"][0]["text"],
            "\n🔍 Querying In-Memory HSN/SAC Directory for '8471'...\n"
            " -> Code: 8471 | Rate: 18.0% | Desc: Automatic data processing machines, computers, "
            "hardware\n");
  EXPECT_EQ(lines[3]["result"]["structuredContent"]["gateway_id"], "GW-DELHI-HQ");
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["id"], i);
}

TEST(McpServerE2eTest, EndsAtOnceOnEmptyInput) {
  const ProcessResult r = run_server("");
  EXPECT_EQ(0, r.exit_status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
}

// A host that has gone away ends the server with one line on standard error
// and the status the command-line program gives for the same fault.
TEST(McpServerE2eTest, UnwritableStandardOutputEndsTheServerWith74) {
  for (const UnwritableOutput& c : kUnwritableOutputs) {
    const ProcessResult r = run_server(kSession, c.mode);
    EXPECT_EQ(0, r.signal);
    EXPECT_EQ(74, r.exit_status);
    EXPECT_EQ(c.error_line, r.err);
  }
}

// An output file that reaches its size limit is a write error like a full
// disk, not a death by SIGXFSZ.
TEST(McpServerE2eTest, AFileSizeLimitEndsTheServerWith74) {
  ProcessOptions options;
  options.stdin_mode = StdinMode::kData;
  options.stdin_data = kSession;
  options.stdout_mode = StdoutMode::kFile;
  const ProcessResult r =
      run_process({"/usr/bin/prlimit", "--fsize=100", "--", KESTRELLE_MCP_BINARY}, options);
  EXPECT_EQ(0, r.signal);
  EXPECT_EQ(74, r.exit_status);
  EXPECT_EQ("Error: cannot write to standard output: File too large\n", r.err);
  EXPECT_EQ(100u, r.out.size());
}

TEST(McpServerE2eTest, ManualPageIsCleanForGroffAndMan) {
  const ProcessResult groff =
      run_process({"/usr/bin/env", "groff", "-ww", "-man", "-z", KESTRELLE_MCP_MAN_PAGE});
  EXPECT_EQ(0, groff.exit_status);
  EXPECT_EQ("", groff.out + groff.err);
  const ProcessResult lexgrog = run_process({"/usr/bin/env", "lexgrog", KESTRELLE_MCP_MAN_PAGE});
  EXPECT_EQ(0, lexgrog.exit_status) << lexgrog.out << lexgrog.err;
  EXPECT_NE(lexgrog.out.find("\"kestrelle-invoice-mcp - "), std::string::npos) << lexgrog.out;
}

}  // namespace
