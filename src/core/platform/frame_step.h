// frame_step.h: the fixed step of a virtual frame clock, as both sides of the
// performance counter read it from the environment (PerformanceCounter.h).
#pragma once

#include <cstdint>

namespace platform {

// The step named by environment variable `variable` (seconds, e.g. "0.02"),
// in ticks of `ticksPerSecond`; 0 (the real clock) when it is unset or empty.
// A value that is not a number of seconds in (0, 3600] is reported on
// standard error and also gives 0.
std::int64_t FrameStepTicks(const char* variable, std::int64_t ticksPerSecond);

}  // namespace platform
