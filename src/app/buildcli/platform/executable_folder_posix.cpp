// executable_folder_posix.cpp: the build tool's folder from /proc/self/exe.
#include "ExecutableFolder.h"

#include <filesystem>
#include <system_error>

// A failed or empty link read gives an empty string, which the header defines as a folder that
// cannot be read.
std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) {
        return {};
    }
    return program.parent_path().string();
}
