// BuildProfile.h: the values a build derives from its request before the
// first step: which player it builds, for which CPU, with which C runtime
// and linker, and the CMake build folder it uses inside the build root.
//
// Read by the steps that write the CMake cache, run CMake, precompile
// shaders and export the clean solution. Looks up no tools itself: the
// caller passes what tool discovery found.
#pragma once

#include "build/BuildRequest.h"

#include <string>

inline constexpr char kFullPlayerTarget[] = "QuorvalinPlayer";
inline constexpr char kScreenSaverTarget[] = "QuorvalinScreenSaver";

struct BuildProfile {
    bool budgeted = false;            // the size target is 64K..1024K
    bool micro = false;               // Micro-Demo, or any budget: the micro player is built
    bool screensaverWrapper = false;  // screen-saver target on the full player
    bool x86 = false;                 // micro player: 32-bit; full player: x64
    bool budgetProfile = false;       // the size-budget runtime profile
    bool staticRuntime = false;       // full player: static C runtime; micro: dynamic
    bool microDeveloper = false;      // micro developer overlay and tracing
    // Set by ApplyToolDiscovery. A link fallback may later clear useCrinkler;
    // useNinja keeps its value, because the CMake build folder keeps its
    // generator.
    bool useCrinkler = false;
    bool useNinja = false;
    std::string runtimeTarget;     // CMake target of the player that is built
    std::string runtimeExtension;  // ".scr" or ".exe"
};

// Everything that follows from the request alone. useCrinkler and useNinja
// stay false until ApplyToolDiscovery.
BuildProfile DeriveBuildProfile(const BuildOptions& options);

// Crinkler (and with it the Ninja generator) is used for a Release Crinkled
// micro build when both ninja.exe and crinkler.exe were found.
void ApplyToolDiscovery(BuildProfile& profile, BuildMode mode, bool ninjaFound, bool crinklerFound);

// Name of the CMake build folder inside the build root. Each generator and
// each micro flavour keeps a CMake cache of its own.
const char* CMakeBuildFolderName(const BuildProfile& profile);
