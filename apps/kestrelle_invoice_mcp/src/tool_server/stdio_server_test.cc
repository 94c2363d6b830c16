#include "mcp/stdio_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "base/console.h"
#include "mcp/message_limits.h"
#include "tool_server/served_programs.h"

namespace tool_server {

using mcp::kMaxLineBytes;

using mcp::make_mcp_session;
using mcp::McpSession;
using mcp::serve_stdio;
using mcp::stop_on_signals;

using base::TextOut;
using base::write_all;

// These cases run whole inputs through the transport as the server reads
// them; in the sanitizer build they are the checks for overlong lines, deep
// nesting, broken text and a stream of pipelined requests.

namespace {

constexpr std::string_view kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})"
    "\n";
constexpr std::string_view kPing = R"({"jsonrpc":"2.0","id":"p","method":"ping"})";
constexpr std::string_view kPong = R"({"jsonrpc":"2.0","id":"p","result":{}})";

// The answer to an overlong line with the id `id`.
std::string overlong(std::string_view id) {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) +
         R"(,"error":{"code":-32600,"message":"Invalid request: line longer than 4 MiB )"
         R"((4194304 bytes); it was not read"}})";
}

std::string too_deep(std::string_view id) {
  return R"({"jsonrpc":"2.0","id":)" + std::string(id) +
         R"(,"error":{"code":-32600,"message":"Invalid request: nested deeper than 64 levels; )"
         R"(it was not parsed"}})";
}

struct Served {
  int status = -1;
  std::string out;
  std::string err;
};

// A file in memory holding `text`, positioned at its start.
int memory_file(std::string_view text) {
  const int fd = memfd_create("mcp", 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write_all(fd, text), 0);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

Served serve(std::string_view input) {
  McpSession session = make_mcp_session(served_programs());
  const int in = memory_file(input);
  const int out = memory_file("");
  TextOut err;
  Served served;
  served.status = serve_stdio(session, in, out, err);
  served.err = err.str();
  lseek(out, 0, SEEK_SET);
  char block[65536];
  for (ssize_t got; (got = read(out, block, sizeof block)) > 0;) served.out.append(block, got);
  close(in);
  close(out);
  return served;
}

std::string lines(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part).append("\n");
  return text;
}

// A ping request padded with blanks to exactly `size` bytes.
std::string ping_of_size(std::size_t size) {
  std::string line(kPing);
  line.resize(size, ' ');
  return line;
}

TEST(McpStdio, AnswersEveryLineAndEndsWithTheInput) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected;
  };
  const std::string parse_error =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error at column 37: )"
      R"(the line is not valid JSON"}})";
  // A tool call as a JavaScript client writes it, its id after the
  // parameters, with an argument of `size` bytes.
  const auto call_with_id_last = [](std::size_t size) {
    return R"({"method":"tools/call","params":{"name":"hsn_lookup","arguments":{"query":")" +
           std::string(size, 'q') + R"("}},"jsonrpc":"2.0","id":41})";
  };
  const auto nested_with_id_last = [](int depth) {
    return R"({"method":"ping","params":)" + std::string(depth, '[') + std::string(depth, ']') +
           R"(,"jsonrpc":"2.0","id":"deep"})";
  };
  const Case cases[] = {
      {"nothing at all", "", ""},
      {"a line of exactly 4 MiB is read", lines({ping_of_size(kMaxLineBytes)}), lines({kPong})},
      {"one byte more is refused, and the next line is answered",
       lines({ping_of_size(kMaxLineBytes + 1), kPing}), lines({overlong(R"("p")"), kPong})},
      {"a 5 MiB line ending the input is refused once, with its id",
       std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":")")
           .append(5 << 20, 'x'),
       lines({overlong("1")})},
      {"an overlong line is answered with the id at its end",
       lines({call_with_id_last(5 << 20), kPing}), lines({overlong("41"), kPong})},
      {"an overlong line without an id is answered with null",
       lines({std::string(R"({"jsonrpc":"2.0","method":"ping","a":")") + std::string(5 << 20, 'x') +
                  R"("})",
              kPing}),
       lines({overlong("null"), kPong})},
      {"deep nesting is refused unparsed", lines({std::string(1 << 20, '['), kPing}),
       lines({too_deep("null"), kPong})},
      {"deep nesting is refused with the id after it", lines({nested_with_id_last(65), kPing}),
       lines({too_deep(R"("deep")"), kPong})},
      {"64 levels are parsed", lines({nested_with_id_last(63)}),
       lines({R"({"jsonrpc":"2.0","id":"deep","result":{}})"})},
      {"invalid UTF-8", lines({"\xc3\x28", kPing}),
       lines({R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the )"
              R"(line is not valid UTF-8"}})",
              kPong})},
      {"a line cut off by the end of the input",
       std::string(R"({"jsonrpc":"2.0","id":1,"method":"pi)"), lines({parse_error})},
      {"a whole last line without its line feed", std::string(kPing), lines({kPong})},
      {"carriage returns before the line feeds", lines({ping_of_size(kPing.size()) + '\r', kPing}),
       lines({kPong, kPong})},
      {"blank lines are passed over", lines({"", " \r", kPing, ""}), lines({kPong})},
  };
  for (const Case& c : cases) {
    const Served served = serve(c.input);
    EXPECT_EQ(served.status, 0) << c.what;
    EXPECT_EQ(served.err, "") << c.what;
    EXPECT_EQ(served.out, c.expected) << c.what;
  }
}

TEST(McpStdio, AnswersAThousandPipelinedCallsInOrder) {
  std::string input(kInitialize);
  for (int id = 1; id <= 1000; ++id) {
    input += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
             R"(,"method":"tools/call","params":{"name":"hsn_lookup","arguments":{"query":")" +
             (id % 2 ? "8471" : "computer") + "\"}}}\n";
  }
  const Served served = serve(input);
  ASSERT_EQ(served.status, 0);
  std::size_t start = served.out.find('\n') + 1;
  for (int id = 1; id <= 1000; ++id) {
    const std::size_t end = served.out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "answers stop before " << id;
    const std::string_view answer(served.out.data() + start, end - start);
    const std::string head = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)";
    EXPECT_TRUE(answer.starts_with(head)) << answer;
    EXPECT_NE(answer.find(R"("code":"8471")"), std::string_view::npos) << answer;
    start = end + 1;
  }
  EXPECT_EQ(start, served.out.size());
}

TEST(McpStdio, AReaderThatHasGoneEndsTheServerWithStatus74) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  McpSession session = make_mcp_session(served_programs());
  const int in = memory_file(kInitialize);
  TextOut err;
  EXPECT_EQ(serve_stdio(session, in, pipe_fds[1], err), 74);
  EXPECT_EQ(err.str(), "Error: cannot write to standard output: Broken pipe\n");
  close(in);
  close(pipe_fds[1]);
  std::signal(SIGPIPE, previous);
}

// A stop signal that comes before the server reads (held back until then)
// ends it before it reads or writes anything.
TEST(McpStdio, AStopSignalEndsTheServerWith128PlusItsNumber) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    stop_on_signals();
    raise(signal);
    McpSession session = make_mcp_session(served_programs());
    const int in = memory_file(std::string(kInitialize) + lines({kPing}));
    const int out = memory_file("");
    TextOut err;
    EXPECT_EQ(serve_stdio(session, in, out, err), 128 + signal);
    EXPECT_EQ(lseek(out, 0, SEEK_END), 0);
    EXPECT_EQ(err.str(), std::string("Stopped by SIG") + sigabbrev_np(signal) + "\n");
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(in);
    close(out);
  }
}

// A host may hand over standard input in non-blocking mode; a request that
// has not arrived yet is waited for, not taken as a read error.
TEST(McpStdio, WaitsForANonBlockingInput) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK), 0);
  std::thread host([writer = pipe_fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write_all(writer, lines({kPing})), 0);
    close(writer);
  });
  McpSession session = make_mcp_session(served_programs());
  const int out = memory_file("");
  TextOut err;
  const int status = serve_stdio(session, pipe_fds[0], out, err);
  host.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.str(), "");
  close(pipe_fds[0]);
  close(out);
}

}  // namespace

}  // namespace tool_server
