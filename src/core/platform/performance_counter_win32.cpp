// performance_counter_win32.cpp: QueryPerformanceCounter and its frequency.
#include "platform/PerformanceCounter.h"

#include <windows.h>

namespace platform {

std::int64_t PerformanceCounterTicks() {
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
