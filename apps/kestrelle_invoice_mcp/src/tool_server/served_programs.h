#pragma once

#include <span>

#include "frontend/operation.h"

// The programs whose tools kestrelle-invoice-mcp offers, in the order it
// lists them: kestrelle-invoice's, then kestrelle-einvoice's.
std::span<const Program* const> served_programs();
