// BuildPrerequisites.h: which outside tools a build needs are present, and
// the one message that tells the user what is missing and how to set it up.
//
// The Build Settings window runs the check on its UI thread when a re-check
// is requested and enables Build Now only when the result is ready. The
// build itself finds its tools again.
#pragma once

#include "build/BuildHost.h"
#include "build/BuildRequest.h"

#include <filesystem>
#include <functional>
#include <string>

struct BuildPrerequisites {
    bool ready = false;          // no required tool is missing
    std::string message;         // empty when nothing is missing
    bool hasVisualStudio = false;
    bool hasWindowsSdk = false;
    bool hasCMake = false;
    bool hasDxc = false;
    bool hasCrinkler = false;
    bool hasNinja = false;
};

// The six checks, in the order they are listed. Each gets the resolved
// application root. DefaultPrerequisiteLookups() gives what a build on this
// platform really uses (Windows: vcvars64.bat, the Windows SDK, cmake.exe;
// POSIX: a C++ compiler, DirectX-Headers' d3d12.h, cmake); tests fake them.
struct PrerequisiteLookups {
    using Lookup = std::function<bool(const std::filesystem::path& resolvedRoot)>;
    Lookup visualStudio;
    Lookup windowsSdk;
    Lookup cmake;
    Lookup dxc;
    Lookup crinkler;
    Lookup ninja;
};
PrerequisiteLookups DefaultPrerequisiteLookups(const BuildHost& host = SystemBuildHost());

// Resolves `appRoot` (ResolveAppRoot), runs the checks and assembles the
// message. Missing Crinkler and Ninja are required only in ReleaseCrinkled;
// in Release a missing Crinkler is listed as optional and Ninja not at all.
BuildPrerequisites CheckBuildPrerequisites(const std::string& appRoot, BuildMode mode,
                                           const BuildHost& host = SystemBuildHost());
BuildPrerequisites CheckBuildPrerequisites(const std::string& appRoot, BuildMode mode,
                                           const PrerequisiteLookups& lookups,
                                           const BuildHost& host = SystemBuildHost());

// True when the shader compiler library (dxcompiler.dll; libdxcompiler.so on
// POSIX hosts) is found, searching in this order: the folders of PATH, then
// `resolvedRoot`, its build/bin, bin and dev_kit/bin. `found`, when given,
// receives the first hit (untouched when there is none).
bool FindDxcompiler(const std::filesystem::path& resolvedRoot, const BuildHost& host = SystemBuildHost(),
                    std::string* found = nullptr);
