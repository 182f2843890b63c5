// The theme editor: its colour and scale groups, the stored form of a chosen
// background image, "Save Theme", "Reset to Default" and "Browse...", and
// the modal as the interface library lays it out.
#include "IdeTestSupport.h"

#include "core/PathText.h"
#include "editor/shell/ThemeEditor.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;

// Returns the text after "##", which the interface library hides from display; every label passed
// here contains one.
std::string FieldOf(const char* label) {
    const std::string text = label;
    return text.substr(text.find("##") + 2);
}

// Each colour editor and scale slider is checked through its member pointer. A distinctive value
// written into a fresh ThemeColors must appear under the label's field name in WriteThemeColors,
// so a label bound to the wrong field fails. The sets show that the 39 editors name 39 different
// fields and the 7 sliders 7.
TEST(ThemeEditorGroups, EveryColourOnceInSixGroupsAndSevenScales) {
    std::vector<std::string> titles;
    std::set<std::string> fields;
    int editors = 0;
    for (const Quorvalin::ThemeColorGroup& group : Quorvalin::ThemeColorGroups()) {
        titles.push_back(group.title);
        for (const Quorvalin::ThemeColorEditor& editor : group.editors) {
            ++editors;
            fields.insert(FieldOf(editor.label));
            // The label's field name is the field the editor is bound to.
            ThemeColors colors;
            // All four components differ, so a swapped order would also show.
            colors.*editor.field = {0.125f, 0.25f, 0.375f, 0.5f};
            EXPECT_EQ(WriteThemeColors(colors)[FieldOf(editor.label)], nlohmann::json({0.125, 0.25, 0.375, 0.5}))
                << editor.label;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Global", "Controls & Buttons", "Panels & Tabs", "Tracker",
                                                "Text & Console", "Performance Overlay"}));
    EXPECT_EQ(editors, 39);
    EXPECT_EQ(fields.size(), 39u);

    int sliders = 0;
    std::set<std::string> scales;
    for (const Quorvalin::ThemeScaleGroup& group : Quorvalin::ThemeScaleGroups()) {
        for (const Quorvalin::ThemeScaleSlider& slider : group.sliders) {
            ++sliders;
            scales.insert(FieldOf(slider.label));
            ThemeColors colors;
            colors.*slider.field = 1.75f;
            EXPECT_EQ(WriteThemeColors(colors)[FieldOf(slider.label)], 1.75) << slider.label;
        }
    }
    EXPECT_EQ(sliders, 7);
    EXPECT_EQ(scales.size(), 7u);
}

// A chosen image inside the root is stored relative, with forward slashes, once ".." is resolved.
// This holds even through a symlink to the root or in a folder not yet made. Anything outside the
// root, and the root itself, is stored absolute.
TEST(ThemeEditorPaths, InsideTheRootRelativeWithSlashesOtherwiseAbsolute) {
    testing_support::TempFolder folder;
    const fs::path root = folder / "app";
    fs::create_directories(root / "editor_assets" / "themes");
    fs::create_directories(folder / "other");
    fs::create_symlink(root, folder / "link");
    const std::string rootText = PathToUtf8(root);
    struct Case {
        fs::path chosen;
        std::string stored;
    };
    const Case cases[] = {
        {root / "editor_assets" / "themes" / "x.png", "editor_assets/themes/x.png"},
        {root / "editor_assets" / ".." / "top.png", "top.png"},
        {folder / "link" / "editor_assets" / "themes" / "x.png", "editor_assets/themes/x.png"},
        {root / "not yet" / "made.png", "not yet/made.png"},
        {folder / "other" / "y.png", PathToUtf8(folder / "other" / "y.png")},
        {root / ".." / "other" / "y.png", PathToUtf8(folder / "other" / "y.png")},
        {root, rootText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Quorvalin::StoredBackgroundPath(PathToUtf8(c.chosen), rootText), c.stored) << c.chosen;
    }
}

class ThemeEditorActions : public ::testing::Test {
protected:
    // snprintf writes at most 128 bytes including the terminating null, truncating a longer name.
    void SetName(const char* name) { std::snprintf(ide->theme.editorNameBuffer.data(), 128, "%s", name); }
    nlohmann::json Saved() const { return nlohmann::json::parse(testing_support::ReadFile(folders.SettingsFile())); }

    IdeFolders folders;
    // Held by pointer so a test can destroy this IDE and start a fresh one.
    std::unique_ptr<QuorvalinIDE> ide = std::make_unique<QuorvalinIDE>();
};

// An empty name saves nothing: no file appears and the list stays at seven. A new name is appended
// as the eighth theme, made active and written, and a fresh IDE reads it back as active.
TEST_F(ThemeEditorActions, SaveStoresUnderTheNameAndAFreshIdeFindsItActive) {
    Quorvalin::SaveEditedTheme(*ide, "");
    EXPECT_FALSE(fs::exists(folders.SettingsFile()));
    EXPECT_EQ(ide->theme.themes.size(), 7u);

    ide->theme.active.WindowBackground = {0.5f, 0.25f, 0.125f, 1.0f};
    Quorvalin::SaveEditedTheme(*ide, "Night");
    ASSERT_EQ(ide->theme.themes.size(), 8u);
    EXPECT_EQ(ide->theme.themes.back().name, "Night");
    EXPECT_EQ(ide->theme.activeName, "Night");
    const nlohmann::json saved = Saved();
    EXPECT_EQ(saved["theme"]["active"], "Night");
    EXPECT_EQ(saved["theme"]["themes"][7]["name"], "Night");
    EXPECT_EQ(saved["theme"]["themes"][7]["colors"]["WindowBackground"], nlohmann::json({0.5, 0.25, 0.125, 1.0}));

    // The first IDE is destroyed before the fresh one reads the file.
    ide.reset();
    QuorvalinIDE fresh;
    EXPECT_EQ(fresh.theme.activeName, "Night");
    EXPECT_EQ(fresh.theme.active.WindowBackground, (ThemeColor{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_EQ(fresh.theme.themes.size(), 8u);
}

// Saving under an existing name overwrites that entry at its index instead of appending.
TEST_F(ThemeEditorActions, SavingGalaxyRewritesItsEntryInPlace) {
    ide->theme.active = ide->theme.themes[5].colors;
    ide->theme.activeName = "Galaxy";
    ide->theme.active.PanelOpacity = 0.5f;
    Quorvalin::SaveEditedTheme(*ide, "Galaxy");
    ASSERT_EQ(ide->theme.themes.size(), 7u);
    EXPECT_EQ(ide->theme.themes[5].name, "Galaxy");
    EXPECT_EQ(ide->theme.themes[5].colors.PanelOpacity, 0.5f);
    EXPECT_EQ(Saved()["theme"]["themes"][5]["colors"]["PanelOpacity"], 0.5);
}

// Reset takes Voltwave's colours as saved: here, the bare defaults plus the edited label colour,
// hence PanelOpacity 0.92. It clears the background image, leaves the typed name in the buffer and
// writes "Voltwave" as active.
TEST_F(ThemeEditorActions, ResetGivesVoltwavesSavedColoursKeepsTheNameAndDropsTheBackground) {
    ide->theme.active.LabelFontColor = {0.1f, 0.2f, 0.3f, 1.0f};
    Quorvalin::SaveEditedTheme(*ide, "Voltwave");  // saved over the built-in
    ide->theme.active = ide->theme.themes[6].colors;  // "Fuzzle", with a background image
    ide->theme.activeName = "Fuzzle";
    SetName("Mine");
    Quorvalin::ResetThemeToDefault(*ide);
    EXPECT_EQ(ide->theme.activeName, "Voltwave");
    EXPECT_EQ(ide->theme.active.LabelFontColor, (ThemeColor{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(ide->theme.active.PanelOpacity, 0.92f);  // the bare defaults were saved as "Voltwave"
    EXPECT_TRUE(ide->theme.active.BackgroundImage.empty());
    EXPECT_STREQ(ide->theme.editorNameBuffer.data(), "Mine");
    EXPECT_EQ(Saved()["theme"]["active"], "Voltwave");
}

// Answers are queued as "open=" entries separated by ";", one per dialog. The first dialog opens
// on the current image resolved against the root, in editor_assets/themes.
TEST_F(ThemeEditorActions, BrowseStoresInsideRelativeOutsideAbsoluteAndCancelNothing) {
    const fs::path root = folders.Path("app");
    fs::create_directories(root / "editor_assets" / "themes");
    ide->identity.applicationRoot = PathToUtf8(root);
    ide->theme.active.BackgroundImage = "old.png";
    const std::string outside = PathToUtf8(folders.Path("pictures") / "y.png");
    platform::headless_dialogs::SetAnswers("open=" + PathToUtf8(root / "editor_assets" / "themes" / "x.png") +
                                           ";open=" + outside);
    Quorvalin::BrowseForBackgroundImage(*ide);
    EXPECT_EQ(ide->theme.active.BackgroundImage, "editor_assets/themes/x.png");
    Quorvalin::BrowseForBackgroundImage(*ide);
    EXPECT_EQ(ide->theme.active.BackgroundImage, outside);
    Quorvalin::BrowseForBackgroundImage(*ide);  // no answer left: cancelled
    EXPECT_EQ(ide->theme.active.BackgroundImage, outside);
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "open");
    EXPECT_EQ(calls[0].caption, "Image Files (*.png;*.jpg;*.jpeg;*.bmp;*.tga;*.ppm)");
    EXPECT_EQ(calls[0].text, PathToUtf8(root / "old.png"));  // the current image, resolved
    EXPECT_EQ(calls[0].fileDialog.filterPattern, "*.png;*.jpg;*.jpeg;*.bmp;*.tga;*.ppm");
    EXPECT_TRUE(calls[0].fileDialog.allFilesFilter);
    EXPECT_EQ(calls[0].fileDialog.initialFolder, PathToUtf8(root / "editor_assets" / "themes"));
}

// Without a request nothing opens. A request is consumed and opens the popup in the same frame,
// and the size is checked in the frame after. At scale 1.0 the modal is 820 by 620; at 1.5 its
// width stops at the 1216 limit.
TEST_F(ThemeEditorActions, OpensInTheFrameOfTheRequestWithinItsSizeLimits) {
    struct Case {
        float dpi;
        ImVec2 size;
    };
    // The harness's display is 1280 x 720: at most 1216 wide. (At 1.5 the
    // minimum height, 900, exceeds the maximum; the library settles that.)
    for (const Case& c : {Case{1.0f, ImVec2(820, 620)}, Case{1.5f, ImVec2(1216, 0)}}) {
        // A fresh harness per case keeps the popup and window state of one scale out of the next.
        testing_support::ImGuiHarness harness;
        ide->ui.dpiScale = c.dpi;
        harness.Frame([&] { ide->DrawThemeEditor(); });
        EXPECT_EQ(ImGui::FindWindowByName("Theme Editor"), nullptr);
        ide->theme.editorOpenRequest = true;
        harness.Frame([&] { ide->DrawThemeEditor(); });
        EXPECT_FALSE(ide->theme.editorOpenRequest);
        ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
        const ImGuiWindow* opened = ImGui::FindWindowByName("Theme Editor");
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->Active);  // drawn in the frame of the request
        harness.Frame([&] { ide->DrawThemeEditor(); });
        const ImGuiWindow* window = ImGui::FindWindowByName("Theme Editor");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Active);
        EXPECT_EQ(window->Size.x, c.size.x);
        if (c.size.y > 0) {
            EXPECT_EQ(window->Size.y, c.size.y);
        }
        EXPECT_NE(testing_support::ImGuiHarness::DrawListOf("ThemeColorList"), nullptr);
        EXPECT_NE(testing_support::ImGuiHarness::DrawListOf("ThemeScaleList"), nullptr);
    }
}

}  // namespace
