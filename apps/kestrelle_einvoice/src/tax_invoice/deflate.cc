#include "tax_invoice/deflate.h"

#include <zlib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tax_invoice {

namespace {

// Page contents are deflated at zlib's fastest level: the default level
// makes a page with a QR code a tenth smaller and takes twice as long.
constexpr int kDeflateLevel = Z_BEST_SPEED;
// A page's content is a few kilobytes and repeats itself from row to row,
// so a short window and a small match table lose almost nothing, while
// every stream starts by clearing the table: the full-size one costs more
// to clear than a page to deflate.
constexpr int kDeflateWindowBits = 13;
constexpr int kDeflateMemoryLevel = 6;
// Distinct ToUnicode maps kept deflated; a batch in many scripts starts
// again past this many.
constexpr std::size_t kRecurringStreamLimit = 1024;

// One deflater per thread, reset between streams: setting one up takes a
// quarter of a megabyte of tables, more than a page costs to deflate.
struct Deflater {
  z_stream stream{};
  bool ready = false;
  std::vector<Bytef> out;
  Deflater() {
    ready = deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kDeflateWindowBits,
                         kDeflateMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};

// `data` deflated, in a buffer of the thread's that the next stream
// reuses; empty when deflating failed.
std::string_view deflate_into(std::string_view data) {
  thread_local Deflater deflater;
  if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK) return {};
  z_stream& z = deflater.stream;
  deflater.out.resize(deflateBound(&z, data.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = deflater.out.data();
  z.avail_out = static_cast<uInt>(deflater.out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return {};
  return std::string_view(reinterpret_cast<const char*>(deflater.out.data()),
                          deflater.out.size() - z.avail_out);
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
