// The least a one-shot command can cost on this system: a statically linked C
// program that writes N bytes (its only argument) to standard output in one
// call and exits. bench/startup compares every command against it, sized to
// the same number of bytes.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
  size_t size = argc > 1 ? strtoul(argv[1], NULL, 10) : 0;
  if (size > sizeof buffer) size = sizeof buffer;
  memset(buffer, '.', size);
  const char* data = buffer;
  while (size > 0) {
    ssize_t written = write(STDOUT_FILENO, data, size);
    if (written <= 0) return 1;
    data += written;
    size -= (size_t)written;
  }
  return 0;
}
