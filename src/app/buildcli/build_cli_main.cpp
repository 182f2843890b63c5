// build_cli_main.cpp: QuorvalinBuildCli's entry point: the arguments (as
// UTF-8, from the platform's command line: on Windows `argv` holds them in
// the system's code page), the program's and the current folder, standard
// output; the exit code of the build (0 built, 1 failed, 2 usage).
#include "BuildCliOptions.h"
#include "ExecutableFolder.h"

#include "core/PathText.h"
#include "platform/CommandLine.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main() {
    std::vector<std::string> arguments = platform::CommandLineArguments();
    if (!arguments.empty()) {
        arguments.erase(arguments.begin());  // the program itself
    }
    std::string currentFolder;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (!ec) {
        currentFolder = PathToUtf8(current);
    }
    return RunBuildCli(arguments, ExecutableFolder(), currentFolder, std::cout);
}
