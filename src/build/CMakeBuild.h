// CMakeBuild.h: configuring and building the player's CMake project (steps
// 1 and 2 of a build) with the developer environment before them and the
// whole chain of retries after a failure: default toolset, vcvarsall, the
// bundled Crinkler, conservative Crinkler settings, the standard linker and
// finally a Debug build.
//
// Every command runs through a CommandRunnerSeam and every tool lookup
// through ToolchainLookups, so tests drive each path with fakes.
#pragma once

#include "build/BuildConfigCache.h"
#include "build/BuildProfile.h"
#include "build/CommandRunner.h"

#include <filesystem>
#include <functional>
#include <string>

// The tool lookups the developer environment and the Crinkler fallback need.
// Each answers an empty text (or false) when nothing is found.
struct ToolchainLookups {
    std::function<std::string()> findVcvars32;
    std::function<std::string()> findVcvarsall;
    // Whether the installation of `vcvarsScript` holds an MSVC toolset whose
    // version starts with `versionPrefix`.
    std::function<bool(const std::string& vcvarsScript, const std::string& versionPrefix)> hasMsvcToolset;
    // A crinkler.exe inside the source or application tree, or empty.
    std::function<std::string(const std::filesystem::path& sourceTree, const std::filesystem::path& appRoot,
                              bool x86)>
        findBundledCrinklerFallback;
};

struct CMakeBuildInputs {
    std::string cmakeProgram;  // full path, or the bare name "cmake"
    std::filesystem::path sourceTree;
    std::filesystem::path buildFolder;
    std::filesystem::path appRoot;
    WindowsSdkBundle sdk;
    BuildMode mode = BuildMode::Release;
    // The shell dialect's generator: Ninja when the host has it, else Unix
    // Makefiles. Unused by the batch dialect.
    bool hostNinjaFound = false;
};

// What the chain leaves behind for the later steps.
struct CMakeBuildOutcome {
    bool builtDebug = false;  // the Release build failed and the Debug one made the player
};

// The configure command line's generator part, per dialect.
std::string CMakeGeneratorArguments(ScriptDialect dialect, const BuildProfile& profile, bool hostNinjaFound);

// Runs the developer environment step, configure and build with their
// retries. `cache` (already written once) and `profile` are updated in place
// by the Crinkler fallbacks: the bundled Crinkler path, and useCrinkler
// switched off by the standard-linker fallback. Returns true when the player
// was built; every line it logs is the build's.
bool ConfigureAndBuild(const CMakeBuildInputs& inputs, BuildConfigCacheInputs& cache, BuildProfile& profile,
                       CommandRunnerSeam& runner, const ToolchainLookups& lookups, const BuildLogCallback& log,
                       CMakeBuildOutcome& outcome);
