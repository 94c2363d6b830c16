#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/json_writer.h"
#include "frontend/operation.h"

namespace mcp {

// The resources a session offers a host: the served programs' reference
// data (listed by resources/list) and the documents its tools made (linked
// from each call's answer, not listed), both read by resources/read.

// Documents made in a session are kept, newest last, up to this many bytes
// in all: enough for some 400 tax invoices of 1,000 lines each. Past it the
// oldest are let go, so a long session cannot grow without end.
inline constexpr std::size_t kKeptDocumentBytes = std::size_t{64} << 20;

struct KeptDocument {
  std::string uri;
  std::string_view mime_type;
  std::vector<std::uint8_t> bytes;
};

struct DocumentShelf {
  std::deque<KeptDocument> documents;
  std::size_t bytes = 0;
  // How many documents each URI a tool gave has named, so that a second
  // document of the same name gets a URI of its own (…-2.pdf).
  std::unordered_map<std::string, std::size_t> uses;
};

// The file name at the end of a document's URI, after its last '/' or ':'.
std::string_view document_name(std::string_view uri);

// Keeps `document` on the shelf, letting go of the oldest to stay within
// kKeptDocumentBytes, and returns it as kept, under the URI it is read by; a
// document larger than the whole bound is not kept (null).
const KeptDocument* keep_document(DocumentShelf& shelf, frontend::OpDocument&& document);

const KeptDocument* find_document(const DocumentShelf& shelf, std::string_view uri);

// The `resources/list` result for the reference data of `references`.
std::string list_resources(std::span<const frontend::ReferenceRow* const> references);

// The `resources/read` result for `uri`: the reference text or the kept
// document (as base64), or an empty string when the session has no such
// resource.
std::string read_resource(std::span<const frontend::ReferenceRow* const> references,
                          const DocumentShelf& shelf, std::string_view uri);

// The `resource_link` content item of a kept document.
void write_resource_link(base::JsonWriter& json, const KeptDocument& document);

}  // namespace mcp
