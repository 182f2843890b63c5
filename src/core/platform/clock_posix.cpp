// clock_posix.cpp: the local date and time from the C library, with the
// thread-safe localtime_r (the build runs on a worker thread).
#include "platform/Clock.h"

#include <ctime>

namespace platform {

LocalDateTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    LocalDateTime result;
    if (::localtime_r(&now, &local) == nullptr) {
        return result;
    }
    result.year = static_cast<unsigned>(local.tm_year + 1900);
    result.month = static_cast<unsigned>(local.tm_mon + 1);
    result.day = static_cast<unsigned>(local.tm_mday);
    result.hour = static_cast<unsigned>(local.tm_hour);
    result.minute = static_cast<unsigned>(local.tm_min);
    result.second = static_cast<unsigned>(local.tm_sec);
    return result;
}

}  // namespace platform
