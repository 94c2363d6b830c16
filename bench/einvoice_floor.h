#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// The floor of bench/einvoice: JSON Lines walked with simdjson On-Demand,
// each value touched once and nothing checked. The walks are compiled twice,
// once for the baseline x86-64 (where the On-Demand code inlined into the
// program is simdjson's fallback kernel, as in the engine's reader) and once
// for x86-64-v3 (its AVX2 kernel), to measure what building the reader for
// the newer processors would gain.

namespace einvoice_floor {

struct Lines {
  const char* data;      // the whole input, padded for simdjson
  std::size_t capacity;  // bytes readable from data, padding included
  std::vector<std::string_view> lines;
};

// A walk returns a sum of what it touched (so no part of it is optimised
// away), or -1 when a line is not JSON.
using Walk = long (*)(const Lines& input);

// Keys unescaped, strings unescaped, numbers parsed to double: the walk any
// JSON consumer makes.
long floor_baseline(const Lines& input);
long floor_v3(const Lines& input);

// As a checker reads: keys compared in their escaped form, strings
// unescaped, numbers taken as their text.
long lean_baseline(const Lines& input);
long lean_v3(const Lines& input);

}  // namespace einvoice_floor
