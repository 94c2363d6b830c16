#include "mcp/stdio_server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "mcp/message_limits.h"
#include "ops/exit_status.h"

namespace {

// Large enough that a host sending many requests at once is served in few
// reads, small enough to sit on the stack.
constexpr std::size_t kReadBlock = 64 * 1024;

void answer_line(McpSession& session, std::string_view line, std::string& out) {
  if (line.size() > kMaxLineBytes) {
    answer_overlong_line(out);
  } else {
    handle_message(session, line, out);
  }
}

int output_failed(int error, TextOut& err) {
  err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
  return kExitOutputError;
}

}  // namespace

int serve_stdio(McpSession& session, int in_fd, int out_fd, TextOut& err) {
  char block[kReadBlock];
  // The start of a line whose end has not arrived yet.
  std::string partial;
  // Inside a line already answered as overlong: bytes are dropped up to its
  // line feed.
  bool dropping = false;
  std::string answers;
  for (;;) {
    const ssize_t got = read(in_fd, block, sizeof block);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A host may hand over its end of the pipe in non-blocking mode: an
      // empty pipe then means "not yet", not an error.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd readable = {in_fd, POLLIN, 0};
        if (::poll(&readable, 1, -1) >= 0 || errno == EINTR) continue;
      }
      err << "Error: cannot read standard input: " << std::strerror(errno) << '\n';
      return kExitOutputError;
    }
    if (got == 0) break;

    std::string_view rest(block, static_cast<std::size_t>(got));
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        if (!dropping) {
          partial.append(rest);
          if (partial.size() > kMaxLineBytes) {
            answer_overlong_line(answers);
            dropping = true;
            std::string().swap(partial);
          }
        }
        break;
      }
      const std::string_view piece = rest.substr(0, end);
      rest.remove_prefix(end + 1);
      if (dropping) {
        dropping = false;
      } else if (partial.empty()) {
        // A line wholly inside this block is answered where it lies.
        answer_line(session, piece, answers);
      } else {
        partial.append(piece);
        answer_line(session, partial, answers);
        partial.clear();
      }
    }

    if (!answers.empty()) {
      if (const int error = write_all(out_fd, answers); error != 0) {
        return output_failed(error, err);
      }
      answers.clear();
    }
  }

  // A host that ends its input in the middle of a line still gets an answer
  // to what it sent.
  if (!dropping && !partial.empty()) {
    answer_line(session, partial, answers);
    if (const int error = write_all(out_fd, answers); error != 0) {
      return output_failed(error, err);
    }
  }
  return kExitSuccess;
}
