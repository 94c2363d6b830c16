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

// The QR code of `text` (as bytes, error correction level M, in the
// smallest version that holds it), or nothing when the text is empty or
// longer than the largest code holds (2331 bytes). Every code is drawn with
// mask 0: each of the eight masks makes a valid code, and choosing the one of
// least penalty means drawing and scoring all eight, which costs a
// portal-size signed text (a version 25 symbol) more than the rest of its
// page. The signed text is base64url, close to random, so no mask makes its
// data look like a finder pattern more than another; tools/qr-readback reads
// back thousands of codes drawn this way.
std::optional<QrMatrix> encode_qr(std::string_view text);

// The light margin a reader needs around the code, in modules.
inline constexpr int kQrQuietZone = 4;

}  // namespace tax_invoice
