// process_win32.cpp: child processes through CreateProcessW with the program as
// application name, no console window, and only the output pipe's write end
// inherited (an attribute list names it), so no other handle of this process
// reaches the child.
#include "platform/Process.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "win32_text.h"

#include <vector>

namespace platform {
namespace {

// Owns the child's process handle and, when output is captured, the pipe's read end; the
// destructor closes both and leaves the child running.
class WindowsChild final : public ChildProcess {
public:
    WindowsChild(HANDLE process, HANDLE output) : process_(process), output_(output) {}

    ~WindowsChild() override {
        if (output_) {
            CloseHandle(output_);
        }
        CloseHandle(process_);
    }

    bool Wait(int timeoutMs) override {
        // A negative timeout waits forever; a timed-out or failed wait both give false.
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        return WaitForSingleObject(process_, wait) == WAIT_OBJECT_0;
    }

    size_t PeekOutput() override {
        DWORD waiting = 0;
        // Bytes waiting in the pipe, without taking them; no pipe or a failed peek reads as 0.
        if (!output_ || !PeekNamedPipe(output_, nullptr, 0, nullptr, &waiting, nullptr)) {
            return 0;
        }
        return waiting;
    }

    size_t ReadOutput(char* buffer, size_t size) override {
        DWORD count = 0;
        // ReadFile takes a DWORD count, so a larger buffer is filled at most 0x7FFFFFFF bytes per
        // call.
        const DWORD request = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
        // Blocks until data arrives. Once the child has closed the write end and the pipe is
        // drained, ReadFile fails and this returns 0, as for any other error.
        if (!output_ || request == 0 || !ReadFile(output_, buffer, request, &count, nullptr)) {
            return 0;
        }
        return count;
    }

    int ExitCode() override {
        DWORD code = 1;
        // A running child reports 1; since STILL_ACTIVE is 259, a child that really exits with 259
        // also reads as 1.
        if (!GetExitCodeProcess(process_, &code) || code == STILL_ACTIVE) {
            return 1;
        }
        return static_cast<int>(code);
    }

private:
    HANDLE process_;
    HANDLE output_;
};

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const ProcessStart& start, std::string* error) {
    const std::string programText = win32::WideToUtf8(start.program.wstring());
    auto fail = [&](const char* what, DWORD code) -> std::unique_ptr<ChildProcess> {
        if (error) {
            *error = "Cannot start " + programText + ": " + what + " (" + win32::ErrorText(code) + ")";
        }
        return nullptr;
    };

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (start.captureOutput) {
        SECURITY_ATTRIBUTES inheritable = {};
        inheritable.nLength = sizeof(inheritable);
        inheritable.bInheritHandle = TRUE;
        // Both ends are created inheritable; the read end is made non-inheritable right after, so
        // only the write end can be passed down.
        if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
            return fail("no pipe for its output", GetLastError());
        }
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
    auto closePipe = [&] {
        if (readEnd) {
            CloseHandle(readEnd);
            readEnd = nullptr;
        }
        if (writeEnd) {
            CloseHandle(writeEnd);
            writeEnd = nullptr;
        }
    };

    // The attribute list limits inheritance to the pipe's write end.
    SIZE_T attributeSize = 0;
    // This call only measures the list for one attribute; its failure is expected and ignored. The
    // list is initialized and used only when a handle is inherited.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeSize);
    std::vector<unsigned char> attributeBytes(attributeSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    const bool inherit = writeEnd != nullptr;
    if (inherit) {
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributeSize) ||
            !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &writeEnd,
                                       sizeof(writeEnd), nullptr, nullptr)) {
            const DWORD code = GetLastError();
            closePipe();
            return fail("cannot limit the handles it inherits", code);
        }
    }

    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof(startup);
    if (inherit) {
        // hStdInput stays null, so the child starts with no standard input handle.
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = nullptr;
        startup.StartupInfo.hStdOutput = writeEnd;
        startup.StartupInfo.hStdError = writeEnd;
        startup.lpAttributeList = attributes;
    }

    const std::wstring application = start.program.wstring();
    // commandLine is a writable wstring because CreateProcessW may change the buffer it is given.
    // A caller-supplied windowsCommandLine replaces the one built from the arguments.
    std::wstring commandLine = win32::Utf8ToWide(
        start.windowsCommandLine ? *start.windowsCommandLine
                                 : WindowsCommandLine(programText, start.arguments));
    PROCESS_INFORMATION info = {};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                        (inherit ? EXTENDED_STARTUPINFO_PRESENT : 0);
    // With an application name CreateProcessW does not search for the program; handles are
    // inherited only when capturing, and then only the one in the attribute list.
    const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr,
                                        inherit ? TRUE : FALSE, flags, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
    // Read at once, before the cleanup calls below can change the last error.
    const DWORD startError = started ? 0 : GetLastError();
    if (inherit) {
        DeleteProcThreadAttributeList(attributes);
    }
    // Only the child holds the write end now, so the pipe ends with its output.
    if (writeEnd) {
        CloseHandle(writeEnd);
        writeEnd = nullptr;
    }
    if (!started) {
        closePipe();
        return fail("the program did not start", startError);
    }
    // The thread handle is not needed; the process handle passes to WindowsChild.
    CloseHandle(info.hThread);
    return std::make_unique<WindowsChild>(info.hProcess, readEnd);
}

std::optional<std::filesystem::path> FindProgramOnPath(std::string_view baseName) {
    const std::optional<std::string> list = EnvironmentValue("PATH");
    if (!list || baseName.empty()) {
        return std::nullopt;
    }
    // ProgramFileName turns baseName into the file name looked for in each folder.
    const std::wstring fileName = win32::Utf8ToWide(ProgramFileName(baseName));
    for (const std::filesystem::path& folder : AbsoluteSearchFolders(*list, ';')) {
        std::filesystem::path candidate = folder / fileName;
        std::error_code error;
        // The error_code overload makes an unreadable candidate count as absent instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool ProcessIsRunning(unsigned long processId) {
    // SYNCHRONIZE is the only right the wait below needs.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        // Access denied means a process with that id exists but cannot be opened, so it counts as
        // running.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A zero-timeout wait on a process handle times out only while the process runs.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

}  // namespace platform
