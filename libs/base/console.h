#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

// Where collected report text goes when a front end streams it: a batch over
// a million documents must not hold all its report in memory.
class TextSink {
 public:
  // Takes the text collected so far; the TextOut forgets it afterwards.
  virtual void take(std::string_view text) = 0;

 protected:
  ~TextSink() = default;
};

// Where a report is written while an operation runs: text, characters and
// integers appended to one string. kestrelle-invoice hands it to the terminal
// in one write when the run is over: every report is a few kilobytes at most,
// and standard streams would cost a run more in start-up (the locale they
// build) than the whole report costs to print. A front end that streams sets
// a sink, and an operation that works through many inputs calls
// `end_of_unit()` after each, which hands the text over once enough of it has
// gathered; the tool server sets no sink and gets the whole report.
//
// There is deliberately no floating-point overload: amounts go through
// format_inr or append_fixed, which round the way the reports promise.
class TextOut {
 public:
  TextOut() = default;
  // Text is handed to `sink` whenever an operation ends a unit of work with
  // at least `threshold` bytes collected, and never in mid-unit, so that a
  // reader of the stream sees whole units.
  TextOut(TextSink& sink, std::size_t threshold) : sink_(&sink), threshold_(threshold) {}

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

  // Everything written so far and not yet handed to a sink.
  const std::string& str() const { return text_; }

  // One unit of work (a document of a batch) is complete in the text.
  void end_of_unit() {
    if (sink_ != nullptr && text_.size() >= threshold_) hand_over();
  }
  // Hands whatever is collected to the sink, if there is one; the front end
  // calls it once the operation has returned.
  void flush() {
    if (sink_ != nullptr && !text_.empty()) hand_over();
  }

 private:
  // Out of line on purpose: inlined string appends would multiply the code
  // of every report, and that code is what a run pages in.
  TextOut& put_char(char c);
  TextOut& put_signed(long long value);
  TextOut& put_unsigned(unsigned long long value);
  void hand_over();

  std::string text_;
  TextSink* sink_ = nullptr;
  std::size_t threshold_ = 0;
};

// Writes all of `text` to `fd`, retrying after signals and partial writes,
// and waiting whenever a non-blocking `fd` is full. Allocates nothing, so the
// out-of-memory path can use it. Returns 0, or the errno of the write that
// failed.
int write_all(int fd, std::string_view text);

// How much of `text` is to be written once `done` bytes of it are: asked
// before each write, so that a writer told to stop can end at a boundary of
// its own. At most text.size(); `done` or less ends the writing.
using WriteEnd = std::size_t (*)(std::string_view text, std::size_t done);

// write_all up to the end `end` gives before each write.
int write_all(int fd, std::string_view text, WriteEnd end);

}  // namespace base
