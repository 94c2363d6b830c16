/*
 * Encodes bytes as padded base64, sizing the output with nettle's raw-length macro before filling
 * it.
 */
#include "mcp/base64.h"

#include <nettle/base64.h>

namespace mcp {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), bytes.data());
  return text;
}

}  // namespace mcp
