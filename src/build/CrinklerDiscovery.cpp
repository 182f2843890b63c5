// CrinklerDiscovery.cpp: the Crinkler searches.
#include "build/CrinklerDiscovery.h"

#include "build/BuildPaths.h"
#include "build/HlslText.h"
#include "build/PathSearch.h"
#include "build/SourceTrees.h"
#include "core/PathText.h"

namespace fs = std::filesystem;

namespace {

// Parent levels of the application root searched for bundled copies.
constexpr int kCrinklerTreeLevels = 6;

// Environment values this long or longer are not taken.
constexpr std::size_t kEnvironmentValueLimit = 260;

}  // namespace

// Order decides the result, because FindCrinkler keeps the first existing entry. For a base B, the
// six names under B/dev_kit/third_party come before the six under B/third_party. Within each,
// Win32 comes before Win64 and the bare file, and the lowercase spelling before the capitalised
// one.
void CollectBundledCrinklerCandidates(const fs::path& base, std::vector<fs::path>& candidates) {
    if (base.empty()) {
        return;
    }
    for (const fs::path& place : {base / "dev_kit" / "third_party", base / "third_party"}) {
        candidates.push_back(place / "crinkler" / "Win32" / "crinkler.exe");
        candidates.push_back(place / "Crinkler" / "Win32" / "Crinkler.exe");
        candidates.push_back(place / "crinkler" / "Win64" / "crinkler.exe");
        candidates.push_back(place / "Crinkler" / "Win64" / "Crinkler.exe");
        candidates.push_back(place / "crinkler.exe");
        candidates.push_back(place / "Crinkler.exe");
    }
}

std::string NormalizePath(const fs::path& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    // When the absolute form cannot be built, the path is returned as given, only converted to
    // UTF-8.
    const fs::path absolute = fs::absolute(path, ec);
    if (ec || absolute.empty()) {
        return PathToUtf8(path);
    }
    // The full path name the OS would give: dots resolved by text only.
    return PathToUtf8(absolute.lexically_normal());
}

bool FindCrinklerFromEnvironment(const std::string& name, std::string& crinklerPath,
                                 const BuildHost& host) {
    const std::optional<std::string> raw = host.environment(name);
    // The length check runs before trimming, so padding counts: 255 characters plus five trailing
    // spaces makes 260 and is rejected.
    if (!raw || raw->empty() || raw->size() >= kEnvironmentValueLimit) {
        return false;
    }
    const std::string value = TrimWhitespace(*raw);
    if (value.empty()) {
        return false;
    }
    const fs::path path = PathFromUtf8(value);
    if (IsFolder(path)) {
        // Only this spelling is tried inside a folder.
        const fs::path inside = path / "crinkler.exe";
        if (!EntryExists(inside)) {
            return false;
        }
        // A folder value succeeds only through the lowercase crinkler.exe inside it, and the
        // result is lexically normalised.
        crinklerPath = NormalizePath(inside);
        return true;
    }
    if (!EntryExists(path)) {
        return false;
    }
    // The executable itself, under whatever name.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    crinklerPath = (ec || absolute.empty()) ? value : PathToUtf8(absolute);
    return true;
}

bool FindCrinkler(const fs::path& appRoot, std::string& crinklerPath, const BuildHost& host) {
    std::vector<fs::path> candidates;
    fs::path base = appRoot;
    // Level 0 is appRoot itself, followed by up to six parents. That gives at most seven bases, or
    // 84 candidates. The walk stops early once ParentFolder yields an empty path.
    for (int level = 0; level <= kCrinklerTreeLevels && !base.empty(); ++level) {
        CollectBundledCrinklerCandidates(base, candidates);
        base = ParentFolder(base);
    }
    // Every candidate is gathered before any existence check, so a copy nearer to appRoot always
    // wins over one higher up.
    for (const fs::path& candidate : candidates) {
        if (EntryExists(candidate)) {
            crinklerPath = NormalizePath(candidate);
            return true;
        }
    }
    // These sources are tried in order and stop at the first success. A failed environment lookup
    // leaves crinklerPath untouched.
    if (FindCrinklerFromEnvironment(kCrinklerVariable, crinklerPath, host) ||
        FindCrinklerFromEnvironment(kCrinklerPathVariable, crinklerPath, host) ||
        FindOnPath("crinkler.exe", crinklerPath, host)) {
        return true;
    }
    for (const fs::path& installed : host.locations.crinklerFiles) {
        if (EntryExists(installed)) {
            // Install locations are stored exactly as listed, without normalisation.
            crinklerPath = PathToUtf8(installed);
            return true;
        }
    }
    return false;
}

std::string FindBundledCrinklerFallback(const fs::path& sourceTree, const fs::path& appRoot,
                                        bool x86) {
    // The bases are tried in this order. An empty entry, such as a missing standalone tree, is
    // skipped.
    const fs::path bases[] = {sourceTree, FindStandaloneTree(appRoot), appRoot};
    const char* architecture = x86 ? "Win32" : "Win64";
    for (const fs::path& base : bases) {
        if (base.empty()) {
            continue;
        }
        const fs::path thirdParty = base / "third_party";
        // Only the requested architecture's folder and the bare third_party folder are tried, with
        // no dev_kit level. The hit is returned as joined, not made absolute.
        const fs::path candidates[] = {
            thirdParty / "crinkler" / architecture / "crinkler.exe",
            thirdParty / "Crinkler" / architecture / "crinkler.exe",
            thirdParty / "Crinkler" / architecture / "Crinkler.exe",
            thirdParty / "crinkler.exe",
            thirdParty / "Crinkler.exe",
        };
        for (const fs::path& candidate : candidates) {
            if (EntryExists(candidate)) {
                return PathToUtf8(candidate);
            }
        }
    }
    return {};
}
