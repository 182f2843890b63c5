// crash_dump_path.cpp: the crash dump's file name, shared by both sides of
// the platform layer, in narrow text (POSIX) and in wide text (Windows, whose
// executable path may hold any character). It must work inside a crash
// handler: no allocation, no locale, only the caller's buffer.
#include "platform/CrashDump.h"

#include <cstdio>

namespace platform {

namespace {

template <typename Char>
bool BuildPath(const Char* executablePath, const LocalDateTime& time, unsigned long processId,
               Char (&path)[kCrashDumpPathCapacity]) {
    path[0] = Char('\0');
    if (executablePath == nullptr) {
        return false;
    }
    std::size_t length = 0;
    std::size_t stem = 0;
    bool dotSeen = false;
    for (; executablePath[length] != Char('\0'); ++length) {
        if (executablePath[length] == Char('.')) {
            stem = length;
            dotSeen = true;
        }
    }
    if (!dotSeen) {
        stem = length;
    }
    char suffix[96];
    const int suffixLength =
        std::snprintf(suffix, sizeof suffix, "_crash_%04u%02u%02u_%02u%02u%02u_pid%lu.dmp", time.year,
                      time.month, time.day, time.hour, time.minute, time.second, processId);
    if (suffixLength < 0 || stem + static_cast<std::size_t>(suffixLength) >= kCrashDumpPathCapacity) {
        return false;  // a shortened name could land anywhere; rather no dump
    }
    for (std::size_t i = 0; i < stem; ++i) {
        path[i] = executablePath[i];
    }
    // The suffix is ASCII: each of its characters is the same in wide text.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(suffixLength); ++i) {
        path[stem + i] = static_cast<Char>(suffix[i]);
    }
    return true;
}

}  // namespace

bool BuildCrashDumpPath(const char* executablePath, const LocalDateTime& time, unsigned long processId,
                        char (&path)[kCrashDumpPathCapacity]) {
    return BuildPath(executablePath, time, processId, path);
}

bool BuildCrashDumpPath(const wchar_t* executablePath, const LocalDateTime& time, unsigned long processId,
                        wchar_t (&path)[kCrashDumpPathCapacity]) {
    return BuildPath(executablePath, time, processId, path);
}

}  // namespace platform
