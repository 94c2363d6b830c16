#include "einvoice/stream.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using base::JsonNesting;

namespace einvoice {
namespace {

constexpr std::size_t kReadSize = 1u << 20;

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Whether `line` opens a document that goes on over the next lines: it leaves
// an object or array open (counting brackets outside strings). Here every
// closer counts, one with nothing open too: a line that closes more than it
// opens is no document's start.
bool leaves_open(std::string_view line) {
  JsonNesting nesting;
  int depth = 0;
  for (char c : line) {
    const JsonNesting::Byte byte = nesting.read(c);
    if (byte == JsonNesting::Byte::opens) {
      ++depth;
    } else if (byte == JsonNesting::Byte::closes) {
      --depth;
    }
  }
  if (depth <= 0) return false;
  // A document spread over lines breaks after an opening bracket or a comma;
  // a JSON Lines line cut short mostly does not.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return !line.empty() && (line.back() == '{' || line.back() == '[' || line.back() == ',');
}

}  // namespace

bool DocumentStream::fill() {
  if (at_end_) return false;
  // Drop what has been handed out before reading more.
  if (begin_ > 0) {
    buffer_.drop_front(begin_);
    begin_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.reserve_more(kReadSize);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data() + old_size, kReadSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_number = errno;
      buffer_.set_size(old_size);
      at_end_ = true;
      return false;
    }
    buffer_.set_size(old_size + static_cast<std::size_t>(got));
    if (got == 0) at_end_ = true;
    return got > 0;
  }
}

void DocumentStream::decide_mode() {
  // Enough text to see the first line that is not blank.
  for (;;) {
    const std::string_view rest = buffer_.view().substr(begin_);
    std::size_t start = 0;
    while (start < rest.size()) {
      const std::size_t end = rest.find('\n', start);
      if (end == std::string_view::npos) break;
      const std::string_view line = rest.substr(start, end - start);
      if (!blank(line)) {
        spread_ = leaves_open(line);
        decided_ = true;
        return;
      }
      start = end + 1;
    }
    if (rest.size() > kMaxDocumentBytes || !fill()) {
      // One line only (or none): it is the one document either way.
      spread_ = false;
      decided_ = true;
      return;
    }
  }
}

DocumentStream::Next DocumentStream::next_spread(std::string_view& text, std::size_t& line) {
  for (;;) {
    const std::string_view view = buffer_.view();
    std::size_t i = begin_ + scanned_;
    for (; i < view.size(); ++i) {
      const char c = view[i];
      if (!started_) {
        // Space between documents belongs to none of them.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          if (c == '\n') ++line_;
          begin_ = i + 1;
          continue;
        }
        started_ = true;
        start_line_ = line_;
      }
      if (c == '\n') ++line_;
      if (nesting_.read(c) == JsonNesting::Byte::closes && nesting_.depth == 0) {
        // The outermost bracket closes: the document ends here (a stray
        // closer too, so that it cannot swallow the documents after it).
        const std::size_t end = i + 1;
        text = view.substr(begin_, end - begin_);
        line = start_line_;
        begin_ = end;
        scanned_ = 0;
        started_ = false;
        // A document that ends within the piece read still counts its length.
        if (skipping_ || text.size() > kMaxDocumentBytes) {
          skipping_ = false;
          return Next::too_long;
        }
        return Next::document;
      }
    }
    scanned_ = i - begin_;
    if (scanned_ > kMaxDocumentBytes) {
      // Keep nothing of a document this long; only its end is looked for.
      skipping_ = true;
      begin_ = view.size();
      scanned_ = 0;
    }
    if (!fill()) {
      if (error_number != 0) return Next::read_error;
      const std::string_view rest = buffer_.view().substr(begin_);
      begin_ = buffer_.size();
      scanned_ = 0;
      line = start_line_;
      if (skipping_ || rest.size() > kMaxDocumentBytes) {
        skipping_ = false;
        started_ = false;
        return Next::too_long;
      }
      if (!started_) return Next::end;
      // A document cut short: the reader says where.
      started_ = false;
      text = rest;
      return Next::document;
    }
  }
}

DocumentStream::Next DocumentStream::next(std::string_view& text, std::size_t& line) {
  if (!decided_) decide_mode();
  if (spread_) return next_spread(text, line);
  std::size_t scan = begin_;
  for (;;) {
    const std::size_t newline = buffer_.view().find('\n', scan);
    if (newline != std::string_view::npos) {
      const std::string_view found = buffer_.view().substr(begin_, newline - begin_);
      const std::size_t found_line = line_;
      begin_ = newline + 1;
      ++line_;
      if (skipping_ || found.size() > kMaxDocumentBytes) {
        skipping_ = false;
        line = found_line;
        return Next::too_long;
      }
      if (blank(found)) {
        scan = begin_;
        continue;
      }
      text = found;
      line = found_line;
      return Next::document;
    }
    if (buffer_.size() - begin_ > kMaxDocumentBytes) {
      // Keep nothing of a line this long; only its end is looked for.
      skipping_ = true;
      begin_ = buffer_.size();
    }
    const std::size_t kept = buffer_.size() - begin_;
    if (!fill()) {
      if (error_number != 0) return Next::read_error;
      const std::string_view rest = buffer_.view().substr(begin_);
      begin_ = buffer_.size();
      if (skipping_ || rest.size() > kMaxDocumentBytes) {
        skipping_ = false;
        line = line_;
        return Next::too_long;
      }
      if (blank(rest)) return Next::end;
      text = rest;
      line = line_;
      return Next::document;
    }
    scan = begin_ + kept;
  }
}

}  // namespace einvoice
