#pragma once

#include <cstdint>
#include <vector>

#include "tax_invoice/fonts.h"
#include "tax_invoice/page_canvas.h"

namespace tax_invoice {

// The PDF file of the pages `canvas` holds, complete: the catalog, the page
// tree, the objects of each font the pages use, and each page with its
// content, deflated where that makes it smaller.
std::vector<std::uint8_t> write_tax_invoice_file(const PageCanvas& canvas, const Fonts& fonts);

}  // namespace tax_invoice
