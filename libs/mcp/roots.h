#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mcp {

// The folders a host lets the server write into (the client's `roots`), and
// the one write the server makes there: a document saved whole, under a name
// of its own making, never over a file already there.

// The folder of a root's URI on this machine: a file:// URI (an empty host
// or "localhost") with its %-escapes read. Empty, with `why` set, for
// anything else.
std::string root_folder(std::string_view uri, std::string& why);

// The outcome of a save: the path written, or why nothing was.
struct SavedFile {
  std::string path;
  std::string error;
};

// Writes `bytes` as `name` in `folder`: through a file that has no name
// until it is whole and flushed, then linked in as `name`, which fails
// rather than replace anything there (a file, a folder or a symbolic link,
// which might point outside the folder). `name` must be a plain file name:
// no '/', not "." or "..", no NUL.
SavedFile save_document(std::string_view folder, std::string_view name,
                        std::span<const std::uint8_t> bytes);

}  // namespace mcp
