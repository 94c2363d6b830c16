#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/console.h"
#include "fuzz_checks.h"
#include "mcp/message_limits.h"
#include "mcp/server.h"
#include "mcp/stdio_server.h"
#include "tool_server/served_programs.h"

namespace fuzz_checks {

using tool_server::served_programs;

using mcp::kMaxLineBytes;

using mcp::is_integer_text;
using mcp::kMaxNesting;
using mcp::make_mcp_session;
using mcp::McpSession;
using mcp::screen_line;
using mcp::ScreenedLine;
using mcp::serve_stdio;
using mcp::start_over;

using base::nests_deeper_than;
using base::TextOut;
using base::write_all;

namespace {

using Json = nlohmann::json;

// The id an answer to `line` must carry, worked out from the line alone:
// null when the server cannot read one, none at all for a notification.
struct Expectation {
  bool answered = true;
  std::string id = "null";  // as written, unless the request has a string or integer id
  // A line refused unparsed is answered with the id read without parsing
  // it: null or the request's own id when the line is JSON, and whatever id
  // its start reads as when it is not.
  bool or_null = false;
  bool any_id = false;
};

Expectation expect(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return {.answered = false};
  const bool refused = line.size() > kMaxLineBytes || nests_deeper_than(line, kMaxNesting);
  // The parser's view of the line: lone surrogates and numbers beyond a
  // double's range are read, not refused.
  const ScreenedLine screened = screen_line(line);
  const Json message = Json::parse(screened.parser_text(), nullptr, /*allow_exceptions=*/false);
  if (refused) {
    Expectation e{.or_null = true, .any_id = !message.is_object()};
    if (const auto id = message.find("id"); message.is_object() && id != message.end()) {
      if (id->is_string() || id->is_number_integer()) e.id = id->dump();
      if (id->is_number_float() && is_integer_text(screened.id_number)) e.id = screened.id_number;
    }
    return e;
  }
  if (!message.is_object()) return {};
  const auto id = message.find("id");
  const auto method = message.find("method");
  if (method == message.end() && (message.contains("result") || message.contains("error"))) {
    return {.answered = false};
  }
  if (id == message.end()) {
    return {.answered = method == message.end() || !method->is_string()};
  }
  if (id->is_string() || id->is_number_integer()) return {.answered = true, .id = id->dump()};
  if (id->is_number_float() && is_integer_text(screened.id_number)) {
    return {.answered = true, .id = std::string(screened.id_number)};
  }
  return {};
}

// Everything written to `fd` from its start.
std::string contents(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char block[65536];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) text.append(block, got);
  return text;
}

}  // namespace

std::string check_mcp_session(std::string_view input) {
  // The server's real standard output is a file for the length of the
  // session, so that anything at all written there is checked, not only
  // what the transport writes.
  // Two files in memory for the whole fuzzing run, emptied for each input.
  static const int in = memfd_create("mcp-in", 0);
  static const int out = memfd_create("mcp-out", 0);
  if (in < 0 || out < 0) return "memfd_create failed";
  if (ftruncate(in, 0) != 0 || ftruncate(out, 0) != 0) return "ftruncate failed";
  lseek(in, 0, SEEK_SET);
  lseek(out, 0, SEEK_SET);
  write_all(in, input);
  lseek(in, 0, SEEK_SET);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(out, STDOUT_FILENO);
  // Describing the tools is most of the cost of a new session; only the
  // programs' states and the handshake are a session's own.
  static McpSession session = make_mcp_session(served_programs());
  start_over(session);
  TextOut err;
  const int status = serve_stdio(session, in, STDOUT_FILENO, err);
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  const std::string output = contents(out);

  if (status != 0) return "exit status " + std::to_string(status) + ": " + err.str();
  if (!err.str().empty()) return "standard error: " + err.str();

  std::vector<Expectation> expected;
  std::string_view rest = input;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const Expectation e = expect(rest.substr(0, end));
    if (e.answered) expected.push_back(e);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }

  std::size_t answer_count = 0;
  // Once the server has asked for the host's roots, a call that saves may
  // be answered after the calls that follow it, so answers are then matched
  // to requests by id, in any order.
  bool asked_for_roots = false;
  std::vector<bool> matched(expected.size(), false);
  rest = output;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return "output not ended by a line feed";
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // An id beyond a double's range is echoed as written.
    const ScreenedLine screened = screen_line(line);
    const Json answer = Json::parse(screened.parser_text(), nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) return "not a JSON object: " + std::string(line);
    if (answer.contains("method")) {
      if (answer.value("method", "") != "roots/list" || !answer.contains("id") ||
          answer.contains("result") || answer.contains("error")) {
        return "not a request for the host's roots: " + std::string(line);
      }
      asked_for_roots = true;
      continue;
    }
    if (answer.value("jsonrpc", "") != "2.0" || !answer.contains("id") ||
        answer.contains("result") == answer.contains("error")) {
      return "not a JSON-RPC answer: " + std::string(line);
    }
    if (answer_count == expected.size()) return "an answer too many: " + std::string(line);
    const std::string id =
        answer["id"].is_number() ? std::string(screened.id_number) : answer["id"].dump();
    std::size_t k = answer_count;
    const auto fits = [&](const Expectation& e) {
      return id == e.id || e.any_id || (e.or_null && id == "null");
    };
    if (asked_for_roots) {
      k = 0;
      while (k < expected.size() && (matched[k] || !fits(expected[k]))) ++k;
      if (k == expected.size()) return "an answer to no request: " + std::string(line);
    } else if (!fits(expected[k])) {
      return "answer " + std::to_string(answer_count) + " has id " + id +
             " for a request with id " + expected[k].id;
    }
    matched[k] = true;
    ++answer_count;
  }
  if (answer_count != expected.size()) {
    return std::to_string(expected.size() - answer_count) + " requests not answered";
  }
  return "";
}

}  // namespace fuzz_checks
