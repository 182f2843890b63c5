// performance_counter_win32.cpp: QueryPerformanceCounter and its frequency,
// or the virtual frame clock of QUORVALIN_FRAME_STEP (PerformanceCounter.h).
#include "platform/PerformanceCounter.h"

#include "frame_step.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

// The virtual step in ticks of the real counter's frequency, or 0 for the
// real clock.
std::int64_t VirtualStep() {
    static const std::int64_t step = FrameStepTicks("QUORVALIN_FRAME_STEP", PerformanceCounterFrequency());
    return step;
}

}  // namespace

std::int64_t PerformanceCounterTicks() {
    if (const std::int64_t step = VirtualStep(); step > 0) {
        static std::atomic<std::int64_t> ticks{0};
        return ticks.fetch_add(step) + step;
    }
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t PerformanceCounterFrequency() {
    LARGE_INTEGER frequency = {};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace platform
