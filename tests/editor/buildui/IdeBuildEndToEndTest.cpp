// A build driven through the IDE as a user drives it, with the real build:
// the application root holds the fixture dev kit (whose players are
// one-line programs), the project is saved, the root is typed into the
// field, Build Now is pressed and frames run until the outcome.
#include "BuildWindowTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"

#include <thread>

namespace {

using namespace build_window_testing;

const fs::path kFixtureKit = fs::path(QUORVALIN_TEST_FIXTURES) / "devkit";

TEST_F(BuildWindowTest, BuildNowBuildsTheSavedProjectWithTheHostTools) {
    pinTools = false;
    fs::create_directories(ide->identity.applicationRoot);
    fs::copy(kFixtureKit, fs::path(ide->identity.applicationRoot) / "dev_kit", fs::copy_options::recursive);
    // The compiler library in the application's folder, as an installation holds it.
    const std::string library = platform::LibraryFileName("dxcompiler");
    fs::copy_file(platform::ExecutablePath().parent_path() / library,
                  fs::path(ide->identity.applicationRoot) / library);
    fs::create_directories(folders.Path("demo"));
    ide->identity.currentProjectPath = (folders.Path("demo") / "project.json").string();
    ide->identity.demoTitle = "Night Drive";
    ide->build.buildSizeTarget = 0;
    ide->SaveCurrentProject();

    const std::string root = folders.Path("out").string();
    ui.Click(Place("SolutionRoot"));
    Frame();
    ui.Type(root);
    Frame();
    ui.Press(ImGuiCompat::Key::Enter);
    Frame();
    ASSERT_EQ(ide->build.cleanSolutionRoot, root);
    ASSERT_TRUE(ide->build.buildPrerequisites.ready) << ide->build.buildPrerequisites.message;

    ui.Click(Place("BuildFromSettings"));
    Frame();
    Frame();
    ASSERT_TRUE(ide->build.buildRunning);
    bool closeStayedDisabled = true;
    std::string text;
    for (int i = 0; i < 12000 && ide->build.buildRunning; ++i) {
        ui.Click(Place("CloseBuildSettings"));
        text = Frame();
        closeStayedDisabled = closeStayedDisabled && ide->build.buildSettingsOpen;
        ide->PollBuildCompletion();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(ide->build.buildRunning);
    ui.MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
    Frame();
    text = Frame();
    EXPECT_TRUE(closeStayedDisabled);

    const std::string output = (fs::path(root) / "Night Drive.exe").string();
    const std::string log = ide->build.buildLog;
    EXPECT_TRUE(log.starts_with("Initializing Build Process...\nBuild Mode: Release\n")) << log;
    EXPECT_TRUE(Has(log, "Output Binary: " + output + "\n"));
    EXPECT_TRUE(Has(log, "\nBUILD SUCCESSFUL\n")) << log;
    EXPECT_TRUE(Has(text, "Build Completed Successfully!")) << log;
    EXPECT_TRUE(fs::exists(output));

    platform::headless_dialogs::SetAnswers("");
    ui.Click(Place("OpenDemoFolder"));
    Frame();
    Frame();
    const auto calls = platform::headless_dialogs::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "shell");
    EXPECT_EQ(calls[0].text, root);
}

}  // namespace
