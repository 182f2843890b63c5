// BuildHost.cpp: the real machine as the build pipeline's lookups see it.
#include "build/BuildHost.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

namespace {

// Environment, program path and current folder are lambdas read at each call, so later changes are
// seen. The separator and install locations are read once, here.
BuildHost MakeSystemBuildHost() {
    BuildHost host;
    host.environment = [](std::string_view name) { return platform::EnvironmentValue(name); };
    host.pathListSeparator = platform::PathListSeparator();
    host.executablePath = [] { return platform::ExecutablePath(); };
    host.currentFolder = [] {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::current_path(ec);
        // A failed read gives an empty path instead of throwing.
        return ec ? std::filesystem::path() : folder;
    };
    host.clock = platform::LocalTimeNow;
    host.locations = platform::FixedToolLocations();
    return host;
}

}  // namespace

const BuildHost& SystemBuildHost() {
    // Built once on first call; C++ makes this static initialization thread-safe.
    static const BuildHost host = MakeSystemBuildHost();
    return host;
}
