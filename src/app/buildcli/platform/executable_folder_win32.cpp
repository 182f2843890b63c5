// executable_folder_win32.cpp: the build tool's folder from its module file
// name, read into a buffer of MAX_PATH characters.
#include "ExecutableFolder.h"

#include "core/PathText.h"

#include <windows.h>

#include <filesystem>

std::string ExecutableFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A length of MAX_PATH means the name was cut short.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return PathToUtf8(std::filesystem::path(std::wstring(buffer, length)).parent_path());
}
