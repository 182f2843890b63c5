// PalettePresetFileTest.cpp: the palette preset file in a temporary
// workspace: seeding from the shipped copy, the built-ins without one,
// keeping an unreadable file aside, and failed saves.
#include "editor/workbench/PalettePresetFile.h"

#include "core/PathText.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Has the signature of the store's writeFile hook; it writes nothing and returns false, so any
// save made through it fails.
bool FailingWriter(const fs::path&, std::string_view, std::string*) { return false; }

class PalettePresetFile : public ::testing::Test {
protected:
    // The workspace folder is temp/ws and the application folder is temp/app, both passed as UTF-8
    // text; the tests put the user file under the first and the shipped copy under
    // app/editor_assets.
    void Load() { LoadPalettePresets(store, PathToUtf8(temp / "ws"), PathToUtf8(temp / "app")); }
    // The user's preset file, which Load also reports in store.filePath.
    fs::path UserFile() const { return temp / "ws/presets/palette/presets.json"; }

    TempFolder temp;
    PalettePresetStore store;
};

// With no user file present, Load copies the shipped file byte for byte into the workspace and
// reads its single preset from there.
TEST_F(PalettePresetFile, FirstStartCopiesTheShippedFile) {
    const std::string shipped = PalettePresetsToJson({PalettePreset{"Only", {0.1f, 0.2f, 0.3f}, {}, {}, {}}});
    WriteFile(temp / "app/editor_assets/presets/palette/presets.json", shipped);
    Load();
    EXPECT_EQ(ReadFile(UserFile()), shipped);
    ASSERT_EQ(store.presets.size(), 1u);
    EXPECT_EQ(store.presets[0].name, "Only");
    EXPECT_EQ(store.filePath, PathToUtf8(UserFile()));

    // A user file that exists is not replaced by the shipped one.
    WriteFile(UserFile(), PalettePresetsToJson({PalettePreset{"Mine", {}, {}, {}, {}}}));
    // The second Load finds the user file already there, so "Mine" shows and the shipped "Only"
    // does not come back.
    Load();
    EXPECT_EQ(store.presets.at(0).name, "Mine");
}

// With neither a shipped nor a user file, Load gives the built-ins and creates the folder but not
// the file; the first save then writes the file.
TEST_F(PalettePresetFile, WithoutAnyFileTheBuiltInsShowAndTheFileAppearsAtTheFirstSave) {
    Load();
    EXPECT_EQ(store.presets, BuiltInPalettePresets());
    EXPECT_TRUE(fs::is_directory(UserFile().parent_path()));
    EXPECT_FALSE(fs::exists(UserFile()));

    store.presets.push_back(PalettePreset{"Added", {}, {}, {}, {}});
    // The "stale" value shows that a save which sets nothing aside empties the backup name.
    std::string backup = "stale";
    ASSERT_TRUE(SavePalettePresets(store, &backup));
    EXPECT_TRUE(backup.empty());
    EXPECT_EQ(ReadFile(UserFile()), PalettePresetsToJson(store.presets));
}

TEST_F(PalettePresetFile, FileWithoutUsablePresetsLeavesTheBuiltIns) {
    // Both texts parse but leave no usable preset, since an empty name drops the entry, so the
    // built-ins stay; keepUnreadableFile stays false because the text did parse.
    for (const char* text : {R"({"presets": []})", R"({"presets": [{"name": ""}]})"}) {
        WriteFile(UserFile(), text);
        Load();
        EXPECT_EQ(store.presets, BuiltInPalettePresets()) << text;
        EXPECT_FALSE(store.keepUnreadableFile) << text;
    }
}

// Text that does not parse loads as the built-ins. The first save moves the old text to the first
// free backup name: .bak is taken, so it becomes .bak2, and only the file name is reported.
TEST_F(PalettePresetFile, UnparsableFileIsKeptAsABackupBeforeTheFirstSave) {
    WriteFile(UserFile(), "{ my hand-edited presets, not quite JSON");
    WriteFile(temp / "ws/presets/palette/presets.json.bak", "an older backup");
    Load();
    EXPECT_EQ(store.presets, BuiltInPalettePresets());

    std::string backup;
    ASSERT_TRUE(SavePalettePresets(store, &backup));
    EXPECT_EQ(backup, "presets.json.bak2");
    EXPECT_EQ(ReadFile(temp / "ws/presets/palette/presets.json.bak2"),
              "{ my hand-edited presets, not quite JSON");
    EXPECT_EQ(ReadFile(temp / "ws/presets/palette/presets.json.bak"), "an older backup");
    EXPECT_EQ(ReadFile(UserFile()), PalettePresetsToJson(BuiltInPalettePresets()));

    // After the first save the file holds the store's own output, so no further copy is made and
    // the backup name comes back empty.
    ASSERT_TRUE(SavePalettePresets(store, &backup));  // kept once only
    EXPECT_TRUE(backup.empty());
    EXPECT_FALSE(fs::exists(temp / "ws/presets/palette/presets.json.bak3"));
}

TEST_F(PalettePresetFile, FailedSavesLeaveTheOldFile) {
    const std::string old = PalettePresetsToJson({PalettePreset{"Old", {}, {}, {}, {}}});
    WriteFile(UserFile(), old);
    Load();
    store.presets.push_back(PalettePreset{"New", {}, {}, {}, {}});
    store.writeFile = &FailingWriter;
    EXPECT_FALSE(SavePalettePresets(store));
    EXPECT_EQ(ReadFile(UserFile()), old);

    // A preset "file" that cannot be read, and so cannot be kept aside, is
    // not replaced either.
    fs::remove(UserFile());
    // A folder at the file's path cannot be read, so Load sets keepUnreadableFile; the folder
    // cannot be copied aside either, so the save refuses.
    fs::create_directories(UserFile());
    // Clearing the hook means this failure comes from the folder and not from FailingWriter.
    store.writeFile = nullptr;
    Load();
    EXPECT_TRUE(store.keepUnreadableFile);
    EXPECT_FALSE(SavePalettePresets(store));
    EXPECT_TRUE(fs::is_directory(UserFile()));

    // A store that Load never filled cannot be saved.
    PalettePresetStore unloaded;
    EXPECT_FALSE(SavePalettePresets(unloaded));
}

}  // namespace
