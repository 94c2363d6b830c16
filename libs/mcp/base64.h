#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mcp {

// Standard base64 (RFC 4648, with padding) of `bytes`.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace mcp
