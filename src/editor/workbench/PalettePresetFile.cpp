// PalettePresetFile.cpp: loading and saving the palette presets (see
// PalettePresetFile.h).
#include "editor/workbench/PalettePresetFile.h"

#include "core/FileBytes.h"
#include "core/PathText.h"
#include "platform/FileSystem.h"

#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// For a root "W" this gives W/presets/palette/presets.json. Both the user file and the built-in
// file under editor_assets use this layout.
fs::path PresetFile(const std::string& root) {
    return PathFromUtf8(root) / "presets" / "palette" / "presets.json";
}

// A failed read comes back as nothing rather than an empty string, because an empty file reads as
// "" too.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

PaletteFileWriter Writer(const PalettePresetStore& store) {
    return store.writeFile != nullptr ? store.writeFile : &platform::WriteFileReplacing;
}

// Copies the preset file to the first free name of presets.json.bak,
// presets.json.bak2, ...; the name taken, or nothing when the copy failed.
std::optional<std::string> KeepCopy(const fs::path& file) {
    // Tries .bak, then .bak2 and so on up to .bak999. A name whose existence check errors is
    // skipped like a taken one. When every name is taken, nothing is returned and the save fails.
    for (int n = 1; n < 1000; ++n) {
        fs::path backup = file;
        backup += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
        std::error_code exists;
        if (fs::exists(backup, exists) || exists) {
            continue;
        }
        std::error_code copy;
        // copy_options::none makes copy_file fail instead of overwriting a file that already has
        // that name.
        if (!fs::copy_file(file, backup, fs::copy_options::none, copy)) {
            return std::nullopt;
        }
        // Only the file name is returned, for the status text.
        return PathToUtf8(backup.filename());
    }
    return std::nullopt;
}

}  // namespace

PalettePresetStore& ProcessPalettePresets() {
    // A function-local static, built on the first call and shared by every caller in the process.
    static PalettePresetStore store;
    return store;
}

void LoadPalettePresets(PalettePresetStore& store, const std::string& workspaceRoot,
                        const std::string& applicationRoot) {
    const fs::path userFile = PresetFile(workspaceRoot);
    const fs::path builtInFile = PresetFile(PathToUtf8(PathFromUtf8(applicationRoot) / "editor_assets"));
    std::error_code error;
    // A failure to create the folder is ignored here; it shows up later when writing the file
    // fails.
    fs::create_directories(userFile.parent_path(), error);

    std::error_code userError;
    std::error_code builtInError;
    // The built-in file is copied only when the user file is known to be absent. An error while
    // checking counts as present, so the seed never replaces a file that might exist. The copy's
    // result is not checked.
    if (!fs::exists(userFile, userError) && !userError && fs::is_regular_file(builtInFile, builtInError)) {
        if (const std::optional<std::string> bytes = ReadWholeFile(builtInFile)) {
            Writer(store)(userFile, *bytes, nullptr);
        }
    }

    store.filePath = PathToUtf8(userFile);
    // The built-ins are the starting list. Only a file that parses to at least one preset replaces
    // them.
    store.presets = BuiltInPalettePresets();
    store.keepUnreadableFile = false;
    store.keptBackupName.clear();

    std::error_code existsError;
    // An existence check that errors is treated as existing, so the read below is still tried.
    const bool exists = fs::exists(userFile, existsError) || existsError;
    if (!exists) {
        return;
    }
    const std::optional<std::string> text = ReadWholeFile(userFile);
    const std::optional<std::vector<PalettePreset>> presets =
        text ? ParsePalettePresets(*text) : std::nullopt;
    // When the file is unreadable or unparsable, the built-ins stay. The file is marked so that
    // the next save copies it aside before replacing it.
    if (!presets) {
        store.keepUnreadableFile = true;
        return;
    }
    // A valid file whose presets array is empty also leaves the built-ins, but it is not marked to
    // be kept.
    if (!presets->empty()) {
        store.presets = *presets;
    }
}

bool SavePalettePresets(PalettePresetStore& store, std::string* backupName) {
    if (backupName != nullptr) {
        backupName->clear();
    }
    if (store.filePath.empty()) {
        return false;
    }
    const fs::path file = PathFromUtf8(store.filePath);
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // The copy aside happens at most once: the flag is cleared even when the file has gone.
    // keptBackupName survives a failed write below, so the next successful save still reports it.
    if (store.keepUnreadableFile) {
        std::error_code existsError;
        if (fs::exists(file, existsError) || existsError) {
            const std::optional<std::string> kept = KeepCopy(file);
            if (!kept) {
                return false;
            }
            store.keptBackupName = *kept;
        }
        store.keepUnreadableFile = false;
    }
    if (!Writer(store)(file, PalettePresetsToJson(store.presets), nullptr)) {
        return false;
    }
    // The backup name is handed out only after the write has succeeded, then cleared, so it is
    // reported once.
    if (backupName != nullptr) {
        *backupName = store.keptBackupName;
    }
    store.keptBackupName.clear();
    return true;
}
