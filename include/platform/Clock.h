// Clock.h: the local calendar date and time of this machine.
//
// Used where the system names files after the moment they were made (retired
// build roots, crash dumps). It reads the wall clock only; timers and frame
// clocks live elsewhere.
#pragma once

namespace platform {

// A local date and time as the calendar shows it: month 1-12, day 1-31,
// hour 0-23, minute and second 0-59 (60 only for a leap second).
struct LocalDateTime {
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// The current local date and time. Safe to call from any thread. All fields
// are 0 in the unlikely case that the OS cannot convert the clock.
LocalDateTime LocalTimeNow();

}  // namespace platform
