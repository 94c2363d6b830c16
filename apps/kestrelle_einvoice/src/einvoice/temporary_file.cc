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

// The files to remove, in memory a signal handler may read: fixed buffers,
// each published by its flag once written. The flags sit together, apart
// from the names, and a name's buffer is touched only when a file is
// remembered in it, so the table costs the process only the pages a run
// uses.
std::atomic<bool> held[kTemporaryFilesHeld];
int folders[kTemporaryFilesHeld];
char names[kTemporaryFilesHeld][PATH_MAX];
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void remove_and_stop(int signal) {
  const int saved = errno;
  remove_temporary_files();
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
    // While one stop signal removes the files, another waits for it.
    for (const int other : kStopSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// Holds the stop signals back while a file is made and remembered, or
// forgotten, so that no signal finds a file made but not yet remembered or a
// slot half written.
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

int create_temporary_file(int folder, const std::string& name) {
  if (name.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  install_handlers_once();
  const SignalsHeld signals_held;
  std::size_t slot = 0;
  while (slot < kTemporaryFilesHeld && held[slot].load()) ++slot;
  if (slot == kTemporaryFilesHeld) {
    errno = EMFILE;
    return -1;
  }
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  folders[slot] = folder;
  std::memcpy(names[slot], name.c_str(), name.size() + 1);
  held[slot].store(true);
  return fd;
}

int create_temporary_file(const std::string& path) { return create_temporary_file(AT_FDCWD, path); }

void forget_temporary_file(int folder, const std::string& name) {
  const SignalsHeld signals_held;
  for (std::size_t slot = 0; slot < kTemporaryFilesHeld; ++slot) {
    if (held[slot].load() && folders[slot] == folder && name == names[slot]) {
      held[slot].store(false);
      return;
    }
  }
}

void forget_temporary_file(const std::string& path) { forget_temporary_file(AT_FDCWD, path); }

void remove_temporary_files() {
  for (std::size_t slot = 0; slot < kTemporaryFilesHeld; ++slot) {
    if (held[slot].exchange(false)) ::unlinkat(folders[slot], names[slot], 0);
  }
}

}  // namespace einvoice
