#include "lib/hsn_directory.h"

std::vector<HsnEntry> builtin_hsn_directory() { return {}; }

std::vector<HsnEntry> hsn_lookup(std::span<const HsnEntry>, std::string_view) { return {}; }
