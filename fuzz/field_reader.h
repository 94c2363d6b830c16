#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace fuzz_checks {

// Takes a record's fields from the front of a fuzz input: a text is a
// two-byte little-endian length and that many bytes, a number or an amount
// eight raw bytes (any bit pattern: NaNs, infinities, subnormals, the most
// negative amount). Whatever the input runs short of reads as empty text or
// zero.
class FieldReader {
 public:
  explicit FieldReader(std::string_view input) : rest_(input) {}

  std::string text() {
    std::size_t length = byte();
    length |= byte() << 8;
    const std::string_view taken = rest_.substr(0, length);
    rest_.remove_prefix(taken.size());
    return std::string(taken);
  }

  double number() {
    const std::uint64_t bits = eight_bytes();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::int64_t amount() {
    const std::uint64_t bits = eight_bytes();
    std::int64_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::size_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<unsigned char>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }

 private:
  std::uint64_t eight_bytes() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return value;
  }

  std::string_view rest_;
};

}  // namespace fuzz_checks
