#pragma once

#include <cstddef>
#include <string>

// The temporary files outputs are written through before they are renamed
// into place. A run stopped part way (SIGINT, SIGTERM, SIGHUP, or memory run
// out) must not leave them behind, and an output that was never written whole
// must not take its name.

namespace einvoice {

// How many temporary files the process may hold at once.
inline constexpr std::size_t kTemporaryFilesHeld = 260;

// Creates the file `name` new (never over a file there) in the folder open
// as `folder` (AT_FDCWD: `name` is a path), for writing, with mode 0666 less
// the umask, as any new file of the user's gets, and remembers it to be
// removed if SIGINT, SIGTERM or SIGHUP stop the process (each of them not
// ignored and with no handler of the program's own) or
// remove_temporary_files() is called. Returns the descriptor, or -1 with
// errno set (EMFILE when kTemporaryFilesHeld are already held). `folder`
// must stay open while the file is remembered.
int create_temporary_file(int folder, const std::string& name);
int create_temporary_file(const std::string& path);

// Forgets the file: it was renamed into place or removed.
void forget_temporary_file(int folder, const std::string& name);
void forget_temporary_file(const std::string& path);

// Removes every file remembered. Safe in a signal handler and when memory
// has run out: it only unlinks names kept in fixed buffers.
void remove_temporary_files();

}  // namespace einvoice
