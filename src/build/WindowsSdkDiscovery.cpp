// WindowsSdkDiscovery.cpp: SDK bundles and the installed Windows Kits.
#include "build/WindowsSdkDiscovery.h"

#include "build/BuildPaths.h"
#include "core/PathText.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Names of the folders directly inside `folder`; nothing when it cannot be
// listed.
std::vector<fs::path> SubfolderNames(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; an error while
    // advancing ends the loop, and the names read before it are still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // directory_entry::is_directory follows symbolic links, so a link to a folder is listed;
        // an entry whose type cannot be read is skipped rather than failing the listing.
        if (it->is_directory(typeError) && !typeError) {
            names.push_back(it->path().filename());
        }
    }
    return names;
}

// All the files one version of a bundle needs.
bool IsCompleteVersion(const fs::path& root, const fs::path& version) {
    const fs::path include = root / "Include" / version;
    const fs::path lib = root / "Lib" / version;
    const fs::path bin = root / "bin" / version;
    const fs::path required[] = {
        include / "um" / "d3d12.h",
        lib / "um" / "x86" / "kernel32.lib",
        lib / "um" / "x64" / "kernel32.lib",
        lib / "ucrt" / "x86" / "ucrt.lib",
        lib / "ucrt" / "x64" / "ucrt.lib",
        bin / "x86" / "rc.exe",
        bin / "x64" / "rc.exe",
    };
    // all_of stops at the first missing file, and one missing file rejects the whole version, so
    // the caller moves on to the next older one.
    return std::all_of(std::begin(required), std::end(required),
                       [](const fs::path& file) { return EntryExists(file); });
}

}  // namespace

std::vector<fs::path> SdkBundleRoots(const fs::path& root) {
    return {root / "third_party" / "windows_sdk_bundle", root / "windows_sdk_bundle"};
}

// Example: "10.0.22621.0" is the greater text than "10.0.19041.0", so std::sort with this
// comparator puts 22621 first.
bool CompareSdkVersionPaths(const fs::path& a, const fs::path& b) {
    // std::string compares as unsigned bytes (char_traits<char>::lt), and a
    // prefix is the smaller: exactly the order wanted, reversed.
    return PathToUtf8(a) > PathToUtf8(b);
}

bool FindWindowsSdkBundle(const fs::path& root, WindowsSdkBundle& bundle) {
    // A place lacking any of Include, Lib or bin is skipped without looking at its versions; the
    // first place that yields a complete version ends the search.
    for (const fs::path& candidate : SdkBundleRoots(root)) {
        if (!EntryExists(candidate / "Include") || !EntryExists(candidate / "Lib") ||
            !EntryExists(candidate / "bin")) {
            continue;
        }
        // Version names come from Include only; a version present there but missing under Lib or
        // bin fails IsCompleteVersion below.
        std::vector<fs::path> versions = SubfolderNames(candidate / "Include");
        std::sort(versions.begin(), versions.end(), CompareSdkVersionPaths);
        for (const fs::path& version : versions) {
            if (!IsCompleteVersion(candidate, version)) {
                continue;
            }
            // The out value is written only here, after every check passed, which is what leaves
            // it untouched on false.
            bundle.found = true;
            bundle.root = candidate;
            bundle.includeFolder = candidate / "Include" / version;
            bundle.libraryFolder = candidate / "Lib" / version;
            bundle.toolFolder = candidate / "bin" / version;
            bundle.version = PathToUtf8(version);
            return true;
        }
    }
    return false;
}

bool DetectWindowsSdk(const fs::path& root, std::string& bundleRoot) {
    WindowsSdkBundle bundle;
    if (!FindWindowsSdkBundle(root, bundle)) {
        return false;
    }
    bundleRoot = PathToUtf8(bundle.root);
    return true;
}

bool HasInstalledWindowsSdk(std::string& includeFolder, const BuildHost& host) {
    const fs::path& kits = host.locations.windowsKitsInclude;
    if (!EntryExists(kits)) {
        return false;
    }
    // Unlike the bundle search these folders are not sorted, so the first listed version holding
    // d3d12.h wins, not the newest.
    for (const fs::path& version : SubfolderNames(kits)) {
        const fs::path folder = kits / version;
        if (EntryExists(folder / "um" / "d3d12.h")) {
            includeFolder = PathToUtf8(folder);
            return true;
        }
    }
    return false;
}
