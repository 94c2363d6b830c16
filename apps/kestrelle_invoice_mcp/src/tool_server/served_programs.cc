#include "tool_server/served_programs.h"

#include "einvoice_rows/einvoice_program.h"
#include "main/invoice_program.h"

std::span<const Program* const> served_programs() {
  static const Program* const programs[] = {&invoice_program(), &einvoice_program()};
  return programs;
}
