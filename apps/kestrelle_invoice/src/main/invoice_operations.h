/*
 * Declares the run function behind each row of kestrelle-invoice, and the schema functions for the
 * rows that return a record to a tool.
 */
#pragma once

#include <string>

#include "frontend/operation.h"

namespace gateway_rows {

// The run of each of kestrelle-invoice's rows, each in its
// <name>_operation.cc, and the schema of the record it returns to a tool.

frontend::OpResult run_status(frontend::OpContext& context, const frontend::OpValues& values,
                              base::TextOut& report);
frontend::OpResult run_compile(frontend::OpContext& context, const frontend::OpValues& values,
                               base::TextOut& report);
frontend::OpResult run_einvoice(frontend::OpContext& context, const frontend::OpValues& values,
                                base::TextOut& report);
frontend::OpResult run_hsn(frontend::OpContext& context, const frontend::OpValues& values,
                           base::TextOut& report);
frontend::OpResult run_pos_route(frontend::OpContext& context, const frontend::OpValues& values,
                                 base::TextOut& report);
// run_aging, run_demo and run_mcp serve commands that have no tool.
frontend::OpResult run_aging(frontend::OpContext& context, const frontend::OpValues& values,
                             base::TextOut& report);
frontend::OpResult run_demo(frontend::OpContext& context, const frontend::OpValues& values,
                            base::TextOut& report);
frontend::OpResult run_mcp(frontend::OpContext& context, const frontend::OpValues& values,
                           base::TextOut& report);
// run_tds backs only the calculate_tds tool, which has no command.
frontend::OpResult run_tds(frontend::OpContext& context, const frontend::OpValues& values,
                           base::TextOut& report);

// Each schema function is set as its row's output_schema in invoice_rows.cc. The aging, demo and
// mcp rows set none, so they have no schema function here.
std::string status_schema();
std::string compile_schema();
std::string einvoice_schema();
std::string hsn_schema();
std::string pos_route_schema();
std::string tds_schema();

}  // namespace gateway_rows
