// BuildConfigCache.h: the CMake initial cache file ("-C") with which the
// build configures the player's CMake project: which runtime, the debug
// switches, the C runtime, Crinkler as the linker and the Ninja program.
//
// The same bytes on every host. The player's CMake project (the standalone
// template) defines every option written here.
#pragma once

#include "build/BuildRequest.h"

#include <filesystem>
#include <ostream>
#include <string>

inline constexpr char kBuildConfigCacheName[] = "quorvalin_build_config.cmake";

// The caller's settings, read at each write, so a link fallback can change
// the Crinkler path and write again.
struct BuildConfigCacheInputs {
    std::filesystem::path cachePath;  // <CMake build folder>/quorvalin_build_config.cmake
    bool micro = false;
    bool budgetProfile = false;
    bool microDeveloper = false;
    BuildOptions options;  // read: runtimeDebugLog, compactTrackDebugLog
    bool staticRuntime = false;
    std::string crinklerPath;
    bool useNinja = false;
    std::string ninjaPath;
};

// One string line: set(NAME "value" CACHE STRING "" FORCE), every backslash
// of the value turned into a forward slash, nothing else escaped.
void AppendCacheString(std::ostream& stream, const std::string& name, const std::string& value);

// The whole file text for `inputs` with or without Crinkler.
std::string BuildConfigCacheText(const BuildConfigCacheInputs& inputs, bool useCrinkler);

// Replaces the cache file with BuildConfigCacheText. False when it cannot be
// written; the previous file then stays as it was. The folder must exist.
bool WriteBuildConfigCache(const BuildConfigCacheInputs& inputs, bool useCrinkler);
