// The export's package played: the example project, loaded as the IDE holds
// it (code read in, paths resolved), exported beside a copy of the built
// player and started from the output folder as a user starts it.
#include "build/ExportWithPlayer.h"

#include "core/PathText.h"
#include "core/Serializer.h"
#include "platform/DynamicLibrary.h"
#include "support/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace player_testing;
using testing_support::ReadFile;
using testing_support::TempFolder;

TEST(ExportEndToEnd, TheExportedPlayerDrawsTheProjectsScenes) {
    TempFolder root;
    const fs::path app = root / "app";
    fs::create_directories(app / "build/bin");
    // app/build/bin is one of the folders the export searches for the player, so the copied binary
    // is the one it takes.
    fs::copy_file(QUORVALIN_PLAYER_BINARY, app / "build/bin/QuorvalinPlayer");
    const std::string library = platform::LibraryFileName("dxcompiler");
    fs::copy_file(QUORVALIN_COMPILER_LIBRARY, app / "build/bin" / library);
    fs::copy_file(QUORVALIN_COMPILER_WORKER, app / "build/bin/dxcompiler_worker");

    const fs::path example = QUORVALIN_EXAMPLE_DIR;
    ExportRequest request;
    ASSERT_TRUE(Serializer::LoadProject(PathToUtf8(example / "project.json"), request.project));
    ASSERT_TRUE(LoadCodeFiles(request.project, example).empty());
    ResolveAssetPaths(request.project, example);
    request.appRoot = PathToUtf8(app);
    const fs::path out = root / "Release Folder";
    fs::create_directories(out);
    // The output path has no extension: the player is written as Intro and the project beside it
    // as Intro.json, the name the player later reports loading.
    request.outputPath = PathToUtf8(out / "Intro");

    const ExportResult result = ExportProjectWithPlayer(request);
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_TRUE(fs::exists(out / library));
    // Masking with owner_exec keeps only that bit, so the comparison holds only when the copied
    // worker is still executable by its owner.
    EXPECT_EQ(fs::status(out / "dxcompiler_worker").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    // The player is started by its canonical path inside the output folder, windowed and without
    // looping, with its own scratch folder.
    const PlayerRun run = RunPlayer(fs::canonical(out / "Intro"), {"--windowed", "--no-loop"}, root / "scratch", 100);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.errorLogExists) << run.errorLog;
    // The first printed line shows that the player found its project beside itself, named after
    // the executable.
    EXPECT_EQ(SplitLines(run.out).front(), "Loading project: " + (fs::canonical(out) / "Intro.json").string());

    std::set<std::string> drawn;
    for (const TracedFrame& frame : TracedFrames(run.trace)) {
        drawn.insert(frame.shaders.begin(), frame.shaders.end());
    }
    // A set holds each hash once, so a count of 1 means the blob was drawn in at least one traced
    // frame, and 0 means it never was.
    for (const char* blob : {"scene_0", "scene_1", "scene_2", "transition_fade_a_b"}) {
        EXPECT_EQ(drawn.count(ShaderHash(ReadFile(example / "assets/shaders" / (std::string(blob) + ".cso")))), 1u)
            << blob;
    }
}

}  // namespace
