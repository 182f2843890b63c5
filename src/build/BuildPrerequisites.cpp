// BuildPrerequisites.cpp: the prerequisite checks and their message.
#include "build/BuildPrerequisites.h"

#include "build/BuildPaths.h"
#include "build/CrinklerDiscovery.h"
#include "build/PathSearch.h"
#include "build/SourceTrees.h"
#include "build/WindowsSdkDiscovery.h"
#include "build/platform/PrerequisiteRows.h"
#include "core/PathText.h"
#include "platform/DynamicLibrary.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kCMakeGuidance[] = "Install CMake from https://cmake.org/download/ and add it to PATH.";

// Each entry becomes one line, " - entry" and a newline.
void AppendList(std::string& message, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        message += " - " + line + "\n";
    }
}

}  // namespace

// PATH comes first. Otherwise four fixed places under resolvedRoot are tried in order: the root
// itself, build/bin, bin and dev_kit/bin, and the first existing one wins. With an empty root only
// PATH is searched. `found` is optional and written only on success.
bool FindDxcompiler(const fs::path& resolvedRoot, const BuildHost& host, std::string* found) {
    const std::string name = platform::LibraryFileName("dxcompiler");
    std::string hit;
    if (FindOnPath(name, hit, host)) {
        if (found) {
            *found = hit;
        }
        return true;
    }
    if (resolvedRoot.empty()) {
        return false;
    }
    const fs::path file = PathFromUtf8(name);
    for (const fs::path& candidate : {resolvedRoot / file, resolvedRoot / "build" / "bin" / file,
                                      resolvedRoot / "bin" / file, resolvedRoot / "dev_kit" / "bin" / file}) {
        if (EntryExists(candidate)) {
            if (found) {
                *found = PathToUtf8(candidate);
            }
            return true;
        }
    }
    return false;
}

PrerequisiteLookups DefaultPrerequisiteLookups(const BuildHost& host) {
    PrerequisiteLookups lookups;
    // Every lambda copies host, so the lookups stay usable after the caller's host is gone;
    // lookups that ignore the root leave the parameter unnamed.
    lookups.visualStudio = [host](const fs::path&) { return HasCompilerTools(host); };
    // Platform SDK headers or an SDK bundle under the root both satisfy this; the bundle location
    // is discarded.
    lookups.windowsSdk = [host](const fs::path& root) {
        std::string bundleRoot;
        return HasPlatformSdkHeaders(host) || DetectWindowsSdk(root, bundleRoot);
    };
    // CMake counts when it is on PATH or at the fixed default install location.
    lookups.cmake = [host](const fs::path&) {
        return IsOnPath(platform::CMakeProgramName(), host) ||
               EntryExists(host.locations.defaultCMake);
    };
    lookups.dxc = [host](const fs::path& root) { return FindDxcompiler(root, host); };
    // Only whether a Crinkler path is found matters here; the path itself is dropped.
    lookups.crinkler = [host](const fs::path& root) {
        std::string crinklerPath;
        return FindCrinkler(root, crinklerPath, host);
    };
    lookups.ninja = [host](const fs::path&) {
        return IsOnPath(platform::NinjaProgramName(), host);
    };
    return lookups;
}

// Uses the real lookups; callers such as tests can pass their own to the overload below.
BuildPrerequisites CheckBuildPrerequisites(const std::string& appRoot, BuildMode mode,
                                           const BuildHost& host) {
    return CheckBuildPrerequisites(appRoot, mode, DefaultPrerequisiteLookups(host), host);
}

BuildPrerequisites CheckBuildPrerequisites(const std::string& appRoot, BuildMode mode,
                                           const PrerequisiteLookups& lookups,
                                           const BuildHost& host) {
    // The app root is resolved once, and every lookup receives that same root.
    const fs::path root = ResolveAppRoot(PathFromUtf8(appRoot), host);
    // Only ReleaseCrinkled makes Crinkler and Ninja required.
    const bool crinkled = mode == BuildMode::ReleaseCrinkled;

    BuildPrerequisites result;
    std::vector<std::string> required;
    std::vector<std::string> optional;
    std::vector<std::string> guidance;

    // All six lookups always run in this fixed order, so every has-flag is filled and message
    // lines keep this order even after an earlier failure.
    result.hasVisualStudio = lookups.visualStudio(root);
    if (!result.hasVisualStudio) {
        required.push_back("Visual Studio C++ Build Tools (vcvars64.bat)");
        guidance.push_back("Install Visual Studio 2022 with 'Desktop development with C++'.");
    }
    result.hasWindowsSdk = lookups.windowsSdk(root);
    if (!result.hasWindowsSdk) {
        required.push_back("Windows SDK 10 (d3d12.h)");
        guidance.push_back("Install Windows 10/11 SDK via Visual Studio Installer.");
        guidance.push_back(
            "Or create a local SDK bundle in third_party/windows_sdk_bundle "
            "(tools/bundle_windows_sdk.ps1).");
    }
    result.hasCMake = lookups.cmake(root);
    if (!result.hasCMake) {
        required.push_back("CMake");
        guidance.push_back(kCMakeGuidance);
    }
    result.hasDxc = lookups.dxc(root);
    if (!result.hasDxc) {
        required.push_back("DXC (dxcompiler.dll)");
        guidance.push_back(
            "Install DirectX Shader Compiler or place dxcompiler.dll next to the editor "
            "executable.");
    }
    // A missing Crinkler is required in crinkled mode and only optional otherwise, each case with
    // its own guidance.
    result.hasCrinkler = lookups.crinkler(root);
    if (!result.hasCrinkler) {
        if (crinkled) {
            required.push_back("Crinkler (crinkler.exe)");
            guidance.push_back("See README-CRINKLER.txt for setup instructions.");
            guidance.push_back(
                "Set QUORVALIN_CRINKLER or CRINKLER_PATH to crinkler.exe (or its folder).");
        } else {
            optional.push_back("Crinkler (optional, for size-optimized builds)");
            guidance.push_back(
                "Set QUORVALIN_CRINKLER or CRINKLER_PATH to the Crinkler folder or crinkler.exe.");
        }
    }
    result.hasNinja = lookups.ninja(root);
    // Outside crinkled mode a missing Ninja adds no line; hasNinja still records it.
    if (!result.hasNinja && crinkled) {
        required.push_back("Ninja (ninja.exe)");
        guidance.push_back("Install Ninja and ensure ninja.exe is on PATH.");
    }

    // Any required tool missing makes ready false. For example, a release build missing only CMake
    // yields the heading, " - CMake", the setup guidance line for CMake, then the restart advice.
    if (!required.empty()) {
        result.ready = false;
        result.message = "Missing build prerequisites:\n";
        AppendList(result.message, required);
        if (!guidance.empty()) {
            result.message += "\nSetup guidance:\n";
            AppendList(result.message, guidance);
        }
        result.message += "\nAfter installing, restart the editor and try again.";
    } else if (!optional.empty()) {
        result.ready = true;
        result.message = "Optional tools not found:\n";
        AppendList(result.message, optional);
        if (!guidance.empty()) {
            result.message += "\nSetup guidance:\n";
            AppendList(result.message, guidance);
        }
        result.message += "\nYou can still build, but output may be larger.";
    } else {
        result.ready = true;
    }
    return result;
}
