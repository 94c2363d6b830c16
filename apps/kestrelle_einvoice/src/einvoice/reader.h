#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "einvoice/document.h"
#include "einvoice/finding.h"

namespace einvoice {

// Reads e-invoice JSON into the engine's Document. One reader serves any
// number of documents in turn and keeps its buffers between them, so a batch
// allocates once.
class DocumentReader {
 public:
  DocumentReader();
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // Reads the text of one document into `doc` (emptied first) and appends
  // what is wrong with its form to `findings`: text that is not JSON (with
  // line and column), invalid UTF-8, a byte-order mark, CRLF line ends,
  // nesting deeper than 64 levels, a member of the wrong JSON type (a number
  // given as a string or the reverse), a member given twice, a member the
  // schema does not have, and empty text. Returns false when the text could
  // not be read as a JSON object at all; `doc` then holds nothing to check.
  bool read(std::string_view text, Document& doc, std::vector<Finding>& findings);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace einvoice
