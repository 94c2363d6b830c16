// Writes the manual page and the shell completion scripts into a folder, as
// a build step: kestrelle-docgen OUTPUT_DIR VERSION

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "main/docgen.h"

namespace {

// The file is opened in binary mode, so newlines are written unchanged. It is checked after close,
// so failures in opening, writing or the final flush all return false with a message.
bool write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::cerr << "kestrelle-docgen: cannot write " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kestrelle-docgen OUTPUT_DIR VERSION\n";
    return 2;
  }
  const std::string dir = argv[1];
  // The && chain stops at the first failed write, so later files are not written and the program
  // exits with 1. Only the manual page receives the version.
  const bool ok = write_file(dir + "/kestrelle-invoice.1", render_man_page(argv[2])) &&
                  write_file(dir + "/kestrelle-invoice.bash", render_bash_completion()) &&
                  write_file(dir + "/_kestrelle-invoice", render_zsh_completion()) &&
                  write_file(dir + "/kestrelle-invoice.fish", render_fish_completion());
  return ok ? 0 : 1;
}
