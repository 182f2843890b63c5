// windows_launcher.cpp: starts a program through the platform's process
// service, copies everything it writes to standard output and ends with its
// exit code as Windows records it. The Wine stage starts the player through
// it: Wine may end a finished program's Unix process with SIGKILL when the
// machine is busy, which hides the exit code from a direct start, and a GUI
// program's output reaches the console only through an inherited pipe.
//
// Usage: quorvalin_windows_launcher <program> [arguments...]
// Exit code: the program's; 125 when it cannot be started or waited for.
#include "core/PathText.h"
#include "platform/CommandLine.h"
#include "platform/Process.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

int main() {
    // Arguments in any script: `argv` would hold them in the system's code page.
    const std::vector<std::string> argv = platform::CommandLineArguments();
    if (argv.size() < 2) {
        std::fprintf(stderr, "usage: quorvalin_windows_launcher <program> [arguments...]\n");
        return 125;
    }
    platform::ProcessStart start;
    start.program = std::filesystem::absolute(PathFromUtf8(argv[1]));
    start.arguments.assign(argv.begin() + 2, argv.end());
    start.captureOutput = true;
    std::string error;
    const std::unique_ptr<platform::ChildProcess> child = platform::StartProcess(start, &error);
    if (!child) {
        std::fprintf(stderr, "launcher: %s\n", error.c_str());
        return 125;
    }
    char buffer[4096];
    for (std::size_t read; (read = child->ReadOutput(buffer, sizeof buffer)) > 0;) {
        std::fwrite(buffer, 1, read, stdout);
        std::fflush(stdout);
    }
    if (!child->Wait(-1)) {
        std::fprintf(stderr, "launcher: waiting for %s failed\n", argv[1].c_str());
        return 125;
    }
    return child->ExitCode();
}
