// CrashDump.h: what a program leaves behind when it dies of an unhandled
// exception: a dump file beside its executable.
//
// Windows: an unhandled-exception filter that loads Dbghelp.dll at the moment
// of the crash and writes a minidump with MiniDumpWriteDump. POSIX stand-in:
// handlers for the fatal signals that write a text report with a backtrace
// under the same file name, then let the signal end the process. Neither
// shows a message or ever raises a further fault.
#pragma once

#include "platform/Clock.h"

#include <cstddef>

namespace platform {

// The longest path, terminator included, a dump file may have (MAX_PATH).
inline constexpr std::size_t kCrashDumpPathCapacity = 260;

// Writes the dump file's path into `path`: `executablePath` cut at its last
// '.' (wherever it stands, a folder name included) followed by
// "_crash_YYYYMMDD_hhmmss_pid<processId>.dmp". Returns false, with `path`
// empty, when the result would not fit in kCrashDumpPathCapacity characters
// (then no dump is written). Allocates nothing, so a crash handler may call
// it. The wide form counts wide characters, as Windows' path limit does.
bool BuildCrashDumpPath(const char* executablePath, const LocalDateTime& time, unsigned long processId,
                        char (&path)[kCrashDumpPathCapacity]);
bool BuildCrashDumpPath(const wchar_t* executablePath, const LocalDateTime& time, unsigned long processId,
                        wchar_t (&path)[kCrashDumpPathCapacity]);

// Installs the crash handler for the whole process. Call it first thing in
// the entry point; calling it again changes nothing.
void InstallCrashDumpHandler();

}  // namespace platform
