// clock_win32.cpp: the local date and time from the Windows system clock.
#include "platform/Clock.h"

#include <windows.h>

namespace platform {

LocalDateTime LocalTimeNow() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    LocalDateTime result;
    result.year = now.wYear;
    result.month = now.wMonth;
    result.day = now.wDay;
    result.hour = now.wHour;
    result.minute = now.wMinute;
    result.second = now.wSecond;
    return result;
}

}  // namespace platform
