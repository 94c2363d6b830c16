#include "main/console.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "text/number_format.h"

std::string format_inr(double amount) {
  std::string text = "INR ";
  append_fixed(text, amount, 2);
  return text;
}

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

int write_all(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}
