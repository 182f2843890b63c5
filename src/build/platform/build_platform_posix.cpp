// build_platform_posix.cpp: the build pipeline's OS services on POSIX hosts.
// There are no fixed tool install folders here; tools come from PATH.
#include "build/platform/BuildPlatform.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

char PathListSeparator() {
    return ':';
}

bool FileNamesIgnoreCase() {
    return false;
}

std::string CMakeProgramName() {
    return "cmake";
}

std::string NinjaProgramName() {
    return "ninja";
}

ToolInstallLocations FixedToolLocations() {
    return {};
}

OverwriteCheck CheckExistingFileWritable(const std::filesystem::path& path) {
    // No O_CREAT and no O_TRUNC: the file must exist and stays as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    const int code = errno;
    OverwriteCheck check;
    // ETXTBSY: a running program's image; the others: no right to write.
    const bool locked = code == ETXTBSY || code == EACCES || code == EPERM || code == EROFS;
    check.status = locked ? OverwriteCheck::Status::Locked : OverwriteCheck::Status::Failed;
    check.errorCode = "error " + std::to_string(code);
    return check;
}

}  // namespace platform
