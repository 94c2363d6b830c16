/*
 * Reads the system clock as UTC time at nanosecond resolution.
 */
#include "base/clock.h"

namespace base {

UtcTime system_utc_now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

}  // namespace base
