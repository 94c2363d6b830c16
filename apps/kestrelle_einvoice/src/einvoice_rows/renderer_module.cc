#include "einvoice_rows/renderer_module.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

namespace einvoice_rows {

using tax_invoice::kRendererModuleFile;
using tax_invoice::kRendererModuleSymbol;
using tax_invoice::Renderer;
using tax_invoice::RendererModule;

namespace {

struct Opened {
  const Renderer* renderer = nullptr;
  std::string error;
};

Opened open_module() {
  // By its name alone, so that the dynamic loader finds it where the
  // program's run path says: beside the program in the build tree, in the
  // package's own library folder once installed.
  void* module = dlopen(kRendererModuleFile, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    return {nullptr, std::string("cannot open the tax invoice renderer: ") + dlerror()};
  }
  const auto* exported = static_cast<const RendererModule*>(dlsym(module, kRendererModuleSymbol));
  const RendererModule expected = tax_invoice::this_build(nullptr);
  if (exported == nullptr || exported->version != expected.version ||
      exported->invoice_size != expected.invoice_size ||
      exported->rendered_size != expected.rendered_size || exported->renderer == nullptr) {
    // A module of another build would read the records it is handed with
    // another layout; it is never called.
    dlclose(module);
    return {nullptr, std::string("the tax invoice renderer ") + kRendererModuleFile +
                         " is not of this build of the program"};
  }
  return {exported->renderer, {}};
}

}  // namespace

const Renderer* open_renderer(std::string& error) {
  // Only a module opened is kept: one that could not be opened (memory ran
  // out, say) is tried again the next time.
  static std::atomic<const Renderer*> renderer = nullptr;
  if (const Renderer* opened = renderer.load(std::memory_order_acquire)) return opened;
  const Opened opened = open_module();
  if (opened.renderer == nullptr) {
    error = opened.error;
    return nullptr;
  }
  renderer.store(opened.renderer, std::memory_order_release);
  return opened.renderer;
}

}  // namespace einvoice_rows
