// PresetLibrary.h: the IDE's catalogue of ready-made HLSL sources.
//
// Four categories ("scenes", "postfx", "compute", "transitions"), each the
// .hlsl files of one folder of the workspace (<workspace>/presets/<name>),
// seeded from the application's editor_assets/presets/<name> before every
// scan and never overwriting the user's copies. One process-wide library on
// the UI thread; the free functions act on it. Paths and texts are UTF-8.
// Nothing here reports errors: a folder or file that can't be read is left out.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One preset file.
struct PresetEntry {
    std::string displayName;  // PrettifyStem(id)
    std::string source;       // the whole file, bytes as stored; never empty
    std::string path;         // user folder / file name (UTF-8)
    std::string id;           // the file stem: the lookup key
};

// One preset folder and what its last scan found, sorted by full path.
struct PresetCategory {
    std::string name;  // "scenes", "postfx", "compute" or "transitions"
    std::filesystem::path workspaceRoot;
    std::filesystem::path appRoot;  // holds editor_assets
    std::vector<PresetEntry> entries;
};

// The library: its four categories and the time of the last rescan. A
// rescan through Refresh runs at most once per kRescanInterval.
class PresetLibrary {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::nanoseconds kRescanInterval = std::chrono::milliseconds(200);
    enum Kind { kScenes, kPostFx, kCompute, kTransitions, kKindCount };

    PresetLibrary();

    // Replaces the steady clock the throttle reads (tests step their own).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Stores both roots into all four categories, then runs Refresh.
    void SetRoots(std::string_view workspaceRoot, std::string_view appRoot);
    // Rescans all four categories unless the last rescan is under
    // kRescanInterval old.
    void Refresh();

    PresetCategory& Category(Kind kind) { return categories_[kind]; }
    const PresetCategory& Category(Kind kind) const { return categories_[kind]; }

private:
    std::array<PresetCategory, kKindCount> categories_;
    Clock clock_;
    std::chrono::steady_clock::time_point lastScanTime_{};
    bool scanned_ = false;
};

// The process-wide library the free functions below use.
PresetLibrary& ThePresetLibrary();

// [SECTION] Operations on the process-wide library ------------------------------

void SetPresetRoots(const std::string& workspaceRoot, const std::string& appRoot);
void RefreshPresetLibrary();

// First entry of the category whose id equals `id` byte for byte; "" if none.
std::string FindPresetSource(const PresetCategory& category, std::string_view id);
std::string ScenePresetSource(std::string_view id);
// The matching transition's source, else the first transition's, else "".
std::string TransitionPresetSource(std::string_view id);
// The matching transition's display name, else PrettifyStem(id).
std::string TransitionDisplayName(std::string_view id);

// Read-only views of the categories' entries, valid until the next rescan.
const std::vector<PresetEntry>& ScenePresets();
const std::vector<PresetEntry>& PostFxPresets();
const std::vector<PresetEntry>& ComputePresets();
const std::vector<PresetEntry>& TransitionPresets();

// [SECTION] Per-category work ---------------------------------------------------

// workspaceRoot / "presets" / name.
std::filesystem::path PresetCategoryFolder(const PresetCategory& category);
// Copies the built-in .hlsl files the user folder lacks into it (creating the
// folder); never replaces anything there. Stops at the first failed copy.
void InstallBuiltInPresets(const PresetCategory& category);
// Seeds, then rebuilds `entries` from the user folder. A walk that fails
// midway keeps the entries read so far.
void ScanPresetCategory(PresetCategory& category);

// The whole file in binary; "" when it can't be opened or read.
std::string ReadWholeFile(const std::filesystem::path& path);

// A display name from a file stem: '_', '-' and '.' become spaces and the
// first byte after one (and the first byte) is upper-cased, ASCII only.
std::string PrettifyStem(std::string_view stem);
