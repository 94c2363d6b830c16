#pragma once

#include <string>

#include "frontend/operation.h"

// The run of each of kestrelle-invoice's rows, each in its
// <name>_operation.cc, and the schema of the record it returns to a tool.

OpResult run_status(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_compile(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_einvoice(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_hsn(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_pos_route(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_aging(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_demo(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_mcp(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_tds(OpContext& context, const OpValues& values, base::TextOut& report);

std::string status_schema();
std::string compile_schema();
std::string einvoice_schema();
std::string hsn_schema();
std::string pos_route_schema();
std::string tds_schema();
