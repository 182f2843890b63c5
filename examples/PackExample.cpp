// PackExample.cpp: a tool that writes an example project, with its compiled
// blobs, onto a copy of the player executable, as a release build does: the
// project file, the files it refers to and every blob below the project's
// assets/shaders folder (the vertex shader and the transitions, which the
// project file does not name).
//
// Usage: quorvalin_pack_example <player executable> <project.json> <output executable>
// (paths in any script: they are read from the platform's command line)
#include "core/PackExecutable.h"
#include "core/PathText.h"
#include "platform/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

int main() {
    const std::vector<std::string> argv = platform::CommandLineArguments();
    if (argv.size() != 4) {
        std::fprintf(stderr, "usage: quorvalin_pack_example <player executable> <project.json> <output executable>\n");
        return 2;
    }
    const fs::path project = PathFromUtf8(argv[2]);
    const fs::path shaders = project.parent_path() / "assets" / "shaders";
    std::vector<std::pair<std::string, std::string>> extras;
    std::error_code ec;
    for (fs::directory_iterator it(shaders, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".cso") {
            extras.emplace_back(PathToUtf8(it->path()), "assets/shaders/" + PathToUtf8(it->path().filename()));
        }
    }
    if (ec || extras.empty()) {
        std::fprintf(stderr, "pack example: no blobs in %s\n", PathToUtf8(shaders).c_str());
        return 1;
    }
    std::sort(extras.begin(), extras.end());  // the same pack from the same files
    std::string error;
    if (!PackExecutable(argv[1], argv[3], argv[2], extras, true, &error)) {
        std::fprintf(stderr, "pack example: %s\n", error.c_str());
        return 1;
    }
    std::printf("pack example: wrote %s with %zu blobs besides the project's files\n", argv[3].c_str(), extras.size());
    return 0;
}
