// build_platform_win32.cpp: the build pipeline's OS services on Windows: the
// Program Files locations of Visual Studio, the Windows Kits, CMake and
// Crinkler, and the sharing test of an existing output file.
#include "build/platform/BuildPlatform.h"

#include <windows.h>

namespace platform {

char PathListSeparator() {
    return ';';
}

bool FileNamesIgnoreCase() {
    return true;
}

std::string CMakeProgramName() {
    return "cmake.exe";
}

std::string NinjaProgramName() {
    return "ninja.exe";
}

ToolInstallLocations FixedToolLocations() {
    ToolInstallLocations locations;
    // Fixed paths on drive C:; the order of this list is the order the roots are searched in.
    locations.visualStudioRoots = {
        L"C:\\Program Files\\Microsoft Visual Studio\\2022\\Community",
        L"C:\\Program Files\\Microsoft Visual Studio\\2022\\Professional",
        L"C:\\Program Files\\Microsoft Visual Studio\\2022\\Enterprise",
        L"C:\\Program Files (x86)\\Microsoft Visual Studio\\2022\\BuildTools",
    };
    locations.visualStudioLocator =
        L"C:\\Program Files (x86)\\Microsoft Visual Studio\\Installer\\vswhere.exe";
    locations.windowsKitsInclude = L"C:\\Program Files (x86)\\Windows Kits\\10\\Include";
    locations.defaultCMake = L"C:\\Program Files\\CMake\\bin\\cmake.exe";
    // The 64-bit Program Files folder is listed before the x86 one, so it is tried first.
    locations.crinklerFiles = {
        L"C:\\Program Files\\Crinkler\\crinkler.exe",
        L"C:\\Program Files (x86)\\Crinkler\\crinkler.exe",
    };
    return locations;
}

OverwriteCheck CheckExistingFileWritable(const std::filesystem::path& path) {
    // GENERIC_WRITE with only FILE_SHARE_READ fails with a sharing violation while another handle
    // writes the file or denies write sharing; OPEN_EXISTING never creates the file and leaves its
    // contents as they are.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        // A default OverwriteCheck means Writable with an empty error code.
        return {};
    }
    const DWORD code = GetLastError();
    OverwriteCheck check;
    // A missing file or a bad path gives some other code and so ends up Failed, not Locked.
    const bool locked = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                        code == ERROR_ACCESS_DENIED;
    check.status = locked ? OverwriteCheck::Status::Locked : OverwriteCheck::Status::Failed;
    // The DWORD is widened to unsigned long for to_string; a sharing violation, for example, reads
    // "Win32 error 32".
    check.errorCode = "Win32 error " + std::to_string(static_cast<unsigned long>(code));
    return check;
}

}  // namespace platform
