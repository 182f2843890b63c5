// BuildRoot.h: preparing the folder a build works in.
//
// A build root the pipeline created carries a marker file. An existing
// marked root is moved aside under a dated name (<name>_prev_YYYYMMDD_HHMMSS,
// plus _1, _2... while that name is taken) and a fresh one is created, so
// nothing of an earlier build is lost and nothing is deleted. A folder the
// build did not create is never moved: an empty one is adopted in place,
// anything else is refused, and so is a root holding the project, the
// application or the current folder.
#pragma once

#include "build/BuildHost.h"
#include "build/BuildRequest.h"

#include <filesystem>
#include <string>

// The marker's file name inside a build root.
inline constexpr char kBuildRootMarker[] = ".quorvalin_build_root";

// Folders a build makes inside its root, besides the CMake build folder
// (BuildProfile.h), the staged source (SourceStaging.h) and the clean
// solution (CleanSolution.h): the staged project with its assets and blobs,
// and the packaged demo's folder before it is zipped.
inline constexpr char kStageFolderName[] = "build_selfcontained_pack";
inline constexpr char kPackagedFolderName[] = "packaged_demo";

// What a build root must never contain (or be). Empty members are ignored.
struct BuildRootGuard {
    std::filesystem::path projectFile;
    std::filesystem::path appRoot;
    std::filesystem::path currentFolder;
};

// Prepares `root` as above. Logs "Existing build root moved to: <path>" when
// it moved one aside. On false `error` holds one message and nothing was
// moved, except after a failed creation (the old root stays moved aside).
// Runs on the build's thread.
bool PrepareBuildRoot(const std::filesystem::path& root, const BuildLogCallback& log,
                      std::string& error, const BuildRootGuard& guard,
                      const BuildHost& host = SystemBuildHost());
