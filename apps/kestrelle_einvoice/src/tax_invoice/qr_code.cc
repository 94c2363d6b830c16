#include "tax_invoice/qr_code.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tax_invoice {

// A QR code (ISO/IEC 18004) of error correction level M in byte mode, drawn
// with one fixed mask. Encoding is a few table lookups a codeword: the
// Reed-Solomon division runs on logarithm tables, and the modules are
// placed straight into the matrix.

namespace {

// Per version, level M: the error correction codewords of each block and the
// number of blocks (ISO/IEC 18004, table 9).
constexpr std::array<std::uint8_t, 41> kEccPerBlock = {
    0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
    26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28};
constexpr std::array<std::uint8_t, 41> kBlocks = {
    0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
    17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49};

// Mask 0, (row + column) mod 2 == 0: see qr_code.h.
constexpr int kMask = 0;
constexpr int kLevelBitsM = 0;  // the two bits of level M in the format information

// The modules of a version not used by function patterns: the codewords
// times eight plus the remainder bits.
int data_modules(int version) {
  int modules = (16 * version + 128) * version + 64;
  if (version >= 2) {
    const int alignments = version / 7 + 2;
    modules -= (25 * alignments - 10) * alignments - 55;
    if (version >= 7) modules -= 36;
  }
  return modules;
}

int data_codewords(int version) {
  return data_modules(version) / 8 - kEccPerBlock[version] * kBlocks[version];
}

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1, as logarithm and exponent tables.
struct Field {
  std::array<std::uint8_t, 512> exp{};
  std::array<int, 256> log{};
  constexpr Field() {
    int value = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(value);
      log[value] = i;
      value <<= 1;
      if (value & 0x100) value ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
  }
};
constexpr Field kField;

// The generator polynomial of `degree` error codewords, highest term first
// and left out (it is 1), as logarithms of its coefficients.
std::array<int, 30> generator_logs(int degree) {
  std::array<int, 31> coefficients{};
  coefficients[0] = 1;
  for (int i = 0; i < degree; ++i) {
    // Multiplies by (x - a^i).
    for (int j = i + 1; j >= 1; --j) {
      const int product = coefficients[j] == 0 ? 0 : kField.exp[kField.log[coefficients[j]] + i];
      coefficients[j] = coefficients[j - 1] ^ product;
    }
    coefficients[0] = coefficients[0] == 0 ? 0 : kField.exp[kField.log[coefficients[0]] + i];
  }
  // coefficients[k] is the term x^k; the highest, x^degree, is 1.
  // A zero coefficient, which has no logarithm, is -1.
  std::array<int, 30> logs{};
  for (int k = 0; k < degree; ++k) {
    const int c = coefficients[degree - 1 - k];
    logs[k] = c == 0 ? -1 : kField.log[c];
  }
  return logs;
}

// The error codewords of `data`, written to `ecc`.
void reed_solomon(const std::uint8_t* data, int length, int degree, const std::array<int, 30>& g,
                  std::uint8_t* ecc) {
  std::array<std::uint8_t, 30> remainder{};
  for (int i = 0; i < length; ++i) {
    const int factor = data[i] ^ remainder[0];
    for (int k = 0; k + 1 < degree; ++k) remainder[k] = remainder[k + 1];
    remainder[degree - 1] = 0;
    if (factor == 0) continue;
    const int log_factor = kField.log[factor];
    for (int k = 0; k < degree; ++k) {
      if (g[k] >= 0) remainder[k] ^= kField.exp[g[k] + log_factor];
    }
  }
  for (int k = 0; k < degree; ++k) ecc[k] = remainder[k];
}

// The bits of `value` past the BCH division of its `data_bits` by `poly`.
int bch_remainder(int value, int poly, int poly_degree) {
  int remainder = value << poly_degree;
  for (int bit = 31; bit >= poly_degree; --bit) {
    if ((remainder >> bit) & 1) remainder ^= poly << (bit - poly_degree);
  }
  return remainder;
}

class Matrix {
 public:
  explicit Matrix(int size)
      : size_(size),
        dark_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)),
        function_(dark_.size()) {}
  void set_function(int x, int y, bool dark) {
    const std::size_t at = index(x, y);
    dark_[at] = dark;
    function_[at] = true;
  }
  bool is_function(int x, int y) const { return function_[index(x, y)]; }
  void set(int x, int y, bool dark) { dark_[index(x, y)] = dark; }
  int size() const { return size_; }
  std::vector<bool> take() { return std::move(dark_); }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) +
           static_cast<std::size_t>(x);
  }
  int size_;
  std::vector<bool> dark_, function_;
};

void finder(Matrix& m, int cx, int cy) {
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= m.size() || y >= m.size()) continue;
      const int ring = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
      m.set_function(x, y, ring != 2 && ring != 4);
    }
  }
}

void alignment(Matrix& m, int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int ring = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
      m.set_function(cx + dx, cy + dy, ring != 1);
    }
  }
}

void format_bits(Matrix& m) {
  const int data = kLevelBitsM << 3 | kMask;
  const int bits = (data << 10 | bch_remainder(data, 0x537, 10)) ^ 0x5412;
  const auto bit = [&](int i) { return ((bits >> i) & 1) != 0; };
  const int size = m.size();
  for (int i = 0; i <= 5; ++i) m.set_function(8, i, bit(i));
  m.set_function(8, 7, bit(6));
  m.set_function(8, 8, bit(7));
  m.set_function(7, 8, bit(8));
  for (int i = 9; i < 15; ++i) m.set_function(14 - i, 8, bit(i));
  for (int i = 0; i < 8; ++i) m.set_function(size - 1 - i, 8, bit(i));
  for (int i = 8; i < 15; ++i) m.set_function(8, size - 15 + i, bit(i));
  m.set_function(8, size - 8, true);  // the dark module
}

void version_bits(Matrix& m, int version) {
  if (version < 7) return;
  const int bits = version << 12 | bch_remainder(version, 0x1F25, 12);
  for (int i = 0; i < 18; ++i) {
    const bool dark = ((bits >> i) & 1) != 0;
    const int a = m.size() - 11 + i % 3, b = i / 3;
    m.set_function(a, b, dark);
    m.set_function(b, a, dark);
  }
}

void function_patterns(Matrix& m, int version) {
  const int size = m.size();
  for (int i = 0; i < size; ++i) {
    m.set_function(6, i, i % 2 == 0);
    m.set_function(i, 6, i % 2 == 0);
  }
  finder(m, 3, 3);
  finder(m, size - 4, 3);
  finder(m, 3, size - 4);
  if (version >= 2) {
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::array<int, 7> at{};
    at[0] = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step) at[i] = position;
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < count; ++j) {
        const bool on_finder =
            (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
        if (!on_finder) alignment(m, at[i], at[j]);
      }
    }
  }
  // Reserved now, written once the mask is known (it is fixed).
  format_bits(m);
  version_bits(m, version);
}

}  // namespace

std::optional<QrMatrix> encode_qr(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int version = 1;
  const auto fits = [&](int v) {
    const std::size_t count_bits = v <= 9 ? 8 : 16;
    return text.size() < (std::size_t{1} << count_bits) &&
           4 + count_bits + 8 * text.size() <= static_cast<std::size_t>(data_codewords(v)) * 8;
  };
  while (version <= 40 && !fits(version)) ++version;
  if (version > 40) return std::nullopt;

  // The data codewords: mode 0100 (bytes), the count, the bytes, the
  // terminator, and the pad codewords 0xEC 0x11 in turn.
  const int capacity = data_codewords(version);
  std::vector<std::uint8_t> data(static_cast<std::size_t>(capacity), 0);
  std::size_t bit = 0;
  const auto put = [&](unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++bit) {
      if ((value >> i) & 1) data[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    }
  };
  put(0b0100, 4);
  put(static_cast<unsigned>(text.size()), version <= 9 ? 8 : 16);
  for (const char c : text) put(static_cast<unsigned char>(c), 8);
  const std::size_t total_bits = static_cast<std::size_t>(capacity) * 8;
  bit = std::min(bit + 4, total_bits);  // the terminator, as far as there is room
  std::size_t at = (bit + 7) / 8;
  for (std::uint8_t pad = 0xEC; at < data.size(); ++at, pad ^= 0xEC ^ 0x11) data[at] = pad;

  // The blocks, the short ones first, each with its error codewords; then
  // the codewords interleaved, data before error correction.
  const int blocks = kBlocks[version];
  const int degree = kEccPerBlock[version];
  const int short_length = capacity / blocks;
  const int long_blocks = capacity % blocks;
  const std::array<int, 30> g = generator_logs(degree);
  std::vector<std::uint8_t> ecc(static_cast<std::size_t>(blocks * degree));
  std::vector<int> start(static_cast<std::size_t>(blocks) + 1);
  for (int b = 0; b < blocks; ++b) {
    const int length = short_length + (b >= blocks - long_blocks ? 1 : 0);
    start[b + 1] = start[b] + length;
    reed_solomon(data.data() + start[b], length, degree, g, ecc.data() + b * degree);
  }
  std::vector<std::uint8_t> codewords;
  codewords.reserve(data.size() + ecc.size());
  for (int i = 0; i <= short_length; ++i) {
    for (int b = 0; b < blocks; ++b) {
      if (start[b] + i < start[b + 1]) codewords.push_back(data[start[b] + i]);
    }
  }
  for (int i = 0; i < degree; ++i) {
    for (int b = 0; b < blocks; ++b) codewords.push_back(ecc[b * degree + i]);
  }

  // Placed two columns at a time from the right, up then down, skipping
  // the vertical timing pattern; the mask inverts every module it selects.
  Matrix m(version * 4 + 17);
  function_patterns(m, version);
  const int size = m.size();
  const std::size_t bits = codewords.size() * 8;
  std::size_t i = 0;
  for (int right = size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const bool upward = ((right + 1) & 2) == 0;
    for (int vertical = 0; vertical < size; ++vertical) {
      const int y = upward ? size - 1 - vertical : vertical;
      for (int j = 0; j < 2; ++j) {
        const int x = right - j;
        if (m.is_function(x, y)) continue;
        bool dark = false;
        if (i < bits) dark = ((codewords[i / 8] >> (7 - i % 8)) & 1) != 0;
        ++i;
        if ((x + y) % 2 == 0) dark = !dark;  // mask 0
        m.set(x, y, dark);
      }
    }
  }
  return QrMatrix{size, m.take()};
}

}  // namespace tax_invoice
