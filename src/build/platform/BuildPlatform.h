// BuildPlatform.h: the OS services only the build pipeline needs: how PATH
// is written, what the tools' files are called, where Windows installs the
// tools the build uses, and whether an existing output can be overwritten.
//
// One implementation per OS beside this header (build_platform_win32.cpp,
// build_platform_posix.cpp). Lives outside the player's source tree.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The character between the folders of PATH: ';' on Windows, ':' on POSIX.
char PathListSeparator();

// True where the file system compares names without regard to case (Windows).
bool FileNamesIgnoreCase();

// The file names of the build tools on this platform: "cmake.exe" / "cmake"
// and "ninja.exe" / "ninja".
std::string CMakeProgramName();
std::string NinjaProgramName();

// Where the tools live when their installers put them in the usual places.
// Windows gives the fixed Program Files locations; POSIX hosts have no such
// places and give empty values. Tests hand the searches a fake tree instead.
struct ToolInstallLocations {
    // Visual Studio 2022 installation roots, in search order.
    std::vector<std::filesystem::path> visualStudioRoots;
    // The Visual Studio locator program (vswhere.exe).
    std::filesystem::path visualStudioLocator;
    // The installed Windows Kits 10 Include folder.
    std::filesystem::path windowsKitsInclude;
    // cmake.exe of CMake's default installation.
    std::filesystem::path defaultCMake;
    // crinkler.exe in its usual installation folders, in search order.
    std::vector<std::filesystem::path> crinklerFiles;
};
ToolInstallLocations FixedToolLocations();

// The outcome of opening an existing file for writing.
struct OverwriteCheck {
    enum class Status {
        Writable,  // it opened (and was closed again unchanged)
        Locked,    // another program holds it, or it is write-protected
        Failed,    // any other error
    };
    Status status = Status::Writable;
    // The OS's error as the message names it: "Win32 error 32", "error 26".
    std::string errorCode;
};

// Opens the existing file `path` for writing without creating, truncating or
// changing it, and closes it at once. Windows: CreateFile with write access,
// read sharing and OPEN_EXISTING (errors 32, 33 and 5 mean Locked); POSIX:
// open without O_CREAT (ETXTBSY, EACCES, EPERM and EROFS mean Locked).
OverwriteCheck CheckExistingFileWritable(const std::filesystem::path& path);

}  // namespace platform
