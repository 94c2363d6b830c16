#pragma once

#include <cstdint>
#include <vector>

#include "invoice/invoice.h"

// Renders `invoice` as a one-page A4 PDF 1.4 document in Helvetica.
std::vector<std::uint8_t> render_pdf(const Invoice& invoice);
