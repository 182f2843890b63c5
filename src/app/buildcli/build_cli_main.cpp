// build_cli_main.cpp: QuorvalinBuildCli's entry point: the arguments, the
// program's and the current folder, standard output; the exit code of the
// build (0 built, 1 failed, 2 usage).
#include "BuildCliOptions.h"
#include "ExecutableFolder.h"

#include "core/PathText.h"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    std::string currentFolder;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (!ec) {
        currentFolder = PathToUtf8(current);
    }
    return RunBuildCli(arguments, ExecutableFolder(), currentFolder, std::cout);
}
