#include "mcp/stdio_server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/exit_status.h"
#include "mcp/message_limits.h"

namespace mcp {

using base::kExitOutputError;
using base::kExitSuccess;
using base::TextOut;
using base::write_all;

namespace {

// Large enough that a host sending many requests at once is served in few
// reads. It lives on the heap: the server must run under the smallest stack
// the command line runs under.
constexpr std::size_t kReadBlock = 64 * 1024;

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t stop_signal = 0;

// The answers of the block being served, for unsent_answers().
const std::string* pending_answers = nullptr;

void note_stop_signal(int signal) { stop_signal = signal; }

std::string_view signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

int stopped(TextOut& err) {
  const int signal = stop_signal;
  err << "Stopped by " << signal_name(signal) << '\n';
  return 128 + signal;
}

void answer_line(McpSession& session, std::string_view line, std::string& out) {
  if (line.size() > kMaxLineBytes) {
    IdScan scan;
    scan.read(line);
    answer_refused_line(Refusal::too_long, scan.id(), out);
  } else {
    handle_message(session, line, out);
  }
}

int output_failed(int error, TextOut& err) {
  err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
  return kExitOutputError;
}

// How much of the answers is to be written: all of them, or once a stop
// signal has come, only up to the end of the answer already begun.
std::size_t answers_to_write(std::string_view answers, std::size_t done) {
  if (stop_signal == 0) return answers.size();
  if (done == 0 || answers[done - 1] == '\n') return done;
  return answers.find('\n', done) + 1;
}

// Writes `answers` as answers_to_write allows. Returns 0 or the error.
int write_answers(int fd, std::string_view answers) {
  return write_all(fd, answers, answers_to_write);
}

// The signal mask while a block is read (the stop signals held back, if
// stop_on_signals asked for it) and while the server waits for input or
// answers (the stop signals let through).
struct SignalMasks {
  sigset_t reading;
  sigset_t open;
};

SignalMasks signal_masks() {
  SignalMasks masks;
  pthread_sigmask(SIG_SETMASK, nullptr, &masks.reading);
  masks.open = masks.reading;
  for (const int signal : kStopSignals) sigdelset(&masks.open, signal);
  return masks;
}

class PendingAnswers {
 public:
  explicit PendingAnswers(const std::string& answers) { pending_answers = &answers; }
  ~PendingAnswers() { pending_answers = nullptr; }
  PendingAnswers(const PendingAnswers&) = delete;
  PendingAnswers& operator=(const PendingAnswers&) = delete;
};

}  // namespace

void stop_on_signals() {
  struct sigaction action = {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for input must end when the signal comes.
  action.sa_flags = 0;
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kStopSignals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&held, signal);
  }
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

std::string_view unsent_answers() {
  if (pending_answers == nullptr) return {};
  const std::string_view answers = *pending_answers;
  return answers.substr(0, answers.rfind('\n') + 1);
}

int serve_stdio(McpSession& session, int in_fd, int out_fd, TextOut& err) {
  // A stop signal is held back until the first wait below, so none that
  // matters can have come yet.
  stop_signal = 0;
  const SignalMasks masks = signal_masks();
  const std::unique_ptr<char[]> block(new char[kReadBlock]);
  // The start of a line whose end has not arrived yet.
  std::string partial;
  // Inside a line found overlong: its bytes are dropped up to its line feed,
  // read only for its id, and the line is answered there.
  bool dropping = false;
  IdScan overlong;
  std::string answers;
  const PendingAnswers pending(answers);
  for (;;) {
    // A stop signal is let through only while the server waits here, so one
    // that comes just before the wait is not lost.
    pollfd readable = {in_fd, POLLIN, 0};
    if (::ppoll(&readable, 1, nullptr, &masks.open) < 0 && errno == EINTR) {
      if (stop_signal != 0) return stopped(err);
      continue;
    }
    const ssize_t got = read(in_fd, block.get(), kReadBlock);
    if (got < 0) {
      // A host may hand over its end of the pipe in non-blocking mode: an
      // empty pipe then means "not yet", not an error.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      err << "Error: cannot read standard input: " << std::strerror(errno) << '\n';
      return kExitOutputError;
    }
    if (got == 0) break;

    pthread_sigmask(SIG_SETMASK, &masks.open, nullptr);
    std::string_view rest(block.get(), static_cast<std::size_t>(got));
    while (!rest.empty() && stop_signal == 0) {
      const std::size_t end = rest.find('\n');
      if (end == std::string_view::npos) {
        if (dropping) {
          overlong.read(rest);
        } else {
          partial.append(rest);
          if (partial.size() > kMaxLineBytes) {
            overlong = IdScan();
            overlong.read(partial);
            dropping = true;
            std::string().swap(partial);
          }
        }
        break;
      }
      const std::string_view piece = rest.substr(0, end);
      rest.remove_prefix(end + 1);
      if (dropping) {
        overlong.read(piece);
        answer_refused_line(Refusal::too_long, overlong.id(), answers);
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

    if (!answers.empty() && stop_signal == 0) {
      if (const int error = write_answers(out_fd, answers); error != 0) {
        return output_failed(error, err);
      }
      answers.clear();
    }
    pthread_sigmask(SIG_SETMASK, &masks.reading, nullptr);
    if (stop_signal != 0) return stopped(err);
  }

  // A host that ends its input in the middle of a line still gets an answer
  // to what it sent, and so does each call still waiting for it.
  if (dropping || !partial.empty() || !session.waiting.empty()) {
    pthread_sigmask(SIG_SETMASK, &masks.open, nullptr);
    if (dropping) {
      answer_refused_line(Refusal::too_long, overlong.id(), answers);
    } else if (!partial.empty()) {
      answer_line(session, partial, answers);
    }
    end_session(session, answers);
    const int error = stop_signal == 0 ? write_answers(out_fd, answers) : 0;
    pthread_sigmask(SIG_SETMASK, &masks.reading, nullptr);
    if (stop_signal != 0) return stopped(err);
    if (error != 0) return output_failed(error, err);
  }
  return kExitSuccess;
}

}  // namespace mcp
