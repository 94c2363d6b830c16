#pragma once

#include <string>

// The temporary file an output is written through before it is renamed into
// place. A run stopped part way (SIGINT, SIGTERM, SIGHUP, or memory run out)
// must not leave it behind, and an output that was never written whole must
// not take its name.

namespace einvoice {

// Creates `path` new (never over a file there), for writing, with mode 0666
// less the umask, as any new file of the user's gets, and remembers it to be
// removed if SIGINT, SIGTERM or SIGHUP stop the process (each of them not
// ignored and with no handler of the program's own) or
// remove_temporary_file() is called. The process holds one such file at a
// time. Returns the descriptor, or -1 with errno set.
int create_temporary_file(const std::string& path);

// Forgets the file remembered: it was renamed into place or removed.
void forget_temporary_file();

// Removes the file remembered, if any. Safe in a signal handler and when
// memory has run out: it only unlinks a path kept in a fixed buffer.
void remove_temporary_file();

}  // namespace einvoice
