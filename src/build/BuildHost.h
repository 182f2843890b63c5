// BuildHost.h: what the build pipeline's lookups read of the machine they
// run on: environment variables, the PATH separator, the program's own
// file, the current folder, the local clock and the tools' fixed install
// locations. SystemBuildHost() is the real machine; tests build a host of
// their own to pin each input (a fake PATH, a fake install tree).
#pragma once

#include "build/BuildTimestamp.h"
#include "build/platform/BuildPlatform.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct BuildHost {
    // The value of an environment variable (UTF-8), nullopt when unset.
    std::function<std::optional<std::string>(std::string_view)> environment;
    // The separator between PATH folders.
    char pathListSeparator = ';';
    // The full path of the running program; empty when unknown.
    std::function<std::filesystem::path()> executablePath;
    // The process's current folder; empty when it cannot be read.
    std::function<std::filesystem::path()> currentFolder;
    // The local clock that dates retired build roots.
    LocalClock clock;
    // Where installers put the tools.
    platform::ToolInstallLocations locations;
};

// The machine this program runs on. Safe to use from any thread.
const BuildHost& SystemBuildHost();
