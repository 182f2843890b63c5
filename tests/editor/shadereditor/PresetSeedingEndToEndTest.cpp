// The built IDE, run from a copy of its program folder on a temporary
// workspace, seeds the workspace's four preset folders from its own
// editor_assets, draws the Shader Editor and Diagnostics windows once Alt+W
// has switched it to the Scene mode, and leaves a user's edited preset alone
// on the next start.
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using testing_support::ReadFile;
using testing_support::WriteFile;

TEST(PresetSeedingEndToEnd, ARunSeedsThePresetFoldersShowsTheEditorWindowsAndKeepsTheUsersEdits) {
    process_testing::IdeCopy ide(QUORVALIN_IDE_BINARY);
    const fs::path& program = ide.program;
    const fs::path& scratch = ide.scratch;
    ide.environment["QUORVALIN_HEADLESS_UI_TRACE"] = (scratch / "ui_trace.txt").string();

    ProgramRun run = ide.Run("10:syskey=w;30:close");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The last traced frame lists the windows shown in the Scene mode.
    const std::string trace = ReadFile(scratch / "ui_trace.txt");
    const std::string lastFrame = trace.substr(trace.rfind("frame "));
    EXPECT_NE(lastFrame.find(" Shader Editor\n"), std::string::npos) << lastFrame;
    EXPECT_NE(lastFrame.find(" Diagnostics\n"), std::string::npos) << lastFrame;
    const fs::path presets = ide.workspace / "presets";
    for (const char* file : {"scenes/hello_world.hlsl", "postfx/vignette.hlsl", "compute/invert.hlsl",
                             "transitions/crossfade.hlsl", "transitions/dip_to_black.hlsl",
                             "transitions/fade_out.hlsl", "transitions/fade_in.hlsl", "transitions/glitch.hlsl",
                             "transitions/pixelate.hlsl"}) {
        EXPECT_EQ(ReadFile(presets / file), ReadFile(program / "editor_assets" / "presets" / file)) << file;
    }

    WriteFile(presets / "postfx" / "vignette.hlsl", "// my own vignette\n");
    fs::remove(presets / "compute" / "invert.hlsl");
    run = ide.Run("10:syskey=w;30:close");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(presets / "postfx" / "vignette.hlsl"), "// my own vignette\n");
    EXPECT_EQ(ReadFile(presets / "compute" / "invert.hlsl"),
              ReadFile(program / "editor_assets" / "presets" / "compute" / "invert.hlsl"));
}

}  // namespace
