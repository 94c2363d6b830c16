#pragma once

#include <string>
#include <string_view>

#include "base/console.h"

namespace gateway_rows {

// The section rule of every framed report.
inline constexpr std::string_view kRule =
    "================================================================================";

// Money as the reports print it: "INR " and the amount with two decimals.
std::string format_inr(double amount);

}  // namespace gateway_rows
