#pragma once

#include <string>

#include "frontend/operation.h"

// The run of each of kestrelle-einvoice's rows and the schema of the record
// it returns to a tool.

OpResult run_check_einvoice(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_prepare_einvoice(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_irn_einvoice(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_check_gstin(OpContext& context, const OpValues& values, base::TextOut& report);
OpResult run_render_tax_invoice(OpContext& context, const OpValues& values, base::TextOut& report);

std::string check_einvoice_schema();
std::string prepare_einvoice_schema();
std::string check_gstin_schema();
std::string render_tax_invoice_schema();
