#pragma once

#include <cstdint>
#include <vector>

#include "invoice/invoice.h"

namespace invoice {

// Renders `invoice` as a one-page A4 PDF 1.4 document in Helvetica. The bytes
// depend on nothing but the invoice, so the same invoice always gives the
// same file; lines beyond what fits on the page run off its bottom edge.
std::vector<std::uint8_t> render_pdf(const Invoice& invoice);

}  // namespace invoice
