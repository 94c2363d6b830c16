// Writes the manual pages and the shell completion scripts into a folder, as
// a build step:
//   kestrelle-docgen TEMPLATE_DIR OUTPUT_DIR VERSION SOURCE_DATE_EPOCH_FILE
// The last names a file that holds the time the manual pages are dated with,
// in seconds since 1970. VERSION goes into the footers of the pages of
// kestrelle-einvoice and the tool server; kestrelle-invoice's page keeps the
// version the gateway names itself with.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "docgen/docgen.h"
#include "einvoice_rows/einvoice_program.h"
#include "main/invoice_program.h"
#include "tax_invoice/font_sources.h"
#include "tax_invoice/fonts.h"
#include "tool_server/served_programs.h"

using tool_server::served_programs;
using tool_server::tool_server_exit_statuses;

using gateway_rows::gateway_version;
using gateway_rows::invoice_program;

using einvoice_rows::einvoice_program;

using docgen::bash_completion_blocks;
using docgen::date_of_epoch;
using docgen::DocBlock;
using docgen::file_list_block;
using docgen::FileRow;
using docgen::fill_template;
using docgen::FilledTemplate;
using docgen::fish_completion_blocks;
using docgen::man_page_blocks;
using docgen::tool_server_page_blocks;
using docgen::zsh_completion_blocks;

using tax_invoice::FaceSource;
using tax_invoice::invoice_faces;
using tax_invoice::script_name;

using frontend::manual_gaps;
using frontend::Program;
using frontend::tool_gaps;

namespace {

// Reads the whole file, byte for byte, into `text`. When the stream has failed, `text` is left as
// it was and the errno message is printed.
bool read_file(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file) {
    std::cerr << "kestrelle-docgen: cannot read " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  text = contents.str();
  return true;
}

// Truncates and writes the whole text. Success is judged only after the close, so an error that
// shows up only when the buffer is flushed at close still turns the result false.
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

// Fills one template into one output. Every error fill_template returns is printed before the
// result is decided, and the output is written only when there are none, so a template with an
// unmatched marker or block leaves no file behind.
bool render(const std::string& template_path, const std::string& output_path,
            const std::vector<DocBlock>& blocks) {
  std::string text;
  if (!read_file(template_path, text)) return false;
  const FilledTemplate filled = fill_template(text, blocks);
  for (const std::string& error : filled.errors) {
    std::cerr << "kestrelle-docgen: " << template_path << ": " << error << '\n';
  }
  return filled.errors.empty() && write_file(output_path, filled.text);
}

}  // namespace

namespace {

// The fonts kestrelle-einvoice sets tax invoices in, where Debian installs
// them, for its manual's FILES section.
std::vector<FileRow> font_files() {
  // Describes each face for the FILES list: its family, then its script names joined with ", "
  // without "symbol". For a face with scripts named a and b, the entry reads "Family, for a, b
  // text."
  std::vector<FileRow> files;
  for (const FaceSource& face : invoice_faces()) {
    std::string scripts;
    for (const std::uint32_t script : face.scripts) {
      const std::string name = script_name(script);
      // A face whose only script is the symbol one ends with an empty `scripts` and is described
      // as the font for what no other font has.
      if (name == "symbol") continue;
      scripts += scripts.empty() ? "" : ", ";
      scripts += name;
    }
    std::string about = face.family + (scripts.empty() ? ", for what no other font has"
                                                       : ", for " + scripts + " text");
    // Faces read from their path before fontconfig is asked say so, so a reader knows that this
    // file, where present, wins.
    about += face.path_first ? ", read from this path before fontconfig is asked." : ".";
    files.push_back({face.path, std::move(about)});
  }
  return files;
}

}  // namespace

// Exits 2 on a wrong argument count and 1 on any other failure, so a build system can tell a bad
// call from a failed generation.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kestrelle-docgen TEMPLATE_DIR OUTPUT_DIR VERSION SOURCE_DATE_EPOCH_FILE\n";
    return 2;
  }
  const std::string templates = argv[1];
  const std::string dir = argv[2];
  // A command or option the manual does not explain, or a tool argument a
  // model would get no description of, stops the build.
  const Program& program = invoice_program();
  const Program& einvoice = einvoice_program();
  // The gaps of both programs are all printed before the build stops, so a single run names every
  // missing text rather than only the first.
  bool complete = true;
  for (const Program* rows : {&program, &einvoice}) {
    std::vector<std::string> gaps = manual_gaps(*rows);
    const std::vector<std::string> tool = tool_gaps(*rows);
    gaps.insert(gaps.end(), tool.begin(), tool.end());
    for (const std::string& gap : gaps) {
      std::cerr << "kestrelle-docgen: the rows of " << rows->name << " have " << gap << '\n';
    }
    complete = complete && gaps.empty();
  }
  std::string epoch_text;
  // The epoch file is read only once the rows are complete, so a gap stops the build before any
  // date is needed.
  if (!complete || !read_file(argv[4], epoch_text)) return 1;
  long long epoch = 0;
  // std::stoll skips leading white space and stops at the first character that is not a digit, so
  // a file holding "1700000000\n" is read as that number. It throws when there are no digits or
  // the value overflows.
  try {
    epoch = std::stoll(epoch_text);
  } catch (const std::exception&) {
    std::cerr << "kestrelle-docgen: " << argv[4] << " holds no number of seconds\n";
    return 1;
  }
  const std::string date = date_of_epoch(epoch);
  // Only kestrelle-einvoice's page gets the font-files block, so only its template may hold that
  // marker. Any other template with it would fail in render.
  std::vector<DocBlock> einvoice_page_blocks = man_page_blocks(einvoice, argv[3], date);
  einvoice_page_blocks.push_back(file_list_block("font-files", font_files()));
  // The && chain stops at the first render that fails, so outputs after it are not written.
  // kestrelle-invoice's page gets gateway_version() while the other two pages get argv[3].
  const bool ok =
      render(templates + "/kestrelle-invoice.1.in", dir + "/kestrelle-invoice.1",
             man_page_blocks(program, gateway_version(), date)) &&
      render(
          templates + "/kestrelle-invoice-mcp.1.in", dir + "/kestrelle-invoice-mcp.1",
          tool_server_page_blocks(served_programs(), tool_server_exit_statuses(), argv[3], date)) &&
      render(templates + "/kestrelle-invoice.bash.in", dir + "/kestrelle-invoice.bash",
             bash_completion_blocks(program)) &&
      render(templates + "/kestrelle-invoice.zsh.in", dir + "/_kestrelle-invoice",
             zsh_completion_blocks(program)) &&
      render(templates + "/kestrelle-invoice.fish.in", dir + "/kestrelle-invoice.fish",
             fish_completion_blocks(program)) &&
      render(templates + "/kestrelle-einvoice.1.in", dir + "/kestrelle-einvoice.1",
             einvoice_page_blocks) &&
      render(templates + "/kestrelle-einvoice.bash.in", dir + "/kestrelle-einvoice.bash",
             bash_completion_blocks(einvoice)) &&
      render(templates + "/kestrelle-einvoice.zsh.in", dir + "/_kestrelle-einvoice",
             zsh_completion_blocks(einvoice)) &&
      render(templates + "/kestrelle-einvoice.fish.in", dir + "/kestrelle-einvoice.fish",
             fish_completion_blocks(einvoice));
  return ok ? 0 : 1;
}
