#include "base/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace base {

TextOut& TextOut::operator<<(std::string_view text) {
  text_.append(text);
  return *this;
}

TextOut& TextOut::put_char(char c) {
  text_.push_back(c);
  return *this;
}

TextOut& TextOut::put_signed(long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
  return *this;
}

TextOut& TextOut::put_unsigned(unsigned long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, result.ptr);
  return *this;
}

void TextOut::hand_over() {
  sink_->take(text_);
  text_.clear();
}

int write_all(int fd, std::string_view text) { return write_all(fd, text, nullptr); }

int write_all(int fd, std::string_view text, WriteEnd end) {
  std::size_t done = 0;
  for (;;) {
    const std::size_t until = end == nullptr ? text.size() : end(text, done);
    if (until <= done) return 0;
    const ssize_t written = ::write(fd, text.data() + done, until - done);
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    // A descriptor inherited in non-blocking mode (a shell or host may leave
    // it so) refuses a write the reader has no room for yet: wait until it
    // takes more. A reader that leaves wakes the wait too, and the next
    // write fails for good.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd writable = {fd, POLLOUT, 0};
      if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    return errno;
  }
}

}  // namespace base
