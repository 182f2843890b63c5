// BuildTimestamp.cpp: formatting the build time stamp.
#include "build/BuildTimestamp.h"

#include <cstdio>

std::string FormatBuildTimestamp(const LocalClock& clock) {
    const platform::LocalDateTime t = clock();
    // Room for six full-width unsigned values, so nothing is ever cut.
    char text[72];
    const int length = std::snprintf(text, sizeof(text), "%04u%02u%02u_%02u%02u%02u", t.year,
                                     t.month, t.day, t.hour, t.minute, t.second);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}
