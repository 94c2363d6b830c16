// The module's entry: the one symbol the module exports (the rest is hidden),
// which the program finds with dlsym.

#include <memory>
#include <string>

#include "tax_invoice/font_sources.h"
#include "tax_invoice/fonts.h"
#include "tax_invoice/renderer.h"
#include "tax_invoice/tax_invoice_pdf.h"

namespace tax_invoice {

namespace {

// Read once, when the first invoice is rendered: a tool server renders every
// call's invoice with them, and a batch every document's.
const Fonts* process_fonts(std::string& error) {
  static std::string load_error;
  static const std::unique_ptr<Fonts> fonts = load_fonts(invoice_faces(), load_error);
  if (fonts == nullptr) error = load_error;
  return fonts.get();
}

constexpr Renderer kRenderer = {.process_fonts = process_fonts, .render = render_tax_invoice};

}  // namespace

}  // namespace tax_invoice

extern "C" __attribute__((visibility("default")))
const tax_invoice::RendererModule kestrelle_tax_invoice_renderer =
    tax_invoice::this_build(&tax_invoice::kRenderer);
