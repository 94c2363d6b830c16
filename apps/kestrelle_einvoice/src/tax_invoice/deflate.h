#pragma once

#include <string_view>

#include "pdf/writer.h"

namespace tax_invoice {

// `data` deflated, in a buffer of the thread's that the next call reuses;
// empty where deflating failed or did not make it smaller.
std::string_view deflate_if_smaller(std::string_view data);

// The same for a stream that recurs from document to document, deflated
// once per thread: a font's ToUnicode map depends only on the glyphs a
// document draws, and a batch draws few distinct sets of them.
std::string_view deflate_recurring(std::string_view data);

// Ends the stream dictionary `pdf` has open with `data`, in its deflated
// form `deflated` unless that is empty.
void write_stream(pdf::Writer& pdf, std::string_view data, std::string_view deflated);

}  // namespace tax_invoice
