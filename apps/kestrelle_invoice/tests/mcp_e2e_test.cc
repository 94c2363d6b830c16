// Whole-program tests of kestrelle-invoice-mcp: a host's session through the
// real standard input and output, the end of input, a host that goes away,
// and the server's manual page.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "process.h"
#include "project_version.h"
#include "text_test_support.h"
#include "tools_list.h"

namespace test_support {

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
  // The built server lists the committed tools, byte for byte.
  const std::size_t second = r.out.find('\n') + 1;
  EXPECT_TRUE(BytesEqual(R"({"jsonrpc":"2.0","id":1,"result":)" + committed_tools_list() + "}\n",
                         r.out.substr(second, r.out.find('\n', second) + 1 - second)));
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

// The server takes no arguments but --help and --version; anything else is
// a mistake in the host's set-up, said at once instead of a silent wait.
TEST(McpServerE2eTest, AnswersHelpAndVersionAndRefusesOtherArguments) {
  const std::string usage_error =
      "\n\nUsage: kestrelle-invoice-mcp [OPTIONS]\n\nFor more information, try '--help'.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // its start, for help
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Model Context Protocol tool server of kestrelle-invoice", ""},
      {{"-h"}, 0, "Model Context Protocol tool server of kestrelle-invoice", ""},
      {{"--version"}, 0, "kestrelle-invoice-mcp " KESTRELLE_VERSION "\n", ""},
      {{"-V"}, 0, "kestrelle-invoice-mcp " KESTRELLE_VERSION "\n", ""},
      {{"--stdio"}, 2, "", "error: unexpected argument '--stdio' found" + usage_error},
      {{"--help", "x"}, 2, "", "error: unexpected argument 'x' found" + usage_error},
      {{""}, 2, "", "error: unexpected argument '' found" + usage_error},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {KESTRELLE_MCP_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessOptions options;
    options.stdin_mode = StdinMode::kHeldOpen;  // never read
    const ProcessResult r = run_process(argv, options);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(c.status, r.exit_status);
    EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
    EXPECT_EQ(c.out.empty(), r.out.empty()) << r.out;
    EXPECT_EQ(c.err, r.err);
  }
  const ProcessResult help = run_process({KESTRELLE_MCP_BINARY, "--help"});
  EXPECT_NE(help.out.find("  -V, --version  Print version\n"), std::string::npos) << help.out;
}

// The server's buffers are on the heap and its session on a thread of its
// own, so a small stack limit is no reason to crash, even for the tool list
// and a rendered invoice, whose calls go deepest. The limit is the smallest
// the dynamic loader itself is sure to start under: below about 24 KiB it
// may run out mapping the libraries, before the program's first
// instruction, by as little as the size of the environment.
TEST(McpServerE2eTest, ServesASessionUnderASmallStackLimit) {
  std::ifstream file(KESTRELLE_SOURCE_DIR "/apps/kestrelle_invoice/tests/einvoice/interstate.json");
  const Json document = Json::parse(file);
  const Json render = {
      {"jsonrpc", "2.0"},
      {"id", 5},
      {"method", "tools/call"},
      {"params", {{"name", "render_tax_invoice"}, {"arguments", {{"document", document}}}}}};
  ProcessOptions options;
  options.stdin_mode = StdinMode::kData;
  options.stdin_data =
      kSession +
      R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"compile_invoice"}})"
      "\n" +
      render.dump() + "\n";
  const ProcessResult expected = run_process({KESTRELLE_MCP_BINARY}, options);
  EXPECT_EQ(answers(expected.out).size(), 6u);
  EXPECT_EQ(answers(expected.out)[5]["result"]["isError"], false);
  for (const char* stack : {"32768", "65536"}) {
    SCOPED_TRACE(stack);
    const ProcessResult r = run_process(
        {"/usr/bin/prlimit", std::string("--stack=") + stack, "--", KESTRELLE_MCP_BINARY}, options);
    EXPECT_EQ(0, r.signal);
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(answers(r.out), answers(expected.out));
  }
}

// Under a limit on its address space the server serves the session, and a
// call that needs more memory than it can get is answered with an error
// while the server goes on; only when the server itself cannot go on (a
// line too large to hold) does it end, with status 71 and one line, after
// the answers it had whole: never half an answer, never a signal. The limit
// climbs in steps until a session with three 1 MiB invoice numbers fits.
TEST(McpServerE2eTest, RunningOutOfMemoryFailsTheCallAndEndsOnlyWhenTheServerMust) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  std::string input = kSession;
  for (int id = 4; id <= 6; ++id) {
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
             R"(,"method":"tools/call","params":{"name":"compile_invoice","arguments":)"
             R"({"invoice_no":")" +
             std::string(1 << 20, 'Z') + "\"}}}\n";
  }
  ProcessOptions options;
  options.stdin_mode = StdinMode::kData;
  options.stdin_data = input;
  bool server_ran_out = false;
  bool call_ran_out = false;
  bool finished = false;
  for (int mib = 1; mib <= 128 && !finished; mib += mib < 32 ? 1 : 8) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const ProcessResult r = run_process(
        {"/usr/bin/prlimit", "--as=" + std::to_string(mib << 20), "--", KESTRELLE_MCP_BINARY},
        options);
    // Below some limit the program cannot start at all: the C library dies
    // by signal, the dynamic loader cannot map a shared library, or a
    // library's constructor (GLib's, which HarfBuzz brings) aborts before
    // main when its first allocation fails.
    if (r.out.empty() &&
        ((r.signal != 0 && r.err.empty()) || (r.signal == SIGABRT && r.err.starts_with("GLib")) ||
         (r.exit_status == 127 &&
          r.err.find("error while loading shared libraries") != std::string::npos))) {
      continue;
    }
    EXPECT_EQ(0, r.signal);
    const std::vector<Json> lines = answers(r.out);
    std::size_t calls_out_of_memory = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]["id"], i);
      const Json result = lines[i].contains("result") ? lines[i]["result"] : Json::object();
      const bool tool_ran_out = result.value("isError", false) &&
                                result["content"][0]["text"].get<std::string>().starts_with(
                                    "Out of memory: the call needed more memory");
      const bool request_ran_out =
          lines[i].contains("error") && lines[i]["error"]["code"] == -32603 &&
          lines[i]["error"]["message"] ==
              "Internal error: out of memory while answering this request; the server goes on";
      if (tool_ran_out || request_ran_out) ++calls_out_of_memory;
    }
    if (r.exit_status == 0) {
      EXPECT_EQ("", r.err);
      EXPECT_EQ(lines.size(), 7u);
      call_ran_out = call_ran_out || calls_out_of_memory > 0;
      finished = calls_out_of_memory == 0;
    } else {
      server_ran_out = true;
      EXPECT_EQ(71, r.exit_status);
      EXPECT_EQ("Error: out of memory\n", r.err);
    }
  }
  EXPECT_TRUE(server_ran_out);
  EXPECT_TRUE(call_ran_out);
  EXPECT_TRUE(finished);
}

// A host stops its server with a signal. The server reads no more, finishes
// the answer it is writing, writes nothing after it, says so in one line and
// ends with 128 + the signal's number. Here it is stopped in the middle of
// a thousand pipelined calls, with its output full because the host has not
// read it yet, and while it waits for a request.
TEST(McpServerE2eTest, AStopSignalEndsTheServerAfterAWholeAnswer) {
  std::string calls = kSession;
  for (int id = 4; id < 1004; ++id) {
    calls += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
             R"(,"method":"tools/call","params":{"name":"status"}})"
             "\n";
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const StdinMode mode : {StdinMode::kData, StdinMode::kHeldOpen}) {
      SCOPED_TRACE(std::to_string(signal) + (mode == StdinMode::kData ? " busy" : " idle"));
      ProcessOptions options;
      options.stdin_mode = mode;
      options.stdin_data = calls;
      options.signal = signal;
      // Once the server has set up its handlers and, when busy, is blocked
      // writing answers to an output nobody reads yet.
      options.signal_when = [&](int pid) {
        return catches_signal(pid, signal) &&
               (mode == StdinMode::kHeldOpen || writing_to(pid, STDOUT_FILENO));
      };
      const ProcessResult r = run_process({KESTRELLE_MCP_BINARY}, options);
      EXPECT_EQ(0, r.signal);
      EXPECT_EQ(128 + signal, r.exit_status);
      EXPECT_EQ(std::string("Stopped by SIG") + sigabbrev_np(signal) + "\n", r.err);
      const std::vector<Json> lines = answers(r.out);
      for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["id"], i);
      if (mode == StdinMode::kData) {
        // The answer to tools/list, with the document's schema, may alone
        // fill the pipe; it is finished whole all the same.
        EXPECT_GE(lines.size(), 2u);
        EXPECT_LT(lines.size(), 1004u);
      } else {
        EXPECT_EQ(r.out, "");
      }
    }
  }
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

}  // namespace test_support
