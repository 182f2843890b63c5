// named_mutex_win32.cpp: a named Win32 mutex, created not owned.
#include "platform/NamedMutex.h"

#include "win32_text.h"

#include <windows.h>

namespace platform {

NamedMutex CreateNamedMutex(const std::string& name) {
    NamedMutex result;
    const std::wstring wide = win32::Utf8ToWide(name);
    // The mutex is created unowned (FALSE), so this call only opens or creates it.
    const HANDLE handle = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (handle == nullptr) {
        return result;
    }
    // If the name already exists, CreateMutexW still returns a valid handle and sets
    // ERROR_ALREADY_EXISTS.
    result.alreadyExisted = GetLastError() == ERROR_ALREADY_EXISTS;
    result.handle = reinterpret_cast<std::intptr_t>(handle);
    return result;
}

void CloseNamedMutex(std::intptr_t handle) {
    if (handle != 0) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
}

}  // namespace platform
