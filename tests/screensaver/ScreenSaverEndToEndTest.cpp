// The built screen saver run as Windows starts it: a copy of the program
// beside the example project, with the switches, the virtual frame clock and
// scripted input. Checks exit codes, the box's line and, through the headless
// runtime's trace, whether a window presented frames and which beats it drew.
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace player_testing;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

class ScreenSaverEndToEnd : public ::testing::Test {
public:
    // The screen saver and the example project (with its blobs) in one folder.
    fs::path Install() {
        const fs::path folder = root / "saver";
        fs::create_directories(folder);
        for (const char* part : {"project.json", "shaders", "assets"}) {
            fs::copy(fs::path(QUORVALIN_EXAMPLE_DIR) / part, folder / part, fs::copy_options::recursive);
        }
        const fs::path saver = folder / "QuorvalinScreenSaver";
        fs::copy_file(QUORVALIN_SCREENSAVER_BINARY, saver);
        fs::permissions(saver, fs::perms::owner_all, fs::perm_options::add);
        return fs::canonical(saver);
    }

    PlayerRun Run(const std::vector<std::string>& arguments, const std::string& script) {
        return RunPlayer(saver, arguments, root / "scratch", 0, {{"QUORVALIN_HEADLESS_SCRIPT", script}});
    }

    TempFolder root;
    fs::path saver = Install();
};

TEST_F(ScreenSaverEndToEnd, PreviewAndConfigureEndAtOnceWithoutAWindow) {
    const PlayerRun preview = Run({"/p", "1234"}, "100:key=escape");
    EXPECT_EQ(preview.exitCode, 0);
    EXPECT_EQ(preview.out, "");
    EXPECT_EQ(preview.err, "");
    EXPECT_EQ(preview.trace, "");

    const PlayerRun configure = Run({"/c"}, "100:key=escape");
    EXPECT_EQ(configure.exitCode, 0);
    EXPECT_EQ(configure.err,
              "message box [Quorvalin Screen Saver] This Quorvalin screen saver has no configurable options.\n");
    EXPECT_EQ(configure.trace, "");
}

TEST_F(ScreenSaverEndToEnd, AMouseMoveOfMoreThanTwoPixelsEndsIt) {
    // The cursor starts at the window's corner; 2 pixels is a tremor, 3 a user.
    const PlayerRun tremor = Run({"/s"}, "10:move=2,2;60:click=left");
    EXPECT_EQ(tremor.exitCode, 0);
    EXPECT_EQ(tremor.err, "");
    EXPECT_EQ(TracedFrames(tremor.trace).size(), 60u);

    const PlayerRun moved = Run({"/s"}, "10:move=3,0;60:click=left");
    EXPECT_EQ(moved.exitCode, 0);
    EXPECT_EQ(TracedFrames(moved.trace).size(), 10u);
}

TEST_F(ScreenSaverEndToEnd, WithoutArgumentsItPlaysFullScreenAndLoops) {
    // Without its stop row the 16-beat track runs out after 80 frames.
    std::string project = ReadFile(saver.parent_path() / "project.json");
    const std::string stop = "\"stop\": true";
    ASSERT_NE(project.find(stop), std::string::npos);
    project.replace(project.find(stop), stop.size(), "\"stop\": false");
    WriteFile(saver.parent_path() / "project.json", project);

    const PlayerRun run = Run({}, "100:key=a");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<TracedFrame> frames = TracedFrames(run.trace);
    ASSERT_EQ(frames.size(), 100u);
    const std::string sceneZero = ShaderHash(ReadFile(saver.parent_path() / "assets/shaders/scene_0.cso"));
    float highest = 0.0f;
    for (const TracedFrame& frame : frames) {
        highest = std::max(highest, frame.beat);
    }
    EXPECT_GE(highest, 15.0f);
    ASSERT_FALSE(frames.back().shaders.empty());
    EXPECT_LT(frames.back().beat, 5.0f);  // back at the start
    EXPECT_EQ(frames.back().shaders.front(), sceneZero);
}

}  // namespace
