// filesystem_posix.cpp: temporary folder, executable path and safe file
// replacement on POSIX hosts.
#include "platform/FileSystem.h"

#include "platform/Environment.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

std::optional<fs::path> TempFolder() {
    if (auto value = EnvironmentValue("TMPDIR"); value && !value->empty()) {
        return fs::path(*value);
    }
    return fs::path("/tmp/");
}

std::string ProgramFileName(std::string_view baseName) {
    return std::string(baseName);
}

fs::path ExecutablePath() {
    std::error_code ec;
    // This reads the Linux /proc link. Any failure gives an empty path, which LibraryFolder's
    // callers treat as no folder.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

namespace {

std::string Reason(const char* what, const fs::path& file, int code) {
    return std::string(what) + " '" + file.string() + "': " + std::strerror(code);
}

// Writes all bytes, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // EINTR retries the same bytes and any other error stops. A short write drops only the
        // written prefix and loops for the rest.
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const fs::path& target, std::string_view bytes, std::string* error) {
    // The process id plus this counter gives each call its own temp name, even across threads.
    // O_EXCL below refuses a name that already exists.
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.parent_path();
    const fs::path temp = ReplacementTempFile(target, static_cast<unsigned long>(::getpid()), counter.fetch_add(1));

    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return fail(Reason("cannot create", temp, errno));
    }
    // The replacement keeps the old file's permission bits. For a new target, the 0666 mode,
    // reduced by the umask, stands.
    struct stat old{};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    // Syncing before the rename keeps the new name from pointing at data that is still only in
    // cache.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(Reason("cannot write", temp, code));
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(Reason("cannot write", temp, code));
    }
    // rename swaps the name in one step, so readers of target see the whole old file or the whole
    // new one. On failure, only the temp file is removed.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(Reason("cannot replace", target, code));
    }
    // Make the rename itself durable; a failure here loses nothing already on disk.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace platform
