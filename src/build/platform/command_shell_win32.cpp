// command_shell_win32.cpp: cmd.exe and PowerShell by their full paths in the
// system folder, and batch text converted to the OEM code page that cmd.exe
// reads a batch file in.
#include "build/platform/CommandShell.h"

#include <windows.h>

#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path SystemFolder() {
    // GetSystemDirectoryW returns the length without the terminator when the path fits, and the
    // size needed including the terminator when it does not; zero means failure.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A result smaller than the buffer means the path was copied whole.
        if (length < buffer.size()) {
            return fs::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(length);  // length includes the terminator here
    }
}

}  // namespace

ScriptDialect HostScriptDialect() {
    return ScriptDialect::WindowsBatch;
}

std::uint64_t CurrentProcessId() {
    return GetCurrentProcessId();
}

std::uint64_t MillisecondsSinceBoot() {
    return GetTickCount64();
}

fs::path CommandInterpreterPath() {
    const fs::path system = SystemFolder();
    return system.empty() ? fs::path() : system / L"cmd.exe";
}

fs::path PowerShellPath() {
    const fs::path system = SystemFolder();
    return system.empty() ? fs::path() : system / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
}

bool EncodeScriptText(std::string_view utf8, std::string& bytes) {
    // MultiByteToWideChar fails on a zero-length input, so empty text is handled here and gives
    // empty bytes.
    if (utf8.empty()) {
        bytes.clear();
        return true;
    }
    // This first call only measures. MB_ERR_INVALID_CHARS turns malformed UTF-8 into a zero result
    // instead of replacement characters, and the explicit length means no terminator is counted.
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                               static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0) {
        return false;
    }
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        wideLength);
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS makes a character without an exact OEM form use the default character
    // and set usedDefault, so the measuring call already rejects the text before anything is
    // allocated.
    const int length = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0,
                                           nullptr, &usedDefault);
    if (length <= 0 || usedDefault) {
        return false;
    }
    std::string oem(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, oem.data(), length, nullptr,
                        &usedDefault);
    // The real conversion is checked again; `bytes` is assigned only after both checks pass.
    if (usedDefault) {
        return false;
    }
    bytes = std::move(oem);
    return true;
}

}  // namespace platform
