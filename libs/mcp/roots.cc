#include "mcp/roots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/console.h"

namespace mcp {

using base::write_all;

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Links the unnamed file `fd` into `dir` as `name`; 0 or the errno.
int link_unnamed(int fd, int dir, const std::string& name) {
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, own.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return errno;
  // Without /proc, the descriptor itself can be linked by a process allowed
  // to reach any file.
  if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

}  // namespace

std::string root_folder(std::string_view uri, std::string& why) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || uri.substr(0, kScheme.size()) != kScheme) {
    why = "it is not a file:// URI";
    return {};
  }
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  if (slash == std::string_view::npos || (!host.empty() && host != "localhost")) {
    why = "it names no folder on this machine";
    return {};
  }
  rest.remove_prefix(slash);
  // A query or a fragment is no part of a folder's path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string folder;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      folder += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? hex_digit(rest[i + 1]) : -1;
    const int low = high < 0 ? -1 : hex_digit(rest[i + 2]);
    if (low < 0 || (high == 0 && low == 0)) {
      why = "its path has a broken %-escape";
      return {};
    }
    folder += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return folder;
}

SavedFile save_document(std::string_view folder, std::string_view name,
                        std::span<const std::uint8_t> bytes) {
  SavedFile saved;
  saved.path = folder;
  if (saved.path.empty() || saved.path.back() != '/') saved.path += '/';
  saved.path += name;
  const std::string file(name);
  if (!plain_name(name)) {
    saved.error = "\"" + file + "\" is not a plain file name";
    return saved;
  }
  const std::string where(folder);
  const Descriptor dir(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    saved.error = "cannot open the folder " + where + ": " + std::strerror(errno);
    return saved;
  }
  const std::string exists = saved.path + " already exists, and is never written over";
  struct stat there;
  if (::fstatat(dir.get(), file.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
    saved.error = exists;
    return saved;
  }

  // A file with no name in the folder, so that nothing at all shows there
  // until the whole document is in it; a folder whose file system makes no
  // such files gets a hidden temporary name instead, removed whatever
  // happens.
  std::string temporary;
  int fd = ::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = "." + file + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd = ::openat(dir.get(), temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
  }
  if (fd < 0) {
    saved.error = "cannot create a file in " + where + ": " + std::strerror(errno);
    return saved;
  }
  const Descriptor out(fd);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int error = write_all(out.get(), text);
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (error == 0) {
    if (temporary.empty()) {
      error = link_unnamed(out.get(), dir.get(), file);
    } else if (::linkat(dir.get(), temporary.c_str(), dir.get(), file.c_str(), 0) != 0) {
      error = errno;
    }
  }
  if (!temporary.empty()) ::unlinkat(dir.get(), temporary.c_str(), 0);
  if (error == EEXIST) {
    saved.error = exists;
  } else if (error != 0) {
    saved.error = "cannot write " + saved.path + ": " + std::strerror(error);
  } else {
    // The new name is made durable with the folder.
    ::fsync(dir.get());
  }
  return saved;
}

}  // namespace mcp
