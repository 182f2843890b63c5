// The built IDE on a fresh workspace, as a user meets its snippets: the
// workspace's library is seeded with the snippets the IDE ships, and in the
// Scene mode the Snippets panel's Insert puts the selected snippet (the first
// of the first folder) at the start of the scene's code; the preview then
// draws the scene compiled with it, and Ctrl+S saves it.
#include "editor/snippets/SnippetFiles.h"
#include "support/IdeUiTrace.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using process_testing::ProgramRun;
using testing_support::ReadFile;

TEST(SnippetsEndToEnd, AFreshWorkspaceIsSeededAndInsertPutsASnippetIntoTheScene) {
    process_testing::IdeCopy ide(QUORVALIN_IDE_BINARY);
    const fs::path& program = ide.program;
    const fs::path trace = ide.folder / "ui_trace.txt";
    ide.environment["QUORVALIN_HEADLESS_DIALOGS"] = "save=" + (ide.folder / "Snippet Demo.json").string();
    ide.environment["QUORVALIN_HEADLESS_UI_TRACE"] = trace.string();

    // A first run shows where the Scene mode puts the Snippets window and its Insert button.
    ProgramRun run = ide.Run("10:syskey=w;30:close");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path shipped = program / "editor_assets" / "presets" / "snippets";
    int seeded = 0;
    for (const auto& entry : fs::directory_iterator(shipped)) {
        EXPECT_EQ(ReadFile(ide.workspace / "snippets" / entry.path().filename()), ReadFile(entry.path()))
            << entry.path().filename();
        ++seeded;
    }
    EXPECT_EQ(seeded, 4);

    // The second run inserts the snippet, lets the preview draw, and saves.
    int frame = 20;
    const std::string click = ui_trace::ClickSnippetInsert(trace, frame);
    ASSERT_FALSE(click.empty()) << ReadFile(trace);
    std::string script = "10:syskey=w;" + click;
    const int inserted = frame;
    script += ";" + std::to_string(frame + 10) + ":hold=0x11;" + std::to_string(frame + 11) + ":key=s;" +
              std::to_string(frame + 12) + ":release=0x11;" + std::to_string(frame + 20) + ":close";
    run = ide.Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::optional<SnippetFolder> first = ParseSnippetFolder(ReadFile(shipped / "Colour_and_Palette.json"), "");
    ASSERT_TRUE(first.has_value() && !first->snippets.empty());
    const std::string scene = ReadFile(program / "editor_assets" / "presets" / "scenes" / "hello_world.hlsl");
    EXPECT_EQ(ReadFile(ide.folder / "Snippet Demo" / "shaders" / "scenes" / "Hello_World.hlsl"),
              first->snippets[0].code + scene);

    // The preview's scene draw: the same shader until the insertion, another
    // one (the scene compiled with the snippet) by the save.
    const std::vector<process_testing::TracedFrame> drawn = process_testing::TracedFrames(run.trace);
    ASSERT_GT(drawn.size(), static_cast<std::size_t>(inserted + 10));
    ASSERT_FALSE(drawn[5].shaders.empty());
    ASSERT_FALSE(drawn[inserted + 9].shaders.empty());
    EXPECT_EQ(drawn[inserted - 5].shaders.front(), drawn[5].shaders.front());
    EXPECT_NE(drawn[inserted + 9].shaders.front(), drawn[5].shaders.front());
}

}  // namespace
