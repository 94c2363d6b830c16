#pragma once

#include <streambuf>
#include <string>
#include <string_view>

// The section rule of every framed report.
inline constexpr std::string_view kRule =
    "================================================================================";

// Money as the reports print it: "INR " and the amount with two decimals.
std::string format_inr(double amount);

// An output buffer over a file descriptor that remembers the first write
// error, so that a closed pipe or a full disk is reported once and not lost.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd);
  ~FdStreamBuf() override;
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

  // The errno of the first failed write, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool flush_buffer();
  bool write_all(const char* data, std::size_t size);

  int fd_;
  int error_ = 0;
  char buffer_[8192];
};
