// registry_win32.cpp: REG_SZ values under HKEY_CURRENT_USER.
#include "platform/Registry.h"

#include "core/platform/win32_text.h"

#include <windows.h>

namespace platform {

std::optional<std::string> ReadUserRegistryString(std::string_view key, std::string_view value) {
    // Sized in wchar_t so that its byte size equals kRegistryStringLimit; `size` passes that byte
    // count in and gets the byte count read back.
    wchar_t buffer[kRegistryStringLimit / sizeof(wchar_t)] = {};
    DWORD size = sizeof buffer;
    // RRF_RT_REG_SZ accepts only REG_SZ values, so a value stored under another type is reported
    // as not found.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, win32::Utf8ToWide(key).c_str(),
                                        win32::Utf8ToWide(value).c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::string text = win32::WideToUtf8(buffer);
    // Checked after conversion because UTF-8 text can be longer than the wide text that fit.
    if (text.size() + 1 > kRegistryStringLimit) {
        return std::nullopt;
    }
    return text;
}

bool WriteUserRegistryString(std::string_view key, std::string_view value, std::string_view text) {
    HKEY handle = nullptr;
    // Opens the key, creating it and any missing parent keys.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, win32::Utf8ToWide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const std::wstring wide = win32::Utf8ToWide(text);
    // REG_SZ length is in bytes and includes the terminating zero: "ab" is stored as 3 wchar_t,
    // which is 6 bytes.
    const LSTATUS status =
        RegSetValueExW(handle, win32::Utf8ToWide(value).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    // The handle is closed before returning, whatever the write's status.
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

}  // namespace platform
