// BuildDecisions.cpp: the Build Settings window's decisions over plain
// values (see BuildDecisions.h).
#include "editor/buildui/BuildDecisions.h"

#include "core/PathText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace Quorvalin {

namespace {

const char* EnabledText(bool on) { return on ? "Enabled" : "Disabled"; }

// Characters a Windows file name cannot hold become '_'; trailing dots and
// spaces go; a device name gets '_' so the file is not the device.
std::string SafeFileStem(std::string text) {
    // Each control character and each of the nine reserved characters becomes '_', so "A:B?"
    // becomes "A_B_".
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*/:<>?\\|", c) != nullptr) {
            c = '_';
        }
    }
    // Drops trailing dots and spaces, so "Demo. ." becomes "Demo".
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    // Windows takes "nul", "NUL.x" and "Nul .x" alike for the device.
    std::size_t base = std::min(text.find('.'), text.size());
    // base is the first dot's position, or the length if there is none. Spaces before it are
    // skipped, so "Nul .x" gives base 3 and the name part "Nul".
    while (base > 0 && text[base - 1] == ' ') {
        --base;
    }
    std::string upper = text.substr(0, base);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static constexpr std::array<const char*, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    // Only COM1 to COM9 and LPT1 to LPT9 count; "COM0" and "COM10" do not.
    const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                          upper[3] >= '1' && upper[3] <= '9';
    const bool device = numbered || std::find_if(kDevices.begin(), kDevices.end(), [&](const char* name) {
                                        return upper == name;
                                    }) != kDevices.end();
    // The '_' goes right after the name part: "con" becomes "con_", "NUL.x" becomes "NUL_.x" and
    // "Nul .x" becomes "Nul_ .x".
    if (device) {
        text.insert(base, 1, '_');
    }
    return text;
}

}  // namespace

// [SECTION] Settings ---------------------------------------------------------------

bool ShouldAutoSwitchToCrinkled(bool sizeChanged, bool modeChanged, int sizeTarget, int target, int mode,
                                const BuildPrerequisites& found) {
    // Requires a size or mode choice in this frame. A mode already set earlier is never switched
    // on its own.
    return (sizeChanged || modeChanged) &&
           (IsBudgeted(static_cast<SizeTarget>(sizeTarget)) || target == kMicroDemo) &&
           mode == static_cast<int>(BuildMode::Release) && found.hasCrinkler && found.hasNinja;
}

const char* LinkerText(int mode, const BuildPrerequisites& found) {
    // Tool availability matters only when the mode is Crinkled; any other mode reports the default
    // linker.
    if (mode != kCrinkled) {
        return "MSVC link.exe";
    }
    return found.hasCrinkler && found.hasNinja ? "Crinkler" : "Unavailable (missing Crinkler or Ninja)";
}

const char* DependencyTargetText(int target) {
    // Index 1 and any out-of-range index fall to the self-contained demo text.
    switch (target) {
    case 0: return "Packaged Demo (.zip)";
    case 2: return "Self-Contained Screen Saver (.scr)";
    case 3: return "Micro-Demo (.exe)";
    default: return "Self-Contained Demo (.exe)";
    }
}

// [SECTION] Dependencies -------------------------------------------------------------

std::vector<DependencyRow> DependencyRows(const BuildPrerequisites& found, int mode,
                                          const std::string& applicationRoot) {
    // The first four rows are always required; the last two are required only in Crinkled mode.
    const bool crinkled = mode == kCrinkled;
    // The fifth row opens a file under applicationRoot; the others open pages.
    return {
        {"Visual Studio C++ Build Tools", true, found.hasVisualStudio, "Install",
         "https://visualstudio.microsoft.com/downloads/"},
        {"Windows SDK", true, found.hasWindowsSdk, "Install",
         "https://developer.microsoft.com/windows/downloads/windows-sdk/"},
        {"CMake", true, found.hasCMake, "Install", "https://cmake.org/download/"},
        {"DXC Runtime (dxcompiler.dll)", true, found.hasDxc, "Download",
         "https://github.com/microsoft/DirectXShaderCompiler/releases"},
        {"Crinkler", crinkled, found.hasCrinkler, "Setup Guide",
         PathToUtf8(PathFromUtf8(applicationRoot) / "README-CRINKLER.txt")},
        {"Ninja", crinkled, found.hasNinja, "Install", "https://github.com/ninja-build/ninja/releases"},
    };
}

// [SECTION] Micro conflicts ----------------------------------------------------------

void ToggleKept(std::vector<std::string>& kept, const std::string& id) {
    // Removing erases every copy of the id, so a list holding duplicates loses them all in one
    // click.
    if (std::find(kept.begin(), kept.end(), id) != kept.end()) {
        kept.erase(std::remove(kept.begin(), kept.end(), id), kept.end());
    } else {
        kept.push_back(id);
    }
}

void KeepFirstCandidates(std::vector<std::string>& kept, const SharedFunctionConflict& group, KeepChoice choice) {
    // With fewer than two candidates the list is left as it was.
    if (group.candidates.size() < 2) {
        return;
    }
    const std::string& left = group.candidates[0].id;
    const std::string& right = group.candidates[1].id;
    switch (choice) {
    // Replaces the whole list, dropping any other kept ids.
    case KeepChoice::Left: kept = {left}; break;
    case KeepChoice::Right: kept = {right}; break;
    case KeepChoice::Both: kept = {left, right}; break;
    }
}

void KeepAllCandidates(KeepEntrypointMap& keep, const std::vector<SharedFunctionConflict>& groups) {
    for (const SharedFunctionConflict& group : groups) {
        // operator[] creates an entry for a group that has none. Entries whose key matches no
        // group are left alone.
        std::vector<std::string>& kept = keep[group.key];
        kept.clear();
        for (const SharedFunctionCandidate& candidate : group.candidates) {
            kept.push_back(candidate.id);
        }
    }
}

int CountUnresolvedConflicts(const std::vector<SharedFunctionConflict>& groups, const KeepEntrypointMap& keep) {
    return static_cast<int>(std::count_if(groups.begin(), groups.end(), [&](const SharedFunctionConflict& group) {
        // find adds no entry, unlike operator[], so keep is not changed.
        const auto it = keep.find(group.key);
        return it == keep.end() || it->second.empty();
    }));
}

bool RefreshConflictsForBuild(const std::string& projectPath, MicroConflictState& state) {
    // Emptied keys are recorded before the rebuild because the rebuild may fill those lists again.
    std::vector<std::string> emptied;
    for (const auto& [key, kept] : state.keepEntrypoints) {
        if (kept.empty()) {
            emptied.push_back(key);
        }
    }
    state.microConflictsReanalyze = true;
    RebuildMicroConflicts(projectPath, state);
    // Counted before the emptied groups are cleared again; the loop below then corrects the
    // result.
    bool resolved = CountUnresolvedConflicts(state.microConflicts, state.keepEntrypoints) == 0;
    for (const std::string& key : emptied) {
        const bool stillThere = std::any_of(state.microConflicts.begin(), state.microConflicts.end(),
                                            [&](const SharedFunctionConflict& group) { return group.key == key; });
        // Only keys still present are emptied again. If "f" was emptied and the rebuild lists "f"
        // again, its list is cleared and the result is false.
        if (stillThere) {
            state.keepEntrypoints[key].clear();
            resolved = false;
        }
    }
    return resolved;
}

// [SECTION] Build Now ------------------------------------------------------------------

std::string BuildOutputName(const std::string& demoTitle, const std::string& projectPath) {
    // "Untitled Demo" is treated as having no title.
    if (!demoTitle.empty() && demoTitle != "Untitled Demo") {
        std::string name = SafeFileStem(demoTitle);
        // A title made only of dots or spaces, such as "...", becomes empty, so the name falls
        // back to the project stem.
        if (!name.empty()) {
            return name;
        }
    }
    std::string stem = SafeFileStem(PathToUtf8(PathFromUtf8(projectPath).stem()));
    // An empty stem gives "demo".
    return stem.empty() ? std::string("demo") : stem;
}

const char* BuildOutputExtension(int target) {
    switch (target) {
    // Index 1 and any other index give ".exe".
    case 0: return ".zip";
    case 2: return ".scr";
    default: return ".exe";
    }
}

std::string BuildOutputBinaryPath(const std::string& cleanSolutionRoot, const std::string& name, int target) {
    // The extension is appended to the name before joining, so a name such as "v1.2" still gets
    // ".exe".
    return PathToUtf8(PathFromUtf8(cleanSolutionRoot) / PathFromUtf8(name + BuildOutputExtension(target)));
}

std::string BuildConsoleHeader(const BuildHeaderInputs& inputs) {
    const BuildSettingsValues& s = inputs.settings;
    const char* outputType = s.target == 0   ? "Packaged Demo (.zip)"
                             : s.target == 2 ? "Screen Saver (.scr)"
                                             : "Executable (.exe)";
    std::string text = "Initializing Build Process...\n";
    // Any mode other than kCrinkled prints as "Release".
    text += std::string("Build Mode: ") + (s.mode == kCrinkled ? "Release Crinkled" : "Release") + "\n";
    text += std::string("Size Target: ") + SizeTargetName(static_cast<SizeTarget>(s.sizeTarget)) + "\n";
    text += std::string("Restricted Compact Track: ") + EnabledText(s.restrictedCompactTrack) + "\n";
    text += std::string("Runtime Debug Logs: ") + EnabledText(s.runtimeDebugLog) + "\n";
    text += std::string("Compact Track Debug Logs: ") + EnabledText(s.compactTrackDebugLog) + "\n";
    text += std::string("Output Type: ") + outputType + "\n";
    text += "Clean Solution Root: " + s.cleanSolutionRoot + "\n";
    text += "Output Binary: " + inputs.outputBinary + "\n";
    if (inputs.modeAutoSwitched) {
        text += "Build Mode Auto-Switch: Release -> Release Crinkled (size budget with Crinkler+Ninja detected)\n";
    }
    return text;
}

BuildNowBlock BuildNowBlockReason(bool prerequisitesReady, const std::string& cleanSolutionRoot, bool buildRunning) {
    // Checks run in a fixed order and the first match is the reason. With an empty root, a running
    // build and missing tools, the result is SetSolutionRoot.
    if (cleanSolutionRoot.empty()) {
        return BuildNowBlock::SetSolutionRoot;
    }
    if (!prerequisitesReady) {
        return BuildNowBlock::InstallDependencies;
    }
    return buildRunning ? BuildNowBlock::BuildRunning : BuildNowBlock::None;
}

const char* BuildNowBlockText(BuildNowBlock block) {
    switch (block) {
    case BuildNowBlock::SetSolutionRoot: return "Set Solution Root to enable build.";
    case BuildNowBlock::InstallDependencies: return "Install missing required dependencies to enable build.";
    case BuildNowBlock::BuildRunning: return "Build already running.";
    case BuildNowBlock::None: break;
    }
    // None, and any value outside the enum, yields the empty string.
    return "";
}

const char* BuildingDots(float seconds) {
    static constexpr std::array<const char*, 4> kDots = {".   ", "..  ", "... ", "...."};
    // Negative values fail the comparison, NaN fails it as well, and infinity is caught by
    // isfinite.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
        return kDots[0];
    }
    // The step is the half-second count modulo 4: 1.3 s gives floor(2.6) = 2 and "... ", and 2.1 s
    // gives floor(4.2) = 4, which wraps to 0 and ".   ".
    return kDots[static_cast<std::size_t>(std::fmod(std::floor(seconds / 0.5f), 4.0f))];
}

}  // namespace Quorvalin
