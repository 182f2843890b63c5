// SourceTrees.cpp: application root resolution and the source-tree tests
// and searches.
#include "build/SourceTrees.h"

#include "build/BuildPaths.h"
#include "core/AsciiText.h"
#include "core/PathText.h"

#include <algorithm>
#include <initializer_list>

namespace fs = std::filesystem;

namespace {

// Every entry exists below `dir`; the test stops at the first missing one.
bool HasEntries(const fs::path& dir, std::initializer_list<const char*> entries) {
    // An empty dir is refused before joining, because joining a relative entry onto an empty path
    // would test it against the current folder instead.
    if (dir.empty()) {
        return false;
    }
    return std::all_of(entries.begin(), entries.end(), [&](const char* entry) {
        // make_preferred turns the forward slashes in entries such as "src/app/tiny" into the
        // platform's separator, so one entry list serves every host.
        return EntryExists(dir / fs::path(entry).make_preferred());
    });
}

}  // namespace

bool IsDevKitComplete(const fs::path& dir, bool requireMicro) {
    if (!HasEntries(dir, {"CMakeLists.txt", "include", "src", "third_party"})) {
        return false;
    }
    // With requireMicro false the four base entries alone decide; with true, src/app/tiny must
    // also exist, tested only after the base entries pass.
    return !requireMicro || HasEntries(dir, {"src/app/tiny"});
}

bool HasStandaloneTree(const fs::path& dir) {
    return HasEntries(dir,
                      {"templates/Standalone_CMakeLists.txt", "include", "src", "third_party"});
}

bool IsSolutionSourceTree(const fs::path& dir) {
    return HasEntries(dir, {"include", "src/app/runtime", "src/audio", "src/core", "src/graphics",
                            "src/shader", "third_party"});
}

fs::path ResolveAppRoot(const fs::path& requested, const BuildHost& host) {
    const fs::path executableFolder = ParentFolder(host.executablePath());
    const fs::path currentFolder = host.currentFolder();
    // The order sets precedence: an explicit request wins over the program's folder, then its
    // parent, then the current folder. Each candidate passes by holding either a complete dev_kit
    // subfolder (micro not required) or a standalone tree itself.
    const fs::path candidates[] = {requested, executableFolder, ParentFolder(executableFolder),
                                   currentFolder};
    for (const fs::path& candidate : candidates) {
        if (!candidate.empty() &&
            (IsDevKitComplete(candidate / "dev_kit", false) || HasStandaloneTree(candidate))) {
            return candidate;
        }
    }
    // When no candidate passes, the first non-empty of requested, program folder and current
    // folder is returned unchecked, so callers still get a root to report in errors.
    if (!requested.empty()) {
        return requested;
    }
    if (!executableFolder.empty()) {
        return executableFolder;
    }
    return currentFolder;
}

fs::path FindStandaloneTree(const fs::path& start) {
    fs::path candidate = start;
    // Level 0 tests `start` itself, so at most six folders are tried; the loop ends early once
    // ParentFolder yields an empty path.
    for (int level = 0; level <= 5 && !candidate.empty(); ++level) {
        if (HasStandaloneTree(candidate)) {
            return candidate;
        }
        candidate = ParentFolder(candidate);
    }
    return {};
}

fs::path FindSolutionSourceTree(const fs::path& appRoot) {
    if (appRoot.empty()) {
        return {};
    }
    if (IsSolutionSourceTree(appRoot)) {
        return appRoot;
    }
    if (IsSolutionSourceTree(appRoot / "dev_kit")) {
        return appRoot / "dev_kit";
    }
    fs::path parent = appRoot;
    // Each of up to four parents is tested bare before its dev_kit subfolder, so a parent that is
    // itself a solution tree wins over the dev_kit inside it.
    for (int level = 0; level < 4; ++level) {
        parent = ParentFolder(parent);
        if (parent.empty()) {
            break;
        }
        if (IsSolutionSourceTree(parent)) {
            return parent;
        }
        if (IsSolutionSourceTree(parent / "dev_kit")) {
            return parent / "dev_kit";
        }
    }
    return {};
}

bool PathContains(const fs::path& path, const std::string& fragment) {
    // Both sides are lowered, so "Dev_Kit" matches a path holding "dev_kit"; an empty fragment is
    // found at offset 0.
    return AsciiLower(PathToUtf8(path)).find(AsciiLower(fragment)) != std::string::npos;
}
