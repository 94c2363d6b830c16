#pragma once

#include <string>

#include "tax_invoice/renderer.h"

namespace einvoice_rows {

// The tax invoice renderer, from its module (tax_invoice/renderer.h): opened
// the first time it is asked for, and kept open for the life of the process.
// Null, with `error` set to say why, when the module cannot be opened or is
// of another build.
const tax_invoice::Renderer* open_renderer(std::string& error);

}  // namespace einvoice_rows
