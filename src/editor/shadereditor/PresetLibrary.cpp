// PresetLibrary.cpp: seeding, scanning and looking up the preset folders.
//
// Folder walks use error codes throughout: a folder that vanishes or a walk
// that fails midway ends that walk quietly with what it has read so far.
// Seeding writes each copy through platform::WriteFileReplacing, so a failed
// copy never leaves a half-written preset that would block later seeding.
#include "editor/shadereditor/PresetLibrary.h"

#include "core/PathText.h"
#include "editor/codeeditor/TextBytes.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, PresetLibrary::kKindCount> kCategoryNames = {
    "scenes", "postfx", "compute", "transitions",
};

// A regular file whose extension is exactly ".hlsl" (letter case counts).
bool IsPresetFile(const fs::directory_entry& entry, std::error_code& error) {
    if (entry.path().extension() != fs::path(".hlsl")) {
        return false;
    }
    return entry.is_regular_file(error);
}

// Anything at all at `path`, a dangling link included; a failed query counts
// as occupied, so seeding never writes where it could not look.
bool Occupied(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return false;
    }
    return true;
}

fs::path BuiltInFolder(const PresetCategory& category) {
    return category.appRoot / "editor_assets" / "presets" / PathFromUtf8(category.name);
}

// The preset files of `folder`, sorted by path; a failed walk keeps what it
// listed before the failure.
std::vector<fs::path> ListPresetFiles(const fs::path& folder, std::error_code& error) {
    std::vector<fs::path> files;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (IsPresetFile(*it, error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

PresetLibrary::PresetLibrary() : clock_([] { return std::chrono::steady_clock::now(); }) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        categories_[kind].name = kCategoryNames[kind];
    }
}

void PresetLibrary::SetRoots(std::string_view workspaceRoot, std::string_view appRoot) {
    for (PresetCategory& category : categories_) {
        category.workspaceRoot = PathFromUtf8(workspaceRoot);
    }
    for (PresetCategory& category : categories_) {
        category.appRoot = PathFromUtf8(appRoot);
    }
    Refresh();
}

void PresetLibrary::Refresh() {
    const auto now = clock_();
    if (scanned_ && now - lastScanTime_ < kRescanInterval) {
        return;
    }
    for (PresetCategory& category : categories_) {
        ScanPresetCategory(category);
    }
    lastScanTime_ = now;
    scanned_ = true;
}

PresetLibrary& ThePresetLibrary() {
    static PresetLibrary library;
    return library;
}

void SetPresetRoots(const std::string& workspaceRoot, const std::string& appRoot) {
    ThePresetLibrary().SetRoots(workspaceRoot, appRoot);
}

void RefreshPresetLibrary() { ThePresetLibrary().Refresh(); }

std::string FindPresetSource(const PresetCategory& category, std::string_view id) {
    for (const PresetEntry& entry : category.entries) {
        if (entry.id == id) {
            return entry.source;
        }
    }
    return {};
}

std::string ScenePresetSource(std::string_view id) {
    return FindPresetSource(ThePresetLibrary().Category(PresetLibrary::kScenes), id);
}

std::string TransitionPresetSource(std::string_view id) {
    const std::vector<PresetEntry>& entries = TransitionPresets();
    for (const PresetEntry& entry : entries) {
        if (entry.id == id) {
            return entry.source;
        }
    }
    return entries.empty() ? std::string() : entries.front().source;
}

std::string TransitionDisplayName(std::string_view id) {
    for (const PresetEntry& entry : TransitionPresets()) {
        if (entry.id == id) {
            return entry.displayName;
        }
    }
    return PrettifyStem(id);
}

const std::vector<PresetEntry>& ScenePresets() {
    return ThePresetLibrary().Category(PresetLibrary::kScenes).entries;
}
const std::vector<PresetEntry>& PostFxPresets() {
    return ThePresetLibrary().Category(PresetLibrary::kPostFx).entries;
}
const std::vector<PresetEntry>& ComputePresets() {
    return ThePresetLibrary().Category(PresetLibrary::kCompute).entries;
}
const std::vector<PresetEntry>& TransitionPresets() {
    return ThePresetLibrary().Category(PresetLibrary::kTransitions).entries;
}

fs::path PresetCategoryFolder(const PresetCategory& category) {
    return category.workspaceRoot / "presets" / PathFromUtf8(category.name);
}

void InstallBuiltInPresets(const PresetCategory& category) {
    const fs::path userFolder = PresetCategoryFolder(category);
    std::error_code ignored;
    fs::create_directories(userFolder, ignored);

    const fs::path builtInFolder = BuiltInFolder(category);
    std::error_code error;
    fs::directory_iterator it(builtInFolder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (!IsPresetFile(*it, error)) {
            continue;
        }
        const fs::path destination = userFolder / it->path().filename();
        if (Occupied(destination)) {
            continue;
        }
        // An empty built-in would never be listed; there is nothing to copy.
        const std::string bytes = ReadWholeFile(it->path());
        if (bytes.empty()) {
            continue;
        }
        if (!platform::WriteFileReplacing(destination, bytes, nullptr)) {
            // Once a copy fails the rest of this walk is skipped; the next
            // scan tries again.
            return;
        }
    }
}

void ScanPresetCategory(PresetCategory& category) {
    category.entries.clear();
    InstallBuiltInPresets(category);

    std::error_code error;
    for (const fs::path& file : ListPresetFiles(PresetCategoryFolder(category), error)) {
        PresetEntry entry;
        entry.source = ReadWholeFile(file);
        if (entry.source.empty()) {
            continue;
        }
        entry.id = PathToUtf8(file.stem());
        entry.displayName = PrettifyStem(entry.id);
        entry.path = PathToUtf8(file);
        category.entries.push_back(std::move(entry));
    }
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return {};
    }
    return bytes;
}

std::string PrettifyStem(std::string_view stem) {
    std::string result;
    result.reserve(stem.size());
    bool capitaliseNext = true;
    for (const char c : stem) {
        if (c == '_' || c == '-' || c == '.') {
            result.push_back(' ');
            capitaliseNext = true;
        } else if (capitaliseNext) {
            result.push_back(text_bytes::ToUpper(c));
            capitaliseNext = false;
        } else {
            result.push_back(c);
        }
    }
    return result;
}
