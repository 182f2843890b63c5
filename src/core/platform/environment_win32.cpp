// environment_win32.cpp: environment variables and user folders on Windows.
// The wide environment is read and converted, so values are UTF-8.
#include "platform/Environment.h"

#include "win32_text.h"

#include <windows.h>

#include <vector>

namespace platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
    const std::wstring key = win32::Utf8ToWide(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // GetEnvironmentVariableW returns 0 both for a missing variable and for one set to the
        // empty string. Clearing the last error first means only a real ERROR_ENVVAR_NOT_FOUND
        // gives nullopt, so an empty value comes back as an empty string.
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(key.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < buffer.size()) {
            return win32::WideToUtf8(std::wstring_view(buffer.data(), length));
        }
        // When the buffer is too small, the call returns the size it needs, counting the
        // terminator. For example, a 300-character value in 256 slots returns 301; the next pass
        // then returns 300, which fits.
        buffer.resize(length);  // length includes the terminator here
    }
}

bool SetEnvironmentValue(std::string_view name, const std::optional<std::string>& value) {
    const std::wstring key = win32::Utf8ToWide(name);
    if (value) {
        const std::wstring text = win32::Utf8ToWide(*value);
        return SetEnvironmentVariableW(key.c_str(), text.c_str()) != FALSE;
    }
    return SetEnvironmentVariableW(key.c_str(), nullptr) != FALSE;
}

std::string UserProfileFolder() {
    auto value = EnvironmentValue("USERPROFILE");
    return value ? *value : std::string();
}

}  // namespace platform
