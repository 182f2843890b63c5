// TempLog.cpp: appending one line at a time to quorvalin_log.txt.
#include "core/TempLog.h"

#include "platform/FileSystem.h"

#include <fstream>

void AppendLogLine(std::string_view line) {
    constexpr const char* kLogName = "quorvalin_log.txt";
    const auto folder = platform::TempFolder();
    const std::filesystem::path file = folder ? *folder / kLogName : std::filesystem::path(kLogName);
    // Text mode: the line end is the platform's own (CR LF on Windows).
    std::ofstream stream(file, std::ios::app);
    if (stream) {
        stream << line << '\n';
    }
}
