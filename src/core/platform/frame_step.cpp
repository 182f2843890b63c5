// frame_step.cpp: reading a virtual frame clock's step from the environment,
// shared by both sides of the performance counter.
#include "frame_step.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::int64_t FrameStepTicks(const char* variable, std::int64_t ticksPerSecond) {
    const auto text = EnvironmentValue(variable);
    if (!text || text->empty()) {
        return 0;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    if (end == text->c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0 || seconds > 3600.0) {
        std::fprintf(stderr, "frame clock: ignoring %s='%s'\n", variable, text->c_str());
        return 0;
    }
    return std::max<std::int64_t>(1, std::llround(seconds * static_cast<double>(ticksPerSecond)));
}

}  // namespace platform
