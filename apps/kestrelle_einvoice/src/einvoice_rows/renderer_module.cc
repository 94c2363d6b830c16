#include "einvoice_rows/renderer_module.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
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

// The folder the running program is in.
std::string program_folder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

// What dlopen is handed and gives back, across the thread it runs on; the
// error is copied into the record, as the thread must not allocate (under a
// tool server's call, memory running out would throw where nothing catches).
struct Loading {
  const char* path = nullptr;
  void* module = nullptr;
  char error[512] = {};
};

void* load(void* argument) {
  Loading& loading = *static_cast<Loading*>(argument);
  loading.module = dlopen(loading.path, RTLD_NOW | RTLD_LOCAL);
  // dlerror is the calling thread's own.
  if (loading.module == nullptr) snprintf(loading.error, sizeof loading.error, "%s", dlerror());
  return nullptr;
}

// dlopen maps and relocates the module and the libraries it brings on its
// caller's stack, a few tens of KiB more than rendering needs, so it runs on
// a thread with a stack of its own: a program run under a small stack limit
// renders within it.
void* open_on_own_stack(const std::string& path, std::string& error) {
  Loading loading{.path = path.c_str()};
  pthread_attr_t attributes;
  pthread_t thread;
  const bool started = pthread_attr_init(&attributes) == 0 &&
                       pthread_attr_setstacksize(&attributes, std::size_t{1} << 20) == 0 &&
                       pthread_create(&thread, &attributes, load, &loading) == 0;
  pthread_attr_destroy(&attributes);
  if (started) {
    pthread_join(thread, nullptr);
  } else {
    load(&loading);
  }
  if (loading.module == nullptr) {
    error = std::string("cannot open the tax invoice renderer: ") + loading.error;
  }
  return loading.module;
}

// Opens the module from the package's own library folder, found from the
// program's folder as the two are installed (under any prefix), or else
// from beside the program, where the build tree keeps it. Never by its name
// alone: the loader would then look where the library path says, and a
// sanitizer's dlopen looks from its own library rather than the program.
void* open_module_file(std::string& error) {
  const std::string folder = program_folder();
  if (folder.empty()) {
    error = "cannot find the tax invoice renderer: the program's own folder is unknown";
    return nullptr;
  }
  const std::string places[] = {
      folder + "/" KESTRELLE_RENDERER_FROM_BINDIR "/" + kRendererModuleFile,
      folder + "/" + kRendererModuleFile,
  };
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) == 0) return open_on_own_stack(place, error);
  }
  error = "cannot find the tax invoice renderer: no " + places[0] + " nor " + places[1];
  return nullptr;
}

Opened open_module() {
  std::string error;
  void* module = open_module_file(error);
  if (module == nullptr) return {nullptr, error};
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
