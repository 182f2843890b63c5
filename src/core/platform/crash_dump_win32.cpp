// crash_dump_win32.cpp: the unhandled-exception filter that writes a
// minidump beside the executable. Dbghelp.dll is loaded only when a crash
// happens, so the program does not link it; every failure just means no dump.
// Paths stay wide throughout, so a folder named in any script gets its dump.
#include "platform/CrashDump.h"

#include <windows.h>
#include <dbghelp.h>

namespace platform {

namespace {

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

// Runs on whatever thread faulted; touches nothing shared.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception) {
    wchar_t executable[kCrashDumpPathCapacity] = {};
    const DWORD length = GetModuleFileNameW(nullptr, executable, kCrashDumpPathCapacity);
    if (length == 0 || length >= kCrashDumpPathCapacity) {
        return EXCEPTION_EXECUTE_HANDLER;
    }
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    const LocalDateTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    wchar_t dumpPath[kCrashDumpPathCapacity];
    if (!BuildCrashDumpPath(executable, time, GetCurrentProcessId(), dumpPath)) {
        return EXCEPTION_EXECUTE_HANDLER;
    }
    const HMODULE dbghelp = LoadLibraryW(L"Dbghelp.dll");
    if (dbghelp == nullptr) {
        return EXCEPTION_EXECUTE_HANDLER;
    }
    // Through void (*)(): FARPROC's own type does not convert cleanly.
    const auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (writeDump != nullptr) {
        const HANDLE file = CreateFileW(dumpPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            MINIDUMP_EXCEPTION_INFORMATION information = {};
            information.ThreadId = GetCurrentThreadId();
            information.ExceptionPointers = exception;
            information.ClientPointers = FALSE;
            const auto type = static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory);
            writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, type,
                      exception != nullptr ? &information : nullptr, nullptr, nullptr);
            CloseHandle(file);
        }
    }
    FreeLibrary(dbghelp);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashDumpHandler() {
    SetUnhandledExceptionFilter(WriteCrashDump);
}

}  // namespace platform
