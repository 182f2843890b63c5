// PerformanceCounter.h: the high-resolution tick counter that frame loops
// measure frame times with (QueryPerformanceCounter on Windows).
//
// Linux stand-in: the monotonic clock in nanoseconds. For deterministic runs
// the environment variable QUORVALIN_HEADLESS_FRAME_STEP (seconds, e.g.
// "0.02") turns it into a virtual clock that stands still and moves on by
// exactly that step at every reading; a frame loop that reads the counter once
// per frame then sees that step as every frame's time. Read once per process.
// The Windows build has the same virtual clock under QUORVALIN_FRAME_STEP
// (off unless set), for runs whose per-scene checks must not depend on the
// driver's stalls, such as the Wine stage.
#pragma once

#include <cstdint>

namespace platform {

// The current counter value in ticks; only differences between readings mean
// anything. Any thread may call it.
std::int64_t PerformanceCounterTicks();

// Ticks per second; constant for the life of the process.
std::int64_t PerformanceCounterFrequency();

}  // namespace platform
