// The Build Settings window drawn headless and driven by clicks: the mode
// auto-switch and its note, the size-budget labels, the dependency lines and
// table, the micro developer flag, the solution-root field, and which
// changes rewrite the settings files.
#include "BuildWindowTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Environment.h"

#include <nlohmann/json.hpp>

namespace {

using namespace build_window_testing;
using namespace Quorvalin;
using testing_support::ReadFile;

// Matched as a substring of a frame's drawn text; it shows only when the window itself switched
// the mode for a size budget.
const char kSwitchNote[] = "Switched to Release Crinkled for this size budget.";
// Drawn instead of the switch note when a budget is chosen but a tool the switch needs is missing.
const char kMicroPlayerNote[] = "Size budgets use MicroPlayer (x86). No budget uses full runtime (x64).";

TEST_F(BuildWindowTest, ChoosingABudgetSwitchesToCrinkledOnlyWithBothTools) {
    // Index 0 is the entry drawn as None; the click on the 64K entry below sets index 1.
    ide->build.buildSizeTarget = 0;
    std::string text = Frame();
    EXPECT_TRUE(Has(text, "None (No target)")) << text;
    EXPECT_TRUE(Has(text, "64K (65536 bytes)"));
    EXPECT_TRUE(Has(text, "1024K (1048576 bytes)"));
    EXPECT_TRUE(Has(text, "Target: Self-Contained Demo (.exe)"));
    EXPECT_TRUE(Has(text, "Linker: MSVC link.exe"));

    // Frame ORs every recheck request into this flag, so clearing it here shows that the budget
    // click itself asked for a prerequisites check.
    recheckAsked = false;
    text = Click("64K (65536 bytes)");
    EXPECT_EQ(ide->build.buildSizeTarget, 1);
    // Mode 1 is the one drawn as Release Crinkled; the default pinned tools include both Crinkler
    // and Ninja.
    EXPECT_EQ(ide->build.buildMode, 1);
    EXPECT_TRUE(ide->build.buildModeAutoSwitched);
    EXPECT_TRUE(Has(text, kSwitchNote));
    EXPECT_TRUE(Has(Frame(), "Linker: Crinkler"));
    EXPECT_TRUE(recheckAsked);

    // Picking Release again under the budget snaps back in the same frame.
    Choose("##BuildMode", 0);
    // The window reapplies the switch in the frame that picked Release, so the mode reads 1 again
    // and the flag stays set.
    EXPECT_EQ(ide->build.buildMode, 1);
    EXPECT_TRUE(ide->build.buildModeAutoSwitched);

    // Without Ninja the mode stays Release and the budget note shows.
    tools = AllTools(true, false);
    // Both are reset so a leftover auto-switch from above cannot hold the mode at 1.
    ide->build.buildMode = 0;
    ide->build.buildModeAutoSwitched = false;
    text = Click("128K (131072 bytes)");
    EXPECT_EQ(ide->build.buildMode, 0);
    EXPECT_FALSE(Has(text, kSwitchNote));
    EXPECT_TRUE(Has(text, kMicroPlayerNote));
}

TEST_F(BuildWindowTest, MicroDemoSwitchesOnlyOnceABudgetOrModeIsChosen) {
    ide->build.buildSizeTarget = 0;
    Frame();
    // Picking the Micro-Demo target alone leaves the mode at Release.
    Choose("##BuildTarget", 3);
    EXPECT_EQ(ide->build.buildTarget, 3);
    EXPECT_EQ(ide->build.buildMode, 0);
    EXPECT_TRUE(Has(Frame(), "Target: Micro-Demo (.exe)"));
    // Even the None entry counts as choosing a budget and moves a Micro-Demo build to mode 1.
    Click("None (No target)");
    EXPECT_EQ(ide->build.buildMode, 1);
}

TEST_F(BuildWindowTest, DependencyRowsByModeWithTheirButtons) {
    // Release: Crinkler and Ninja are optional; missing ones get a Cfg button.
    tools = AllTools(false, false);
    // With DXC a missing required row, all three colors are drawn: info for missing optional
    // tools, error for missing required ones, success for detected ones.
    tools.hasDxc = false;
    std::string text = Frame();
    EXPECT_TRUE(Has(text, "| Crinkler | Optional | Missing (Optional) |")) << text;
    EXPECT_TRUE(Has(text, "| Ninja | Optional | Missing (Optional) |"));
    EXPECT_TRUE(Has(text, "| CMake | Yes | Detected |"));
    EXPECT_TRUE(Has(text, "| DXC Runtime (dxcompiler.dll) | Yes | Missing |"));
    EXPECT_GT(Drawn(BuildInfoColor), 0);
    EXPECT_GT(Drawn(BuildErrorColor), 0);
    EXPECT_GT(Drawn(BuildSuccessColor), 0);
    // A Cfg button, numbered by row, is drawn only on a row with a missing tool, so the detected
    // CMake row has none.
    EXPECT_FALSE(FindPanelItem("Cfg2").has_value());  // CMake was found
    EXPECT_TRUE(FindPanelItem("PickCrinklerExe").has_value());

    platform::headless_dialogs::SetAnswers("");
    // The DXC and Crinkler buttons each make one recorded call: a page to open, then the README
    // path under the application root.
    Click("Cfg3");
    Click("Cfg4");
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "https://github.com/microsoft/DirectXShaderCompiler/releases");
    EXPECT_EQ(calls[1].text, (fs::path(ide->identity.applicationRoot) / "README-CRINKLER.txt").string());

    // Release Crinkled with Crinkler but no Ninja.
    ForgetPanelItems();
    tools = AllTools(true, false);
    ide->build.buildMode = 1;
    text = Frame();
    EXPECT_TRUE(Has(text, "Mode: Release Crinkled"));
    EXPECT_TRUE(Has(text, "Linker: Unavailable (missing Crinkler or Ninja)"));
    EXPECT_TRUE(Has(text, "| Crinkler | Yes | Detected |"));
    EXPECT_TRUE(Has(text, "| Ninja | Yes | Missing |"));
    // In Release Crinkled neither tool is optional, so no row uses the info color.
    EXPECT_EQ(Drawn(BuildInfoColor), 0);
    EXPECT_TRUE(FindPanelItem("Cfg5").has_value());
    EXPECT_FALSE(FindPanelItem("Cfg4").has_value());
    EXPECT_FALSE(FindPanelItem("PickCrinklerExe").has_value());
    Click("CopyNinjaWinget");
    // The copy button goes through the clipboard callback, so this reads the spy's text, not a
    // frame's logged text.
    EXPECT_STREQ(ImGui::GetClipboardText(), "winget install Ninja-build.Ninja");

    // The prerequisites message shows in its region.
    tools.message = "Ninja is missing.";
    EXPECT_TRUE(Has(Frame(), "Ninja is missing."));
}

TEST_F(BuildWindowTest, CrinklerOverrideSetsThePathAndTheEnvironment) {
    testing_support::ScopedEnvironment crinkler{"QUORVALIN_CRINKLER", std::nullopt};
    tools = AllTools(false, true);
    const std::string chosen = folders.Path("crinkler.exe").string();
    // The three open dialogs take these in order: an empty answer (a cancel), the chosen path,
    // then a 601-character path.
    platform::headless_dialogs::SetAnswers("open=;open=" + chosen + ";open=/" + std::string(600, 'x'));
    Click("PickCrinklerExe");  // cancelled
    EXPECT_EQ(ide->build.crinklerPath, "");
    recheckAsked = false;
    Click("PickCrinklerExe");
    EXPECT_EQ(ide->build.crinklerPath, chosen);
    EXPECT_EQ(platform::EnvironmentValue("QUORVALIN_CRINKLER"), chosen);
    EXPECT_TRUE(recheckAsked);
    Click("PickCrinklerExe");  // longer than the dialog's path buffer: a cancel
    EXPECT_EQ(ide->build.crinklerPath, chosen);

    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 3u);
    // The second call returned the path; its filters and flags are checked here.
    const platform::FileDialog& dialog = calls[1].fileDialog;
    EXPECT_EQ(dialog.filterName, "Crinkler (crinkler.exe)");
    EXPECT_EQ(dialog.filterPattern, "crinkler.exe");
    EXPECT_EQ(dialog.moreFilters,
              (std::vector<std::pair<std::string, std::string>>{{"Executables (*.exe)", "*.exe"}}));
    EXPECT_TRUE(dialog.allFilesFilter);
    EXPECT_EQ(calls[1].flags, "OFN_PATHMUSTEXIST|OFN_FILEMUSTEXIST");
    // Neither a new Crinkler path nor a dialog is a settings change.
    EXPECT_FALSE(fs::exists(folders.SettingsFile()));
}

TEST_F(BuildWindowTest, MicroDeveloperModeForcesRuntimeLogsAndIsClearedForOtherTargets) {
    ide->build.buildTarget = 3;
    EXPECT_TRUE(Has(Frame(), "Micro Ubershader Conflicts"));
    // Turning on developer mode also turns on runtime debug logs.
    Click("Micro developer mode (overlay)");
    EXPECT_TRUE(ide->build.microDeveloperBuild);
    EXPECT_TRUE(ide->build.runtimeDebugLog);
    // The window turns the logs back on every frame while developer mode is set.
    ide->build.runtimeDebugLog = false;  // as a settings file could leave it
    Frame();
    EXPECT_TRUE(ide->build.runtimeDebugLog);

    // Target 1 clears developer mode but leaves the logs on, which brings up the budget warning in
    // the warning color.
    Choose("##BuildTarget", 1);
    EXPECT_FALSE(ide->build.microDeveloperBuild);
    EXPECT_TRUE(ide->build.runtimeDebugLog);
    const std::string text = Frame();
    EXPECT_FALSE(Has(text, "Micro developer mode"));
    EXPECT_TRUE(Has(text, "Runtime debug logs can make you miss the size budget."));
    EXPECT_GT(Drawn(BuildWarningColor), 0);
}

TEST_F(BuildWindowTest, TheRootFieldShowsWhatItHoldsAndFollowsTheStoredRoot) {
    // 2000 characters in all; the field's buffer takes the first 1023 plus a terminator, while the
    // stored root keeps all 2000.
    const std::string longRoot = "/" + std::string(1999, 'r');
    ide->build.cleanSolutionRoot = longRoot;
    Frame();
    EXPECT_EQ(std::string(ide->build.window.solutionRoot.data()), longRoot.substr(0, 1023));
    EXPECT_EQ(ide->build.cleanSolutionRoot, longRoot);

    // Another project's settings change the root: the field shows it.
    ide->build.cleanSolutionRoot = "/other/root";
    Frame();
    EXPECT_STREQ(ide->build.window.solutionRoot.data(), "/other/root");

    // Focus the field, move the caret past "/other/root" with End, then type: the stored root
    // follows without Enter.
    ui.Click(Place("SolutionRoot"));
    Frame();
    ui.Press(ImGuiCompat::Key::End);
    Frame();
    ui.Type("2");
    Frame();
    EXPECT_EQ(ide->build.cleanSolutionRoot, "/other/root2");

    ui.Press(ImGuiCompat::Key::Escape);
    Frame();
    Click("ClearSolutionRoot");
    EXPECT_EQ(ide->build.cleanSolutionRoot, "");
    EXPECT_STREQ(ide->build.window.solutionRoot.data(), "");
}

TEST_F(BuildWindowTest, OnlyTheWindowsOwnSettingChangesRewriteTheSettingsFiles) {
    // The user file is written beside the project file and named after it.
    ide->identity.currentProjectPath = folders.Path("demo").string() + "/project.json";
    fs::create_directories(folders.Path("demo"));
    const fs::path userFile = folders.Path("demo") / "project.quorvalin.user.json";
    // Changes made before the frame (menu actions, loaders) and the
    // resolution are not triggers.
    ide->build.buildTarget = 0;
    ide->build.crinklerPath = "/c/crinkler.exe";
    Frame();
    // Index 3 of the resolution combo changes the view setting but writes no file.
    Choose("##BuildSettingsResolution", 3);
    EXPECT_EQ(ide->view.fullscreenRenderResolution, 3);
    EXPECT_FALSE(fs::exists(folders.SettingsFile()));
    EXPECT_FALSE(fs::exists(userFile));

    // A toggle of the window's own setting writes both files; the shared one carries every build
    // setting, including the values set before, while the user file leaves out the Crinkler path.
    Click("Compact track mode");
    EXPECT_TRUE(ide->build.restrictedCompactTrack);
    const nlohmann::json settings = nlohmann::json::parse(ReadFile(folders.SettingsFile()));
    EXPECT_EQ(settings.at("build").at("restrictedCompactTrack"), true);
    EXPECT_EQ(settings.at("build").at("targetKind"), "packaged");
    EXPECT_EQ(settings.at("build").at("crinklerPath"), "/c/crinkler.exe");
    const nlohmann::json user = nlohmann::json::parse(ReadFile(userFile));
    EXPECT_EQ(user.at("build").at("restrictedCompactTrack"), true);
    EXPECT_EQ(user.at("build").count("crinklerPath"), 0u);

    // After the file is removed, a frame with no setting change does not write it again.
    fs::remove(folders.SettingsFile());
    Frame();
    EXPECT_FALSE(fs::exists(folders.SettingsFile()));
}

TEST_F(BuildWindowTest, TheTitleBarCloseIsOfferedOnlyWhileNoBuildRuns) {
    Frame();
    ImGuiWindow* window = ImGui::FindWindowByName("Build Settings");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->HasCloseButton);
    EXPECT_EQ(window->Size.x, 980.0f);
    ide->build.buildRunning = true;
    Frame();
    EXPECT_FALSE(window->HasCloseButton);
    // While a build runs, the window's own close button leaves it open; once the build stops, the
    // same click closes it.
    Click("CloseBuildSettings");
    EXPECT_TRUE(ide->build.buildSettingsOpen);
    ide->build.buildRunning = false;
    Click("CloseBuildSettings");
    EXPECT_FALSE(ide->build.buildSettingsOpen);
}

}  // namespace
