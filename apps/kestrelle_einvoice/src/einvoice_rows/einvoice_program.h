#pragma once

#include "frontend/operation.h"

namespace einvoice_rows {

// kestrelle-einvoice: the commands over real e-invoice documents (check,
// prepare, draft, pdf, irn, gstin) and the tools that share their rows
// (check_einvoice, prepare_einvoice, draft_einvoice, render_tax_invoice,
// check_gstin).
const frontend::Program& einvoice_program();

}  // namespace einvoice_rows
