#include "einvoice/temporary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace einvoice {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The path of the file to remove, in memory a signal handler may read: a
// fixed buffer, published by the flag once written.
char remembered_path[PATH_MAX];
std::atomic<bool> remembered{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void remove_and_stop(int signal) {
  const int saved = errno;
  remove_temporary_file();
  errno = saved;
  // SA_RESETHAND has put back the default action: the signal, raised again,
  // ends the process as it would have ended without us, and its parent sees
  // that signal.
  ::raise(signal);
}

void install_handlers_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kStopSignals) {
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    // An ignored signal (nohup) stays ignored, and a handler of the
    // program's own stays in charge.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = remove_and_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// Holds the stop signals back while the file is made and remembered, so
// that no signal finds a file made but not yet remembered.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kStopSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

int create_temporary_file(const std::string& path) {
  if (path.size() >= sizeof remembered_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  install_handlers_once();
  const SignalsHeld held;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  remembered.store(false);
  std::memcpy(remembered_path, path.c_str(), path.size() + 1);
  remembered.store(true);
  return fd;
}

void forget_temporary_file() { remembered.store(false); }

void remove_temporary_file() {
  if (remembered.exchange(false)) ::unlink(remembered_path);
}

}  // namespace einvoice
