#include "invoice/pdf_writer.h"

std::vector<std::uint8_t> render_pdf(const Invoice&) { return {}; }
