#include "tax_invoice/qr_code.h"

#include <gtest/gtest.h>
#include <qrcodegen.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tax_invoice {

namespace {

// The code libqrcodegen draws for `text` with the same level, mode and mask,
// module by module: the reference the encoder is held to.
std::optional<QrMatrix> reference(const std::string& text) {
  std::vector<std::uint8_t> data(qrcodegen_BUFFER_LEN_MAX), code(qrcodegen_BUFFER_LEN_MAX);
  std::memcpy(data.data(), text.data(), text.size());
  if (!qrcodegen_encodeBinary(data.data(), text.size(), code.data(), qrcodegen_Ecc_MEDIUM,
                              qrcodegen_VERSION_MIN, qrcodegen_VERSION_MAX, qrcodegen_Mask_0,
                              false)) {
    return std::nullopt;
  }
  QrMatrix matrix;
  matrix.size = qrcodegen_getSize(code.data());
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x)
      matrix.dark.push_back(qrcodegen_getModule(code.data(), x, y));
  }
  return matrix;
}

// Every version from 1 to 40 (each length of one to 300 bytes, then every
// seventh to the most a code holds), each with bytes of every value: the
// versions' block structures, their alignment patterns and version
// information, and the character count's two widths.
TEST(QrCode, EveryVersionIsTheReferenceCodeModuleForModule) {
  std::mt19937 random(26);
  int versions_seen = 0, last_size = 0;
  for (std::size_t length = 1; length <= 2331; length += length < 300 ? 1 : 7) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    SCOPED_TRACE(length);
    const std::optional<QrMatrix> expected = reference(text);
    const std::optional<QrMatrix> found = encode_qr(text);
    ASSERT_TRUE(expected.has_value());
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(expected->size, found->size);
    ASSERT_EQ(expected->dark, found->dark);
    if (found->size != last_size) ++versions_seen;
    last_size = found->size;
  }
  EXPECT_EQ(40, versions_seen);
}

TEST(QrCode, TextsNoCodeHolds) {
  struct Case {
    std::size_t length;
    bool encoded;
    int size;
  };
  const Case cases[] = {
      {0, false, 0},    {1, true, 21},     {14, true, 21},  // the most version 1 holds at level M
      {15, true, 25},   {2331, true, 177},                  // the most version 40 holds
      {2332, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::optional<QrMatrix> code = encode_qr(std::string(c.length, 'A'));
    ASSERT_EQ(c.encoded, code.has_value());
    if (code) {
      EXPECT_EQ(c.size, code->size);
    }
  }
}

}  // namespace

}  // namespace tax_invoice
