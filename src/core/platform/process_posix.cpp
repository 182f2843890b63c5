// process_posix.cpp: child processes through posix_spawn, standard input from
// /dev/null, standard output and error on one pipe (or /dev/null), and every
// other descriptor closed in the child.
#include "platform/Process.h"

#include "core/PathText.h"
#include "platform/Environment.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Owns one spawned child: its process id and, when output is captured, the read end of the pipe
// its standard output and error share. ended_ and status_ keep the waitpid result, so the child is
// reaped at most once and ExitCode can be read after Wait.
class PosixChild final : public ChildProcess {
public:
    PosixChild(pid_t pid, int output) : pid_(pid), output_(output) {}

    // Closing the read end means any later write by the child fails with a broken pipe instead of
    // filling a pipe nobody reads.
    ~PosixChild() override {
        if (output_ >= 0) {
            close(output_);
        }
        if (!ended_) {
            // Reap it if it has ended meanwhile; a running child is left alone.
            Reap(WNOHANG);
        }
    }

    bool Wait(int timeoutMs) override {
        if (ended_) {
            return true;
        }
        // A negative timeout blocks in waitpid until the child ends.
        if (timeoutMs < 0) {
            return Reap(0);
        }
        // Poll in short steps: the runner waits in 100 ms slices and only
        // needs to notice the end within one of them.
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            if (Reap(WNOHANG)) {
                return true;
            }
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            // Seconds and nanoseconds are combined before dividing, so a negative nanosecond
            // difference still works: start 1.9 s and now 2.1 s give 1000 + (100000000 -
            // 900000000) / 1000000 = 200 ms.
            const long long elapsedMs = (now.tv_sec - start.tv_sec) * 1000LL +
                                        (now.tv_nsec - start.tv_nsec) / 1000000LL;
            // A timeout of 0 still checks once: Reap runs before this comparison, which then
            // returns false at 0 >= 0.
            if (elapsedMs >= timeoutMs) {
                return false;
            }
            // 2 ms between checks, so a 100 ms wait polls about 50 times.
            const timespec step{0, 2 * 1000 * 1000};
            nanosleep(&step, nullptr);
        }
    }

    // Bytes already in the pipe (FIONREAD), which a caller can read without blocking; any ioctl
    // failure reads as 0.
    size_t PeekOutput() override {
        if (output_ < 0) {
            return 0;
        }
        int waiting = 0;
        if (ioctl(output_, FIONREAD, &waiting) != 0 || waiting < 0) {
            return 0;
        }
        return static_cast<size_t>(waiting);
    }

    // Blocks until data arrives; a read interrupted by a signal is retried. End of stream and a
    // read error both return 0.
    size_t ReadOutput(char* buffer, size_t size) override {
        if (output_ < 0 || size == 0) {
            return 0;
        }
        for (;;) {
            const ssize_t count = read(output_, buffer, size);
            if (count >= 0) {
                return static_cast<size_t>(count);
            }
            if (errno != EINTR) {
                return 0;
            }
        }
    }

    // A child not yet reaped reports 1. A child killed by a signal reports 128 plus the signal
    // number, e.g. 137 for signal 9.
    int ExitCode() override {
        if (!ended_) {
            return 1;
        }
        if (WIFEXITED(status_)) {
            return WEXITSTATUS(status_);
        }
        if (WIFSIGNALED(status_)) {
            return 128 + WTERMSIG(status_);
        }
        return 1;
    }

private:
    // options is 0 to block or WNOHANG to poll; under WNOHANG a result of 0 means the child still
    // runs.
    bool Reap(int options) {
        for (;;) {
            const pid_t result = waitpid(pid_, &status_, options);
            if (result == pid_) {
                ended_ = true;
                return true;
            }
            if (result == 0) {
                return false;
            }
            if (errno != EINTR) {
                // Nothing left to wait for (reaped elsewhere): count it as ended
                // with an unknown code.
                ended_ = true;
                // In the usual wait status layout this is a normal exit with code 1, so ExitCode
                // returns 1.
                status_ = 1 << 8;
                return true;
            }
        }
    }

    pid_t pid_;
    int output_;
    bool ended_ = false;
    int status_ = 0;
};

// Scoped owner of the spawn file actions; ready records whether init succeeded, so destroy runs
// only on an initialized object.
struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    bool ready = false;
    SpawnActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
    ~SpawnActions() {
        if (ready) {
            posix_spawn_file_actions_destroy(&actions);
        }
    }
};

std::string Failure(const ProcessStart& start, const char* what, int code) {
    return "Cannot start " + PathToUtf8(start.program) + ": " + what + " (" + std::strerror(code) + ")";
}

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const ProcessStart& start, std::string* error) {
    auto fail = [&](const char* what, int code) -> std::unique_ptr<ChildProcess> {
        if (error) {
            *error = Failure(start, what, code);
        }
        return nullptr;
    };

    int pipeEnds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the child; the dup2 actions below give it new descriptors 1
    // and 2, which do not carry the flag.
    if (start.captureOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return fail("no pipe for its output", errno);
    }
    auto closePipe = [&] {
        for (int& end : pipeEnds) {
            if (end >= 0) {
                close(end);
                end = -1;
            }
        }
    };

    SpawnActions spawn;
    if (!spawn.ready) {
        closePipe();
        return fail("no spawn actions", ENOMEM);
    }
    posix_spawn_file_actions_t* actions = &spawn.actions;
    // The child applies the actions in this order: descriptor 0 from /dev/null, then 1 and 2.
    // Without capture, 2 is a copy of the /dev/null descriptor 1.
    int status = posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    if (status == 0 && start.captureOutput) {
        status = posix_spawn_file_actions_adddup2(actions, pipeEnds[1], 1);
        if (status == 0) {
            status = posix_spawn_file_actions_adddup2(actions, pipeEnds[1], 2);
        }
    } else if (status == 0) {
        status = posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
        if (status == 0) {
            status = posix_spawn_file_actions_adddup2(actions, 1, 2);
        }
    }
    if (status == 0) {
        // Nothing else of this process leaks into the child.
        status = posix_spawn_file_actions_addclosefrom_np(actions, 3);
    }
    // The spawn functions return an error number rather than setting errno, so status itself goes
    // into the message.
    if (status != 0) {
        closePipe();
        return fail("cannot prepare its standard streams", status);
    }

    const std::string program = PathToUtf8(start.program);
    std::vector<std::string> words;
    words.reserve(start.arguments.size() + 1);
    // argv[0] is the program path; the char pointers point into words, which lives until
    // posix_spawn has returned.
    words.push_back(program);
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn takes program as a path and does no PATH search; the child gets this process's
    // environment.
    status = posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
    // The parent drops its write end whether or not the spawn worked, so the read end sees end of
    // stream once the child closes its copies.
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
        pipeEnds[1] = -1;
    }
    if (status != 0) {
        closePipe();
        return fail("the program did not start", status);
    }
    // The read end passes to PosixChild; clearing pipeEnds[0] keeps closePipe from closing it.
    const int output = pipeEnds[0];
    pipeEnds[0] = -1;
    return std::make_unique<PosixChild>(pid, output);
}

std::optional<std::filesystem::path> FindProgramOnPath(std::string_view baseName) {
    const std::optional<std::string> list = EnvironmentValue("PATH");
    if (!list || baseName.empty()) {
        return std::nullopt;
    }
    // Folders are tried in PATH order, and the first regular file this process may execute wins.
    for (const std::filesystem::path& folder : AbsoluteSearchFolders(*list, ':')) {
        std::filesystem::path candidate = folder / PathFromUtf8(baseName);
        const std::string text = PathToUtf8(candidate);
        struct stat info {};
        if (stat(text.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(text.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool ProcessIsRunning(unsigned long processId) {
    // 0 would make kill address the caller's process group, and ids beyond pid_t's range could
    // turn negative when cast, which kill reads as process groups.
    if (processId == 0 || processId > static_cast<unsigned long>(std::numeric_limits<pid_t>::max())) {
        return false;
    }
    // Signal 0 only checks the target; EPERM means the process exists but may not be signalled by
    // this one.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace platform
