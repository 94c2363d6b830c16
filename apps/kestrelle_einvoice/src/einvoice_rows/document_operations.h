#pragma once

#include <string>

#include "frontend/operation.h"

namespace einvoice_rows {

// The run of each of kestrelle-einvoice's rows and the schema of the record
// it returns to a tool.

frontend::OpResult run_check_einvoice(frontend::OpContext& context,
                                      const frontend::OpValues& values, base::TextOut& report);
frontend::OpResult run_prepare_einvoice(frontend::OpContext& context,
                                        const frontend::OpValues& values, base::TextOut& report);
frontend::OpResult run_draft_einvoice(frontend::OpContext& context,
                                      const frontend::OpValues& values, base::TextOut& report);
frontend::OpResult run_irn_einvoice(frontend::OpContext& context, const frontend::OpValues& values,
                                    base::TextOut& report);
frontend::OpResult run_check_gstin(frontend::OpContext& context, const frontend::OpValues& values,
                                   base::TextOut& report);
frontend::OpResult run_render_tax_invoice(frontend::OpContext& context,
                                          const frontend::OpValues& values, base::TextOut& report);

std::string check_einvoice_schema();
std::string prepare_einvoice_schema();
std::string draft_einvoice_schema();
std::string facts_schema();
std::string check_gstin_schema();
std::string render_tax_invoice_schema();
// The schema of one document as a tool takes it.
std::string document_argument_schema();

}  // namespace einvoice_rows
