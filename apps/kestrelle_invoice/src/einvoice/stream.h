#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace einvoice {

// The longest document read; a longer one (a runaway line of a JSON Lines
// file) is reported and skipped without being held in memory.
inline constexpr std::size_t kMaxDocumentBytes = 16u << 20;

// Splits what a file descriptor holds into documents as it reads: either one
// JSON document, which may spread over many lines, or JSON Lines, one
// document per line (blank lines skipped). The first line decides: a line that
// opens an object or array it does not close starts one document spanning the
// input, when the line also ends with a bracket or a comma. Memory holds one document and one
// read's worth, however long the input.
class DocumentStream {
 public:
  explicit DocumentStream(int fd) : fd_(fd) {}

  enum class Next {
    document,   // `text` holds a document (valid until the next call)
    too_long,   // a document longer than kMaxDocumentBytes was skipped
    end,        // the input is over
    read_error  // reading failed (`error_number` says why)
  };

  // The next document and the line it starts on (from 1).
  Next next(std::string_view& text, std::size_t& line);

  int error_number = 0;

 private:
  bool fill();  // reads more; false at the end of input or on an error
  void decide_mode();

  int fd_;
  std::string buffer_;
  std::size_t begin_ = 0;  // start of the unread text in buffer_
  std::size_t line_ = 1;   // line number of buffer_[begin_]
  bool at_end_ = false;
  bool decided_ = false;
  bool single_ = false;
  bool skipping_ = false;  // inside a line too long to keep
};

}  // namespace einvoice
