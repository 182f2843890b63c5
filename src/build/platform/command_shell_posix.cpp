// command_shell_posix.cpp: the POSIX stand-in of the command interpreter
// facts: /bin/sh reads UTF-8 shell scripts, and there is no PowerShell.
#include "build/platform/CommandShell.h"

#include <time.h>
#include <unistd.h>

namespace platform {

ScriptDialect HostScriptDialect() {
    return ScriptDialect::PosixShell;
}

std::uint64_t CurrentProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::uint64_t MillisecondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::filesystem::path CommandInterpreterPath() {
    return "/bin/sh";
}

std::filesystem::path PowerShellPath() {
    return {};
}

bool EncodeScriptText(std::string_view utf8, std::string& bytes) {
    bytes.assign(utf8);
    return true;
}

}  // namespace platform
