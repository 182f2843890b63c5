// named_mutex_posix.cpp: the named-mutex stand-in, an exclusive flock on a
// lock file. The first process to lock the file holds the "mutex" until it
// closes the descriptor or ends; a later one finds it taken.
#include "platform/NamedMutex.h"

#include "platform/Environment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// Per user and per session where the system has such a folder, like a
// "Local\" mutex name; else /tmp with the user id in the name.
std::string LockFilePath(const std::string& name) {
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        file += plain ? c : '_';
    }
    const auto runtime = EnvironmentValue("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty()) {
        return *runtime + "/" + file + ".lock";
    }
    return "/tmp/" + file + "." + std::to_string(::getuid()) + ".lock";
}

}  // namespace

NamedMutex CreateNamedMutex(const std::string& name) {
    NamedMutex result;
    const std::string path = LockFilePath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return result;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return result;
        }
        result.alreadyExisted = true;
    }
    result.handle = static_cast<std::intptr_t>(fd) + 1;  // 0 stays "no handle"
    return result;
}

void CloseNamedMutex(std::intptr_t handle) {
    if (handle != 0) {
        ::close(static_cast<int>(handle - 1));
    }
}

}  // namespace platform
