// PresetLibrary.h: what the shell needs of the preset library: its roots
// (the workspace and the program folder), a rescan, and the "scenes"
// category's entries.
#pragma once

#include <string>
#include <vector>

// One shader preset.
struct PresetEntry {
    std::string displayName;  // made from the file stem
    std::string source;       // the file's HLSL text
    std::string filePath;
    std::string id;           // the file stem
};

void SetPresetRoots(const std::string& workspaceFolder, const std::string& applicationRoot);
void RefreshPresetLibrary();
// The "scenes" entries in library order.
std::vector<PresetEntry> ScenePresets();
// The source of the "scenes" preset whose id equals `id` exactly; empty when none.
std::string ScenePresetSource(const std::string& id);
