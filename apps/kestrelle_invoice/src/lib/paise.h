#pragma once

#include <cmath>

namespace gateway {

// Rounds rupees to whole paise. Halves of a paisa round away from zero here,
// unlike the ties-to-even of display formatting. The caller's order of
// operations is part of the result: reordering the products changes the last
// bit and so amounts on a boundary.
inline double round_to_paise(double rupees) { return std::round(rupees * 100.0) / 100.0; }

}  // namespace gateway
