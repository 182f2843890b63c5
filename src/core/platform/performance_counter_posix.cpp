// performance_counter_posix.cpp: the monotonic clock in nanoseconds, or the
// virtual frame clock of QUORVALIN_HEADLESS_FRAME_STEP (PerformanceCounter.h).
#include "platform/PerformanceCounter.h"

#include "platform/Environment.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 1000000000;

// The virtual step in ticks, or 0 for the real clock.
std::int64_t VirtualStep() {
    static const std::int64_t step = [] {
        const auto text = EnvironmentValue("QUORVALIN_HEADLESS_FRAME_STEP");
        if (!text || text->empty()) {
            return std::int64_t{0};
        }
        char* end = nullptr;
        const double seconds = std::strtod(text->c_str(), &end);
        if (end == text->c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0 ||
            seconds > 3600.0) {
            std::fprintf(stderr, "headless clock: ignoring QUORVALIN_HEADLESS_FRAME_STEP='%s'\n",
                         text->c_str());
            return std::int64_t{0};
        }
        return static_cast<std::int64_t>(std::llround(seconds * kTicksPerSecond));
    }();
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
