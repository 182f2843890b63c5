// PalettePresetFile.h: the palette preset list of the running IDE and its
// file, <workspace>/presets/palette/presets.json, seeded from the copy in
// editor_assets. A file that exists but cannot be read is kept under a
// backup name before the first save replaces it.
#pragma once

#include "editor/workbench/PalettePresets.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Writes a whole file; platform::WriteFileReplacing unless a test replaces it.
using PaletteFileWriter = bool (*)(const std::filesystem::path& target, std::string_view bytes,
                                   std::string* error);

struct PalettePresetStore {
    std::vector<PalettePreset> presets;
    bool loaded = false;     // the caller loads once per run and sets this
    std::string filePath;    // UTF-8; empty until loaded
    // The preset file exists but could not be read or parsed: copy it aside
    // before it is first replaced.
    bool keepUnreadableFile = false;
    std::string keptBackupName;  // kept aside, not yet reported by a successful save
    PaletteFileWriter writeFile = nullptr;  // null: platform::WriteFileReplacing
};

// The one preset list of the process (it outlives an IDE object rebuilt by an
// adapter switch).
PalettePresetStore& ProcessPalettePresets();

// Loads the list: creates the preset folder, copies the built-in file there
// when the user has none, and reads the user file; a missing, unreadable or
// preset-less file leaves the eight built-ins. The file path is kept for the
// rest of the run. Always loads; does not touch `loaded`.
void LoadPalettePresets(PalettePresetStore& store, const std::string& workspaceRoot,
                        const std::string& applicationRoot);

// Writes the list to the file path. False when there is no path, when an
// unreadable old file could not be copied aside, or when the write failed
// (the old file then stays as it was). `backupName`, when given, receives
// the file name an unreadable old file was kept under, on the first save
// that succeeds after keeping it (else it is emptied).
bool SavePalettePresets(PalettePresetStore& store, std::string* backupName = nullptr);
