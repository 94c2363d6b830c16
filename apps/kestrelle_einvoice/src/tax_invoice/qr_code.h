#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tax_invoice {

// The modules of a QR code, row by row from the top, without the quiet zone.
struct QrMatrix {
  int size = 0;  // modules per side
  std::vector<bool> dark;
};

// The QR code of `text` (as bytes, error correction level M), or nothing
// when the text is longer than the largest code holds.
std::optional<QrMatrix> encode_qr(std::string_view text);

// The light margin a reader needs around the code, in modules.
inline constexpr int kQrQuietZone = 4;

}  // namespace tax_invoice
