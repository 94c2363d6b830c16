#pragma once

#include "frontend/operation.h"

namespace einvoice_rows {

// kestrelle-einvoice: the commands over real e-invoice documents (check,
// prepare, irn, gstin) and the tools that share their rows (check_einvoice,
// prepare_einvoice, check_gstin).
const frontend::Program& einvoice_program();

}  // namespace einvoice_rows
