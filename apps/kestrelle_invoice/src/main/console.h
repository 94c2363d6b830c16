#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// The section rule of every framed report.
inline constexpr std::string_view kRule =
    "================================================================================";

// Money as the reports print it: "INR " and the amount with two decimals.
std::string format_inr(double amount);

// Where a report is written while a command runs: text, characters and
// integers appended to one string, which main hands to the terminal in one
// write when the run is over. Every report is a few kilobytes at most, and
// standard streams would cost a run more in start-up (the locale they build)
// than the whole report costs to print.
//
// There is deliberately no floating-point overload: amounts go through
// format_inr or append_fixed, which round the way the reports promise.
class TextOut {
 public:
  TextOut& operator<<(std::string_view text);

  // A template so that nothing converts to char on the way in: a bool, a
  // double or an int must never print as a character.
  template <std::same_as<char> Char>
  TextOut& operator<<(Char c) {
    return put_char(c);
  }

  // Integers print as plain decimal, whatever their width and sign.
  template <std::integral Int>
  requires(!std::same_as<Int, char> && !std::same_as<Int, bool>) TextOut& operator<<(Int value) {
    if constexpr (std::is_signed_v<Int>) {
      return put_signed(value);
    } else {
      return put_unsigned(value);
    }
  }

  void reserve(std::size_t size) { text_.reserve(size); }

  // Everything written so far.
  const std::string& str() const { return text_; }

 private:
  // Out of line on purpose: inlined string appends would multiply the code
  // of every report, and that code is what a run pages in.
  TextOut& put_char(char c);
  TextOut& put_signed(long long value);
  TextOut& put_unsigned(unsigned long long value);

  std::string text_;
};

// Writes all of `text` to `fd`, retrying after signals and partial writes,
// and waiting whenever a non-blocking `fd` is full. Allocates nothing, so the
// out-of-memory path can use it. Returns 0, or the errno of the write that
// failed.
int write_all(int fd, std::string_view text);
