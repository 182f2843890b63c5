// filesystem_win32.cpp: temporary folder, executable path and safe file
// replacement on Windows (wide-character calls throughout).
#include "platform/FileSystem.h"

#include "win32_text.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

std::optional<fs::path> TempFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    // If MAX_PATH is too small, GetTempPathW returns the size it needs. A length of MAX_PATH or
    // more therefore means no usable path, and the result is nullopt.
    if (length == 0 || length >= MAX_PATH) {
        return std::nullopt;
    }
    return fs::path(std::wstring(buffer, length));
}

std::string ProgramFileName(std::string_view baseName) {
    return std::string(baseName) + ".exe";
}

fs::path ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return fs::path(std::wstring(buffer.data(), length));
        }
        // A short buffer makes GetModuleFileNameW truncate and return the buffer size. Equal
        // lengths mean retry with twice the room: 260, then 520, then 1040.
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

std::string Reason(const char* what, const fs::path& file, DWORD code) {
    return std::string(what) + " '" + win32::WideToUtf8(file.wstring()) +
           "': " + win32::ErrorText(code);
}

}  // namespace

bool WriteFileReplacing(const fs::path& target, std::string_view bytes, std::string* error) {
    static std::atomic<unsigned> counter{0};
    const fs::path temp = ReplacementTempFile(target, GetCurrentProcessId(), counter.fetch_add(1));

    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };

    // CREATE_NEW fails if the temp name already exists. Share mode 0 keeps other openers out until
    // the handle is closed.
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return fail(Reason("cannot create", temp, GetLastError()));
    }
    bool ok = true;
    while (ok && !bytes.empty()) {
        // WriteFile takes a DWORD count, so large inputs go in chunks of at most 0x40000000 bytes.
        // Writing zero bytes counts as failure, so the loop cannot spin.
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) != FALSE && written > 0;
        bytes.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(file) != FALSE;
    // The error is taken before CloseHandle, which could overwrite the last error.
    const DWORD writeError = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(temp.c_str());
        return fail(Reason("cannot write", temp, writeError));
    }
    // REPLACE_EXISTING overwrites target. WRITE_THROUGH makes the call return only once the move
    // has been flushed to disk.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        DeleteFileW(temp.c_str());
        return fail(Reason("cannot replace", target, code));
    }
    return true;
}

}  // namespace platform
