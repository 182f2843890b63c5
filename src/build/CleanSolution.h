// CleanSolution.h: the clean solution folder a build leaves beside its
// output: the player's source tree and CMake file, the project with its
// assets, every scene and post shader as its own .hlsl file, and a README
// with the CMake commands for this build's options. Deleted and written anew
// at every export.
#pragma once

#include "build/BuildRequest.h"

#include <filesystem>
#include <string>

// cleanSolutionRoot (else the output's folder, else appRoot/build_exports)
// joined with the output's stem (else "QuorvalinDemo") + "_solution".
// Touches no file.
std::filesystem::path CleanSolutionDir(const BuildOptions& options);

// The README_SOLUTION.txt text for the build's options.
std::string CleanSolutionReadme(bool screensaverWrapper, bool micro, bool useCrinkler, bool staticRuntime);

// Writes the clean solution for `options` (appRoot already resolved) from
// the stage folder. `solutionFolder` is set first, before anything can fail.
// A folder that holds the project file or the application root is left
// alone and the export fails.
// Returns false with one message in `error`; never throws. What was written
// before a failure stays until the next export deletes it.
bool ExportCleanSolution(const BuildOptions& options, const std::filesystem::path& stageFolder,
                         bool screensaverWrapper, bool micro, bool useCrinkler, bool staticRuntime,
                         std::filesystem::path& solutionFolder, std::string& error);
