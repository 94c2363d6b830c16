#pragma once

#include <chrono>
#include <functional>

namespace base {

// The time an acknowledgement or a document's day is read from. The system
// clock in production; tests hand in a fixed or scripted clock, so that
// outputs stamped with the time stay repeatable.
using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;
using UtcClock = std::function<UtcTime()>;

UtcTime system_utc_now();

}  // namespace base
