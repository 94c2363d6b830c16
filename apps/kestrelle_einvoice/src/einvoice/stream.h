#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/json_nesting.h"

namespace einvoice {

// The longest document read; a longer one (a runaway line of a JSON Lines
// file) is reported and skipped without being held in memory.
inline constexpr std::size_t kMaxDocumentBytes = 16u << 20;

// Bytes read ahead: grows without zeroing what a read will overwrite.
class ReadBuffer {
 public:
  std::size_t size() const { return size_; }
  char* data() { return data_.get(); }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  void set_size(std::size_t size) { size_ = size; }
  void drop_front(std::size_t count) {
    std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }
  // Room for `more` bytes after the current ones.
  void reserve_more(std::size_t more) {
    if (size_ + more <= capacity_) return;
    const std::size_t capacity = std::max(size_ + more, 2 * capacity_);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// Splits what a file descriptor holds into documents as it reads: either
// documents spread over many lines, one after another (as `jq .` writes them,
// or a single pretty-printed document), each ending where its outermost
// bracket closes; or JSON Lines, one document per line (blank lines skipped).
// The first line decides: a line that opens an object or array it does not
// close, and ends with a bracket or a comma, starts documents over many lines.
// Memory holds one document and one read's worth, however long the input.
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
  Next next_spread(std::string_view& text, std::size_t& line);

  int fd_;
  ReadBuffer buffer_;
  std::size_t begin_ = 0;  // start of the unread text in buffer_
  std::size_t line_ = 1;   // line number of buffer_[begin_]
  bool at_end_ = false;
  bool decided_ = false;
  bool spread_ = false;
  bool skipping_ = false;  // inside a line too long to keep
  // Where the search for the end of a document spread over lines stands:
  // bytes after begin_ already scanned, and the brackets and strings open there.
  std::size_t scanned_ = 0;
  base::JsonNesting nesting_;
  bool started_ = false;        // a document has begun at begin_
  std::size_t start_line_ = 1;  // the line it begins on
};

}  // namespace einvoice
