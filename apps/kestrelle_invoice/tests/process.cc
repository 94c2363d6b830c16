#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace test_support {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::string proc_file(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value after "key" on its line of a /proc file, or "" when absent.
std::string proc_field(const std::string& text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "";
  std::size_t from = at + key.size();
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  return text.substr(from, text.find('\n', from) - from);
}

// A zombie waits for its parent: it will never reach the state asked for.
bool has_ended(int pid) {
  const std::string stat = proc_file(pid, "stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || stat.compare(name_end, 3, ") Z") == 0;
}

// Reads both pipes to their end without letting either fill up and block the
// child.
// With `out_once`, standard output is closed after its first read.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, bool out_once) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = (out_fd >= 0) + (err_fd >= 0);
  char buf[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      check(false, "poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
        if (i == 0 && out_once) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open_count;
        }
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// Writes `text` to `fd` until it is all written or the reader is gone.
void write_all_of(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Waits until the pipe read by `fd` is full or `pid` has ended, without
// reaping it.
void wait_until_full(int fd, pid_t pid) {
  const int capacity = fcntl(fd, F_GETPIPE_SZ);
  check(capacity > 0, "F_GETPIPE_SZ");
  for (;;) {
    int queued = 0;
    check(ioctl(fd, FIONREAD, &queued) == 0, "FIONREAD");
    if (queued >= capacity) return;
    siginfo_t info{};
    check(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0, "waitid");
    if (info.si_pid == pid) return;
    usleep(1000);
  }
}

// The whole content of the file open at `fd`.
std::string read_file(int fd) {
  std::string text;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    check(n >= 0, "pread");
    if (n == 0) return text;
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

bool catches_signal(int pid, int signal) {
  const std::string mask = proc_field(proc_file(pid, "status"), "SigCgt:");
  if (mask.empty()) return false;
  return ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1) != 0;
}

bool writing_to(int pid, int fd) {
  // Each thread's system call in progress: its number, then its arguments.
  char fd_hex[32];
  std::snprintf(fd_hex, sizeof fd_hex, " 0x%x ", static_cast<unsigned>(fd));
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "syscall");
    std::string call;
    std::getline(in, call);
    if (call.starts_with(std::to_string(SYS_write) + fd_hex) ||
        call.starts_with(std::to_string(SYS_writev) + fd_hex)) {
      return true;
    }
  }
  return false;
}

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  check(pipe2(in_pipe, O_CLOEXEC) == 0, "pipe");
  check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
  check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

  int out_file = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_mode == StdinMode::kClosed) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  }
  switch (options.stdout_mode) {
    case StdoutMode::kPipe:
    case StdoutMode::kBrokenPipe:
    case StdoutMode::kReaderLeavesEarly:
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
      break;
    case StdoutMode::kClosed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case StdoutMode::kDevFull:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case StdoutMode::kFile:
      out_file = open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      check(out_file >= 0, "open O_TMPFILE");
      posix_spawn_file_actions_adddup2(&actions, out_file, STDOUT_FILENO);
      break;
  }
  if (options.stdout_nonblocking) {
    check(fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK) == 0, "O_NONBLOCK");
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);

  // The child starts with SIGPIPE at its default, as it would from a shell,
  // whatever the test runner did with it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> raw;
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);

  // Without a reader from the start, the first write fails whatever its size.
  if (options.stdout_mode == StdoutMode::kBrokenPipe) {
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  pid_t pid;
  int rc = posix_spawn(&pid, raw[0], &actions, &attr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    check(false, "posix_spawn");
  }

  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The child may exit without reading; a short or failed write is fine.
  std::signal(SIGPIPE, SIG_IGN);
  const auto feed = [&] {
    if (options.stdin_mode == StdinMode::kData) {
      write_all_of(in_pipe[1], options.stdin_data);
    }
    if (options.stdin_mode != StdinMode::kHeldOpen) close(in_pipe[1]);
  };
  // A program that answers its input as it reads it fills its output before
  // a long input is all written: the input goes in beside the reading.
  std::thread feeder(feed);
  if (options.signal != 0) {
    std::this_thread::sleep_for(options.signal_after);
    while (options.signal_when && !has_ended(pid) && !options.signal_when(pid)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, options.signal);
  }

  ProcessResult result;
  if (options.stdout_nonblocking) wait_until_full(out_pipe[0], pid);
  drain(out_pipe[0], err_pipe[0], result.out, result.err,
        options.stdout_mode == StdoutMode::kReaderLeavesEarly);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) check(errno == EINTR, "waitpid");
  if (feeder.joinable()) feeder.join();
  if (options.stdin_mode == StdinMode::kHeldOpen) close(in_pipe[1]);
  if (out_file >= 0) {
    result.out = read_file(out_file);
    close(out_file);
  }
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string kestrelle_binary() { return KESTRELLE_BINARY; }

ProcessResult run_kestrelle(const std::vector<std::string>& args, const ProcessOptions& options) {
  std::vector<std::string> argv{kestrelle_binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, options);
}

}  // namespace test_support
