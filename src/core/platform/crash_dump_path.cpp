// crash_dump_path.cpp: the crash dump's file name, shared by both sides of
// the platform layer. It must work inside a crash handler: no allocation,
// no locale, only the caller's buffer.
#include "platform/CrashDump.h"

#include <cstdio>
#include <cstring>

namespace platform {

bool BuildCrashDumpPath(const char* executablePath, const LocalDateTime& time, unsigned long processId,
                        char (&path)[kCrashDumpPathCapacity]) {
    path[0] = '\0';
    if (executablePath == nullptr) {
        return false;
    }
    const char* dot = std::strrchr(executablePath, '.');
    const std::size_t stem = dot != nullptr ? static_cast<std::size_t>(dot - executablePath)
                                            : std::strlen(executablePath);
    char suffix[96];
    const int suffixLength =
        std::snprintf(suffix, sizeof suffix, "_crash_%04u%02u%02u_%02u%02u%02u_pid%lu.dmp", time.year,
                      time.month, time.day, time.hour, time.minute, time.second, processId);
    if (suffixLength < 0 || stem + static_cast<std::size_t>(suffixLength) >= kCrashDumpPathCapacity) {
        return false;  // a shortened name could land anywhere; rather no dump
    }
    std::memcpy(path, executablePath, stem);
    std::memcpy(path + stem, suffix, static_cast<std::size_t>(suffixLength) + 1);
    return true;
}

}  // namespace platform
