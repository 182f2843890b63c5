// crash_dump_posix.cpp: the crash-dump stand-in. Fatal signals write a text
// report (signal, fault address, process, backtrace) under the dump's file
// name beside the executable, then end the process with the same signal.
// Everything the handler needs is prepared at installation, so the handler
// itself only formats into fixed buffers and makes system calls.
#include "platform/CrashDump.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

char gExecutable[kCrashDumpPathCapacity];  // empty: unknown or too long, so no report
char gAlternateStack[64 * 1024];           // a stack overflow still gets its report

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void Write(int fd, const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// `value` in `base` (10 or 16) as text in `buffer`.
const char* Number(std::uintptr_t value, unsigned base, char (&buffer)[32]) {
    char* at = buffer + sizeof buffer - 1;
    *at = '\0';
    do {
        *--at = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && at > buffer);
    return at;
}

void WriteReport(int signal, const siginfo_t* info) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (::localtime_r(&now, &local) == nullptr) {
        return;
    }
    const LocalDateTime time = {static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                                static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec)};
    char path[kCrashDumpPathCapacity];
    const auto pid = static_cast<unsigned long>(::getpid());
    if (!BuildCrashDumpPath(gExecutable, time, pid, path)) {
        return;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    char number[32];
    Write(fd, "Quorvalin crash report\nexecutable: ");
    Write(fd, gExecutable);
    Write(fd, "\nprocess: ");
    Write(fd, Number(pid, 10, number));
    Write(fd, "\nsignal: ");
    Write(fd, Number(static_cast<std::uintptr_t>(signal), 10, number));
    Write(fd, " (");
    Write(fd, SignalName(signal));
    Write(fd, ")\nfault address: 0x");
    Write(fd, Number(reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16, number));
    Write(fd, "\nbacktrace:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    if (gExecutable[0] != '\0') {
        WriteReport(signal, info);
    }
    // The handler was reset on entry (SA_RESETHAND): the signal now ends the
    // process exactly as it would have without a handler.
    ::raise(signal);
}

}  // namespace

void InstallCrashDumpHandler() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) {
        return;
    }
    const ssize_t length = ::readlink("/proc/self/exe", gExecutable, sizeof gExecutable);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof gExecutable) {
        gExecutable[0] = '\0';
    } else {
        gExecutable[length] = '\0';
    }
    // Load what the handler would otherwise load at the worst moment: the
    // time zone, and the unwinder behind backtrace().
    ::tzset();
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack = {};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace platform
