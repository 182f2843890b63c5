// BuildTimestamp.h: the local time stamp that names a retired build root,
// as YYYYMMDD_HHMMSS. The clock is a parameter so callers and tests can pin
// the moment; it defaults to the machine's local clock.
#pragma once

#include "platform/Clock.h"

#include <functional>
#include <string>

using LocalClock = std::function<platform::LocalDateTime()>;

// Year, month, day, '_', hour, minute, second, each zero-padded to four or
// two digits: 15 characters for the years 1000 to 9999.
std::string FormatBuildTimestamp(const LocalClock& clock = platform::LocalTimeNow);
