// PresetLibrary.h: what the shell needs of the preset library: its roots
// (the workspace and the program folder), a rescan, and the "scenes"
// category's entries.
#pragma once

#include <string>
#include <vector>

struct ScenePresetEntry {
    std::string id;           // the file stem
    std::string displayName;
    std::string source;
};

void SetPresetRoots(const std::string& workspaceFolder, const std::string& applicationRoot);
void RefreshPresetLibrary();
// The "scenes" entries in library order.
std::vector<ScenePresetEntry> ScenePresets();
// The source of the "scenes" preset whose id equals `id` exactly; empty when none.
std::string ScenePresetSource(const std::string& id);
