// FakeBuildHost.h: a build host for tests: environment variables from a
// map, a chosen PATH separator, pinned program path, current folder and
// clock, and a fake tree of install locations.
#pragma once

#include "build/BuildHost.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace build_test {

struct FakeMachine {
    std::map<std::string, std::string> environment;
    char separator = ':';
    std::filesystem::path executable;
    std::filesystem::path currentFolder;
    platform::LocalDateTime now{2026, 3, 4, 5, 6, 7};
    platform::ToolInstallLocations locations;

    // A host that reads the environment, program path, current folder and
    // clock of this machine at each call (a test may change them after
    // making the host); the locations are copied when it is made.
    BuildHost Host() const {
        BuildHost host;
        host.environment = [this](std::string_view name) -> std::optional<std::string> {
            const auto it = environment.find(std::string(name));
            if (it == environment.end()) {
                return std::nullopt;
            }
            return it->second;
        };
        host.pathListSeparator = separator;
        host.executablePath = [this] { return executable; };
        host.currentFolder = [this] { return currentFolder; };
        host.clock = [this] { return now; };
        host.locations = locations;
        return host;
    }
};

// Creates an empty file (and its folders).
inline void Touch(const std::filesystem::path& file) {
    testing_support::WriteFile(file, "");
}

// Writes an executable shell script.
inline void WriteScript(const std::filesystem::path& file, const std::string& body) {
    testing_support::WriteFile(file, "#!/bin/sh\n" + body);
    ::chmod(file.c_str(), 0755);
}

}  // namespace build_test
