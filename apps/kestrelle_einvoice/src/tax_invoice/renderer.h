#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "project_version.h"
#include "tax_invoice/tax_invoice.h"
#include "tax_invoice/tax_invoice_pdf.h"

namespace tax_invoice {

// The renderer as a module of its own (tax-invoice-renderer.so), which a
// program opens when it first renders an invoice: HarfBuzz, libdeflate and
// zlib, and the libraries they bring (FreeType, GLib, libpng, Brotli,
// PCRE2, ...), are then mapped and relocated only by a run that renders,
// while every other run starts without them. The module and the program are
// built together from the same records; the module's one exported symbol
// says which build it is of, and a program opens only its own.

// What the module gives the program.
struct Renderer {
  // The fonts of the process (invoice_faces()), read the first time
  // they are asked for and kept for the life of the process; null, with
  // `error` set, when one cannot be read.
  const Fonts* (*process_fonts)(std::string& error) = nullptr;
  RenderedTaxInvoice (*render)(const TaxInvoice& invoice, const Fonts& fonts) = nullptr;
};

// The module's exported record: the build it is of and its entry points.
struct RendererModule {
  std::string_view version;  // the project's version
  // The sizes of the records the two sides hand each other, which change
  // with any member added or taken away.
  std::size_t invoice_size = 0;
  std::size_t rendered_size = 0;
  const Renderer* renderer = nullptr;
};

inline constexpr char kRendererModuleFile[] = "tax-invoice-renderer.so";
inline constexpr char kRendererModuleSymbol[] = "kestrelle_tax_invoice_renderer";

// The record a module of this build exports, and the one a program expects.
constexpr RendererModule this_build(const Renderer* renderer) {
  return {KESTRELLE_VERSION, sizeof(TaxInvoice), sizeof(RenderedTaxInvoice), renderer};
}

}  // namespace tax_invoice
