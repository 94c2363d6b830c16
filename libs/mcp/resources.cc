/*
 * Keeps the documents a session's tools made and answers the resource requests for them and for
 * the served programs' reference data. keep_document puts a document on the shelf under a URI its
 * tool-given name has not yet produced, letting go of the oldest to stay within
 * kKeptDocumentBytes, and returns a pointer into the deque. find_document and read_resource look
 * documents up by that URI, reference rows being searched first. list_resources lists only the
 * reference rows, while write_resource_link describes one kept document inside a tool's answer.
 */
#include "mcp/resources.h"

#include <utility>

#include "mcp/base64.h"

namespace mcp {

using frontend::OpDocument;
using frontend::ReferenceRow;

using base::JsonWriter;

namespace {

// `uri` with "-N" before its extension: the URI of the Nth document a tool
// named so.
std::string numbered_uri(std::string_view uri, std::size_t n) {
  // `name` is where the file name starts, so a dot found only in the folder part is ignored:
  // "s:dir.v/file" with n = 2 gives "s:dir.v/file-2", not "s:dir-2.v/file".
  const std::size_t name = uri.size() - document_name(uri).size();
  std::size_t dot = uri.rfind('.');
  if (dot == std::string_view::npos || dot < name) dot = uri.size();
  std::string numbered(uri.substr(0, dot));
  numbered += '-';
  numbered += std::to_string(n);
  numbered += uri.substr(dot);
  return numbered;
}

const ReferenceRow* find_reference(std::span<const ReferenceRow* const> references,
                                   std::string_view uri) {
  for (const ReferenceRow* reference : references) {
    if (reference->uri == uri) return reference;
  }
  return nullptr;
}

}  // namespace

std::string_view document_name(std::string_view uri) {
  // Both '/' and ':' end what comes before, so "x:invoice.pdf" gives "invoice.pdf"; a URI with
  // neither is its own name.
  const std::size_t last = uri.find_last_of("/:");
  return last == std::string_view::npos ? uri : uri.substr(last + 1);
}

const KeptDocument* keep_document(DocumentShelf& shelf, OpDocument&& document) {
  // A document over the whole bound is refused before its URI is counted, so it uses up no number
  // and evicts nothing.
  if (document.bytes.size() > kKeptDocumentBytes) return nullptr;
  // Counts stay after eviction, so numbering keeps rising: the third document named "a.pdf" is
  // "a-3.pdf" even once "a-2.pdf" is gone.
  const std::size_t uses = ++shelf.uses[document.uri];
  std::string uri = uses == 1 ? std::move(document.uri) : numbered_uri(document.uri, uses);
  // Evicts from the front, the oldest, until the new document fits; since it alone fits the bound,
  // an empty shelf always ends the loop. Four quarter-bound documents fill it exactly, so a fifth
  // quarter evicts one.
  while (!shelf.documents.empty() && shelf.bytes + document.bytes.size() > kKeptDocumentBytes) {
    shelf.bytes -= shelf.documents.front().bytes.size();
    shelf.documents.pop_front();
  }
  shelf.bytes += document.bytes.size();
  shelf.documents.push_back(
      KeptDocument{std::move(uri), document.mime_type, std::move(document.bytes)});
  // The deque keeps this element where it is on later push_back and pop_front of others, so the
  // pointer holds until this document itself is evicted or the shelf is replaced.
  return &shelf.documents.back();
}

const KeptDocument* find_document(const DocumentShelf& shelf, std::string_view uri) {
  // A linear search, oldest first.
  for (const KeptDocument& document : shelf.documents) {
    if (document.uri == uri) return &document;
  }
  return nullptr;
}

std::string list_resources(std::span<const ReferenceRow* const> references) {
  std::string listed;
  JsonWriter json(listed);
  json.begin_object().key("resources").begin_array();
  for (const ReferenceRow* reference : references) {
    json.begin_object()
        .key("uri")
        .string(reference->uri)
        .key("name")
        .string(reference->name)
        .key("title")
        .string(reference->title)
        .key("description")
        .string(reference->description)
        .key("mimeType")
        .string(reference->mime_type)
        .end_object();
  }
  json.end_array().end_object();
  return listed;
}

std::string read_resource(std::span<const ReferenceRow* const> references,
                          const DocumentShelf& shelf, std::string_view uri) {
  // One content item: the reference data as text, a document as base64.
  const auto contents = [](std::string_view uri, std::string_view mime_type, std::string_view key,
                           const std::string& value) {
    std::string result;
    JsonWriter(result)
        .begin_object()
        .key("contents")
        .begin_array()
        .begin_object()
        .key("uri")
        .string(uri)
        .key("mimeType")
        .string(mime_type)
        .key(key)
        .string(value)
        .end_object()
        .end_array()
        .end_object();
    return result;
  };
  // Reference rows are searched before the shelf, so a kept document whose URI equals a
  // reference's URI is never read.
  if (const ReferenceRow* reference = find_reference(references, uri)) {
    // The reference text is made by calling its function on each read.
    return contents(reference->uri, reference->mime_type, "text", reference->text());
  }
  if (const KeptDocument* document = find_document(shelf, uri)) {
    return contents(document->uri, document->mime_type, "blob", base64_encode(document->bytes));
  }
  // An empty string means no such resource; a found one always holds at least the object's braces,
  // so the two cannot be confused.
  return {};
}

void write_resource_link(JsonWriter& json, const KeptDocument& document) {
  // "size" is the document's own byte count, not the length of its base64.
  json.begin_object()
      .key("type")
      .string("resource_link")
      .key("uri")
      .string(document.uri)
      .key("name")
      .string(document_name(document.uri))
      .key("mimeType")
      .string(document.mime_type)
      .key("size")
      .integer(document.bytes.size())
      .end_object();
}

}  // namespace mcp
