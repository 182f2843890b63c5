// PaletteGeneratorTest.cpp: the "Palette Generator" window on an IDE object
// in private folders, drawn in the headless Dear ImGui harness: the preset
// file's first start, Add, Rename and Delete with their status lines, an
// unreadable file kept aside, a failed save, and Generate with undo.
#include "editor/shell/IdeTestSupport.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PalettePresetFile.h"
#include "support/ImGuiHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;
using Quorvalin::QuorvalinIDE;
using testing_support::ReadFile;
using testing_support::WriteFile;

bool FailingWriter(const fs::path&, std::string_view, std::string*) { return false; }

class PaletteGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPanelItems();
        ProcessPalettePresets() = PalettePresetStore{};
        ide = std::make_unique<QuorvalinIDE>();
        ide->identity.applicationRoot = folders.Path("app").string();
        ide->view.mode = EditorMode::Scene;
        ide->content.scenes.clear();
        ide->content.scenes.emplace_back("Scene 0", "");
        ide->content.selectedScene = 0;
        ide->content.editedScene = 0;
        ide->editors.shader.SetText("");
    }
    void TearDown() override { ProcessPalettePresets() = PalettePresetStore{}; }
    fs::path UserFile() const { return folders.Path("workspace") / "presets" / "palette" / "presets.json"; }
    fs::path ShippedFile() const {
        return folders.Path("app") / "editor_assets" / "presets" / "palette" / "presets.json";
    }
    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
            ide->DrawPaletteGenerator();
        });
    }
    void Click(const char* id) {
        Frame();
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        ASSERT_TRUE(place.has_value()) << id;
        ui.Click(place->Center());
        Frame();
        Frame();
    }
    void SetPresetName(const char* name) {
        std::strncpy(ide->palette.presetName.data(), name, ide->palette.presetName.size() - 1);
    }
    std::vector<std::string> PresetNames() const {
        std::vector<std::string> names;
        for (const PalettePreset& preset : ProcessPalettePresets().presets) names.push_back(preset.name);
        return names;
    }

    ide_testing::IdeFolders folders;
    testing_support::ImGuiHarness ui;
    std::unique_ptr<QuorvalinIDE> ide;
};

TEST_F(PaletteGenerator, FirstStartCopiesTheShippedFileOnce) {
    const std::string shipped = PalettePresetsToJson({PalettePreset{"Shipped", {}, {}, {}, {}}});
    WriteFile(ShippedFile(), shipped);
    Frame();
    EXPECT_EQ(ReadFile(UserFile()), shipped);
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Shipped"}));
    EXPECT_STREQ(ide->palette.presetName.data(), "My Palette");  // only an empty field is refilled
    EXPECT_EQ(ide->palette.selectedPreset, 0);                    // 1 was past the list

    WriteFile(ShippedFile(), "changed");
    Frame();  // loaded once per run
    EXPECT_EQ(ReadFile(UserFile()), shipped);
}

// The copy the build puts beside the IDE holds the eight built-ins exactly as
// the writer writes them, and a first start takes it over unchanged.
TEST_F(PaletteGenerator, TheCopyBesideTheBuiltIdeIsTheBuiltIns) {
    ide->identity.applicationRoot = QUORVALIN_IDE_PROGRAM_DIR;
    Frame();
    const std::string shipped =
        ReadFile(fs::path(QUORVALIN_IDE_PROGRAM_DIR) / "editor_assets" / "presets" / "palette" / "presets.json");
    EXPECT_EQ(shipped, PalettePresetsToJson(BuiltInPalettePresets()));
    EXPECT_EQ(ReadFile(UserFile()), shipped);
    EXPECT_EQ(ProcessPalettePresets().presets, BuiltInPalettePresets());
}

TEST_F(PaletteGenerator, WithoutAShippedFileTheBuiltInsShowAndAddWritesTheFile) {
    Frame();
    EXPECT_EQ(ProcessPalettePresets().presets, BuiltInPalettePresets());
    EXPECT_FALSE(fs::exists(UserFile()));

    SetPresetName("Mine\r\n");
    Click("AddPalettePreset");
    EXPECT_EQ(ide->palette.status, "Added preset: Mine");
    EXPECT_EQ(ide->palette.selectedPreset, 8);
    ide->palette.a = {0.1f, 0.2f, 0.3f};
    Click("AddPalettePreset");
    EXPECT_EQ(ide->palette.status, "Updated preset: Mine");
    ASSERT_EQ(ProcessPalettePresets().presets.size(), 9u);
    EXPECT_EQ(ProcessPalettePresets().presets[8].a, (PaletteVector{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(ReadFile(UserFile()), PalettePresetsToJson(ProcessPalettePresets().presets));

    SetPresetName("");
    ide->palette.presetName[0] = '\0';
    Frame();  // an empty field takes the selected preset's name
    EXPECT_STREQ(ide->palette.presetName.data(), "Mine");
}

TEST_F(PaletteGenerator, RenameAndDeleteWithTheirRefusals) {
    Frame();
    ide->palette.selectedPreset = 1;
    SetPresetName("Neon");
    Click("RenamePalettePreset");
    EXPECT_EQ(ide->palette.status, "Renamed preset to: Neon");

    SetPresetName("Ocean");
    Click("RenamePalettePreset");
    EXPECT_EQ(ide->palette.status, "Preset name already exists.");

    std::memset(ide->palette.presetName.data(), 0, ide->palette.presetName.size());
    ide->palette.presetName[0] = '\n';
    Click("AddPalettePreset");
    EXPECT_EQ(ide->palette.status, "Preset name is required.");

    for (int i = 0; i < 7; ++i) {
        Click("DeletePalettePreset");
    }
    EXPECT_EQ(PresetNames().size(), 1u);
    EXPECT_EQ(ide->palette.status.rfind("Deleted preset: ", 0), 0u);
    Click("DeletePalettePreset");
    EXPECT_EQ(ide->palette.status, "At least one preset must remain.");
    EXPECT_EQ(PresetNames().size(), 1u);
    EXPECT_STREQ(ide->palette.presetName.data(), PresetNames()[0].c_str());
}

TEST_F(PaletteGenerator, UnreadableFileIsKeptAsABackupAndAFailedSaveKeepsTheOldFile) {
    WriteFile(UserFile(), "{\"presets\": [ {\"name\": \"half written");
    Frame();
    EXPECT_EQ(ProcessPalettePresets().presets, BuiltInPalettePresets());

    ProcessPalettePresets().writeFile = &FailingWriter;
    SetPresetName("Kept");
    Click("AddPalettePreset");
    EXPECT_EQ(ide->palette.status, "Failed to save preset file.");
    EXPECT_EQ(ReadFile(UserFile()), "{\"presets\": [ {\"name\": \"half written");

    ProcessPalettePresets().writeFile = nullptr;
    Click("AddPalettePreset");
    EXPECT_EQ(ide->palette.status,
              "Updated preset: Kept (the unreadable preset file was kept as presets.json.bak)");
    EXPECT_EQ(ReadFile(UserFile()), PalettePresetsToJson(ProcessPalettePresets().presets));
    const fs::path backup = UserFile().parent_path() / "presets.json.bak";
    EXPECT_EQ(ReadFile(backup), "{\"presets\": [ {\"name\": \"half written");
}

TEST_F(PaletteGenerator, GenerateInsertsTheFunctionAsOneUndoStep) {
    ide->editors.shader.SetText("// scene");
    ide->palette.functionName[0] = '\0';
    Click("GeneratePalette");
    const PalettePreset start;
    const std::string function = FormatPaletteFunction("", start.a, start.b, start.c, start.d);
    EXPECT_EQ(ide->editors.shader.GetText(), function + "// scene");
    EXPECT_EQ(ide->content.scenes[0].code, function + "// scene");
    EXPECT_EQ(ide->palette.status, "Inserted generated palette function.");
    EXPECT_NE(function.find("float3 PaletteGenerated(float t)"), std::string::npos);
    ide->editors.shader.Undo(1);
    EXPECT_EQ(ide->editors.shader.GetText(), "// scene");
}

}  // namespace
