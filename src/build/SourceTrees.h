// SourceTrees.h: the application root and the three shapes of player source
// tree a build compiles from, with the searches that walk up parent folders
// to find them.
//
//   dev kit            CMakeLists.txt, include, src, third_party (+ src/app/tiny)
//   standalone tree    templates/Standalone_CMakeLists.txt, include, src, third_party
//   solution source    include, src/app/runtime, src/audio, src/core,
//                      src/graphics, src/shader, third_party
//
// The searches hold no state and never fail: they return an empty path.
#pragma once

#include "build/BuildHost.h"

#include <filesystem>
#include <string>

// The first of: `requested` (when not empty), the program's folder, that
// folder's parent, the current folder; that holds a complete dev_kit folder
// or a standalone tree. When none does: `requested`, else the program's
// folder, else the current folder (which may be empty).
std::filesystem::path ResolveAppRoot(const std::filesystem::path& requested,
                                     const BuildHost& host = SystemBuildHost());

bool IsDevKitComplete(const std::filesystem::path& dir, bool requireMicro);
bool HasStandaloneTree(const std::filesystem::path& dir);
bool IsSolutionSourceTree(const std::filesystem::path& dir);

// `start` and up to 5 parent folders; the first that HasStandaloneTree.
std::filesystem::path FindStandaloneTree(const std::filesystem::path& start);

// appRoot, appRoot/dev_kit, then for up to 4 parents p: p, p/dev_kit; the
// first that IsSolutionSourceTree.
std::filesystem::path FindSolutionSourceTree(const std::filesystem::path& appRoot);

// `fragment` occurs in `path`, ignoring the case of ASCII letters. An empty
// fragment is always found.
bool PathContains(const std::filesystem::path& path, const std::string& fragment);
