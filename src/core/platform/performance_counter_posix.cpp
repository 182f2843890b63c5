// performance_counter_posix.cpp: the monotonic clock in nanoseconds, or the
// virtual frame clock of QUORVALIN_HEADLESS_FRAME_STEP (PerformanceCounter.h).
#include "platform/PerformanceCounter.h"

#include "frame_step.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 1000000000;

// The virtual step in ticks, or 0 for the real clock.
std::int64_t VirtualStep() {
    static const std::int64_t step = FrameStepTicks("QUORVALIN_HEADLESS_FRAME_STEP", kTicksPerSecond);
    return step;
}

}  // namespace

std::int64_t PerformanceCounterTicks() {
    if (const std::int64_t step = VirtualStep(); step > 0) {
        static std::atomic<std::int64_t> ticks{0};
        return ticks.fetch_add(step) + step;
    }
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec;
}

std::int64_t PerformanceCounterFrequency() {
    return kTicksPerSecond;
}

}  // namespace platform
