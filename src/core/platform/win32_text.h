// win32_text.h: UTF-8 <-> UTF-16 conversion and error texts for the Windows
// side of the platform layer. Internal to src/core/platform.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::win32 {

// Two passes: the first call with no buffer returns the UTF-16 length, the second fills a string
// of exactly that size. Empty input or a failed conversion gives an empty string.
inline std::wstring Utf8ToWide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    }
    return wide;
}

// The same two-pass scheme towards UTF-8; empty input or a failed conversion gives an empty
// string.
inline std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                            length, nullptr, nullptr);
    }
    return narrow;
}

// The system's text for a Win32 error code, without the trailing line break.
inline std::string ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
    // buffer, which must then be released with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer) {
        text = WideToUtf8(std::wstring_view(buffer, length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
    }
    if (buffer) {
        LocalFree(buffer);
    }
    // A code the system has no text for still yields a message with its number, e.g. "Win32 error
    // 1234".
    if (text.empty()) {
        text = "Win32 error " + std::to_string(code);
    }
    return text;
}

}  // namespace platform::win32
