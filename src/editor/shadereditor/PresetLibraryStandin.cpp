// PresetLibraryStandin.cpp: stands in for the preset library until it lands:
// no presets unless a test sets them; the calls are recorded.
#include "editor/shadereditor/PresetLibraryStandin.h"

namespace {

std::vector<ScenePresetEntry>& Entries() {
    static std::vector<ScenePresetEntry> entries;
    return entries;
}

}  // namespace

namespace preset_standin {

void SetScenePresets(std::vector<ScenePresetEntry> entries) {
    Entries() = std::move(entries);
}

Record& Calls() {
    static Record record;
    return record;
}

}  // namespace preset_standin

void SetPresetRoots(const std::string& workspaceFolder, const std::string& applicationRoot) {
    preset_standin::Calls().roots.emplace_back(workspaceFolder, applicationRoot);
}

void RefreshPresetLibrary() {
    ++preset_standin::Calls().refreshes;
}

std::vector<ScenePresetEntry> ScenePresets() {
    return Entries();
}

std::string ScenePresetSource(const std::string& id) {
    for (const ScenePresetEntry& entry : Entries()) {
        if (entry.id == id) {
            return entry.source;
        }
    }
    return {};
}
