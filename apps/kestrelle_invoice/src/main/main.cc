#include "base/console.h"
#include "base/run_main.h"
#include "frontend/app.h"
#include "main/invoice_program.h"

using base::run_main;
using base::TextOut;
using frontend::run_command_line;
using gateway_rows::invoice_program;

namespace {

// The reports are collected whole and written once the run is over, standard
// output first.
int run(int argc, char** argv, TextOut& out, TextOut& err) {
  // The longest report (the demonstration) fits without regrowing.
  out.reserve(2048);
  return run_command_line(invoice_program(), argc, argv, out, err);
}

}  // namespace

int main(int argc, char** argv) { return run_main(argc, argv, {}, run); }
