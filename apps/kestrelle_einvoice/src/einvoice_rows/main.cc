#include "base/console.h"
#include "base/run_main.h"
#include "einvoice/temporary_file.h"
#include "einvoice_rows/einvoice_program.h"
#include "frontend/app.h"

using base::run_main;
using base::TextOut;
using einvoice_rows::einvoice_program;
using frontend::run_command_line;

// kestrelle-einvoice: the same front end as kestrelle-invoice over the rows
// of real documents. Its reports stream: a batch of a million documents
// hands its lines to standard output as it goes, never holding them all.

namespace {

int run(int argc, char** argv, TextOut& out, TextOut& err) {
  return run_command_line(einvoice_program(), argc, argv, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  // The temporary files prepare and pdf were writing go with the run.
  return run_main(
      argc, argv,
      {.stream_threshold = 64 * 1024, .out_of_memory = einvoice::remove_temporary_files}, run);
}
