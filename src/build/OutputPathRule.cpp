// OutputPathRule.cpp: the paths a build's artifact must never replace.
#include "build/OutputPathRule.h"

#include "build/BuildPaths.h"
#include "build/BuildProfile.h"
#include "build/BuildRoot.h"
#include "build/SourceStaging.h"
#include "core/PathText.h"

namespace fs = std::filesystem;

namespace {

// Each path lying inside or at the other means both name the same entry.
bool SamePath(const fs::path& a, const fs::path& b) {
    return IsSameOrInside(a, b) && IsSameOrInside(b, a);
}

// A name the build itself makes at the top of its root.
bool IsBuildRootEntry(const fs::path& name) {
    // One profile per configuration whose CMake build folder name counts as the build's own:
    // Ninja, micro developer, micro, and the default full build.
    BuildProfile ninja;
    ninja.useNinja = true;
    BuildProfile microDeveloper;
    microDeveloper.micro = microDeveloper.microDeveloper = true;
    BuildProfile micro;
    micro.micro = true;
    const BuildProfile full;
    for (const char* own : {kBuildRootMarker, kStageFolderName, kPackagedFolderName, kIsolatedSourceFolder,
                            CMakeBuildFolderName(ninja), CMakeBuildFolderName(microDeveloper),
                            CMakeBuildFolderName(micro), CMakeBuildFolderName(full)}) {
        // Names are compared the way the file system compares them, not byte for byte.
        if (SameName(name, PathFromUtf8(own))) {
            return true;
        }
    }
    return false;
}

}  // namespace

fs::path ProjectUserFilePath(const fs::path& projectFile) {
    // For example, project.json gives project.quorvalin.user.json in the same folder.
    return projectFile.parent_path() / PathFromUtf8(PathToUtf8(projectFile.stem()) + ".quorvalin.user.json");
}

bool CheckOutputPath(const fs::path& output, const fs::path& projectFile, const fs::path& buildRoot,
                     std::string& error) {
    if (output.empty()) {
        return true;
    }
    // `target` is resolved for the comparisons, while messages show `output` as the user gave it.
    const fs::path target = ResolvedPath(output);
    const std::string shown = PathToUtf8(output);

    bool inBuildRoot = false;
    if (!buildRoot.empty()) {
        const fs::path root = ResolvedPath(buildRoot);
        inBuildRoot = IsSameOrInside(target, root);
        // With root R, R/demo.exe is at the top. R/stage/x.exe is below the top, and R itself is
        // not at the top, so both are refused. A top-level name the build makes is refused too.
        const bool atTop = inBuildRoot && !SamePath(target, root) && SamePath(ParentFolder(target), root);
        if (inBuildRoot && (!atTop || IsBuildRootEntry(target.filename()))) {
            error = "Output lies inside the build's own folders in the build root: " + shown +
                    ". Choose a new file directly in the build root or outside it.";
            return false;
        }
    }
    if (projectFile.empty()) {
        return true;
    }
    const fs::path project = ResolvedPath(projectFile);
    if (SamePath(target, project)) {
        error = "Output would replace the project file: " + shown + ". Choose another output file.";
        return false;
    }
    // The user file is refused whether or not it exists yet.
    if (SamePath(target, ResolvedPath(ProjectUserFilePath(projectFile)))) {
        error = "Output would replace the project's user file: " + shown + ". Choose another output file.";
        return false;
    }
    // Only an existing entry is refused, so a new file under the project passes. Paths in the
    // build root were already settled above.
    if (!inBuildRoot && IsSameOrInside(target, ParentFolder(project)) && EntryExists(output)) {
        error = "Output would replace a file of the project: " + shown +
                ". Choose a new file name or a folder outside the project.";
        return false;
    }
    return true;
}
