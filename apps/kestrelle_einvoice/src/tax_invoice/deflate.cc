#include "tax_invoice/deflate.h"

#include <libdeflate.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tax_invoice {

namespace {

// Page contents are deflated at libdeflate's fastest level. libdeflate
// compresses a whole buffer at once, with no stream state to set up or
// reset: on a page with its QR code it takes a third of the time of zlib's
// fastest level, and its output is smaller.
constexpr int kDeflateLevel = 1;
// Distinct ToUnicode maps kept deflated; a batch in many scripts starts
// again past this many.
constexpr std::size_t kRecurringStreamLimit = 1024;

// One compressor per thread: it holds its tables for the thread's life.
struct Deflater {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  std::vector<char> out;
  Deflater() = default;
  ~Deflater() { libdeflate_free_compressor(compressor); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// `data` in the zlib format (what /FlateDecode reads), in a buffer of the
// thread's that the next stream reuses; empty when deflating failed.
std::string_view deflate_into(std::string_view data) {
  thread_local Deflater deflater;
  if (deflater.compressor == nullptr) return {};
  deflater.out.resize(libdeflate_zlib_compress_bound(deflater.compressor, data.size()));
  const std::size_t size = libdeflate_zlib_compress(deflater.compressor, data.data(), data.size(),
                                                    deflater.out.data(), deflater.out.size());
  return std::string_view(deflater.out.data(), size);
}

}  // namespace

std::string_view deflate_if_smaller(std::string_view data) {
  const std::string_view deflated = deflate_into(data);
  return deflated.size() < data.size() ? deflated : std::string_view();
}

std::string_view deflate_recurring(std::string_view data) {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // The deflated bytes by the stream's own, empty where it is kept as is.
  thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> kept;
  auto found = kept.find(data);
  if (found == kept.end()) {
    const std::string_view deflated = deflate_into(data);
    // A failure is not kept, so that the next document tries again.
    if (deflated.empty()) return {};
    if (kept.size() >= kRecurringStreamLimit) kept.clear();
    found = kept.try_emplace(std::string(data),
                             deflated.size() < data.size() ? std::string(deflated) : std::string())
                .first;
  }
  return found->second;
}

void write_stream(pdf::Writer& pdf, std::string_view data, std::string_view deflated) {
  if (deflated.empty()) {
    pdf.stream(data);
  } else {
    pdf.stream(deflated, "FlateDecode");
  }
}

}  // namespace tax_invoice
