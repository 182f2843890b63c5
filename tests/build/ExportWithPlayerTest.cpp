// The export beside a prebuilt player on temporary trees: where the player
// and the compiler libraries are taken from, what the output folder holds,
// the exact messages, and the failures that stop the export.
#include "build/ExportWithPlayer.h"

#include "core/PathText.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Folders under the app root, in the order the export searches them for the player; the empty
// entry is the root itself.
const char* const kPlayerFolders[] = {
    "", "build_release/bin", "build/bin/Release", "build/bin", "build_debug/bin", "build/bin/Debug", "bin",
};

class ExportWithPlayer : public ::testing::Test {
public:
    // The output folder exists before each test and the chosen name ends in Intro.exe, so the
    // player is copied to Intro.exe and the project is written as Intro.json beside it.
    ExportWithPlayer() {
        fs::create_directories(out);
        request.appRoot = PathToUtf8(app);
        request.outputPath = PathToUtf8(out / "Intro.exe");
    }

    // A stand-in player (its bytes name its place) under app root folder `folder`.
    fs::path PlacePlayer(const std::string& folder) {
        const fs::path player = (folder.empty() ? app : app / folder) / platform::ProgramFileName("QuorvalinPlayer");
        // The file's text names the folder it was placed in, so reading the exported copy tells
        // which player the export took.
        WriteFile(player, "player from " + folder);
        return player;
    }

    std::string CompilerLibrary() const { return platform::LibraryFileName("dxcompiler"); }

    TempFolder root;
    fs::path app = root / "app";
    fs::path out = root / "export";
    ExportRequest request;
};

TEST_F(ExportWithPlayer, TakesTheFirstPlayerInSearchOrder) {
    struct Case {
        std::vector<int> present;  // indices into kPlayerFolders
        int expected;
    };
    // Each case lists the expected folder with a later one also present, and the later one must be
    // ignored; for {2, 3} both build/bin/Release and build/bin hold a player, and
    // build/bin/Release wins.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, 0}, {{1, 2}, 1}, {{2, 3}, 2}, {{3, 4}, 3},
        {{4, 5}, 4},  // build_debug/bin before build/bin/Debug
        {{5, 6}, 5}, {{6}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kPlayerFolders[c.expected]);
        // Only the app tree is cleared between cases; the output folder keeps the previous
        // Intro.exe, so each case also checks that an existing copy is overwritten.
        fs::remove_all(app);
        for (int index : c.present) {
            PlacePlayer(kPlayerFolders[index]);
        }
        const ExportResult result = ExportProjectWithPlayer(request);
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(ReadFile(out / "Intro.exe"), std::string("player from ") + kPlayerFolders[c.expected]);
    }
}

TEST_F(ExportWithPlayer, WithoutAPlayerFailsWithItsTwoLineMessageAndWritesNothing) {
    // An existing but empty build/bin shows that a folder alone does not count as a found player.
    fs::create_directories(app / "build/bin");
    const ExportResult result = ExportProjectWithPlayer(request);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message,
              "Could not locate QuorvalinPlayer.exe source.\n"
              "Please ensure the project is built or you have the full component set.");
    // The output folder stays empty, so nothing is written before the player is found.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(ExportWithPlayer, WritesPlayerProjectAndAssetsUnderTheChosenName) {
    PlacePlayer("build/bin");
    // A built project elsewhere: code in a file, blobs with the vertex shader
    // and a transition beside them, and a texture outside any project folder.
    const fs::path project = root / "projects/demo";
    WriteFile(project / "assets/shaders/scene_0.cso", "scene blob");
    WriteFile(project / "assets/shaders/vertex.cso", "vertex blob");
    WriteFile(project / "assets/shaders/transition_fade_a_b.cso", "fade blob");
    WriteFile(root / "pictures/noise.png", "png");
    Scene scene("Rings", "float4 main() { return 1; }");
    scene.codePath = "shaders/scenes/Rings.hlsl";
    scene.precompiled = PathToUtf8(project / "assets/shaders/scene_0.cso");
    ChannelBinding binding;
    binding.enabled = true;
    binding.bindType = ChannelBindType::File;
    binding.path = PathToUtf8(root / "pictures/noise.png");
    scene.bindings.push_back(binding);
    request.project.scenes.push_back(scene);
    // A copy taken before the export, used afterwards to show that only the exported files get
    // rewritten paths.
    const Project before = request.project;

    const ExportResult result = ExportProjectWithPlayer(request);

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Exported successfully to:\n" + PathToUtf8(out));
    EXPECT_EQ(ReadFile(out / "Intro.exe"), "player from build/bin");
    EXPECT_FALSE(fs::exists(out / CompilerLibrary()));  // found nowhere: skipped without a message
    // The texture from outside any project lands under assets/textures by its file name.
    EXPECT_EQ(ReadFile(out / "assets/textures/noise.png"), "png");
    EXPECT_EQ(ReadFile(out / "assets/shaders/scene_0.cso"), "scene blob");
    // The vertex and transition blobs are copied too, though the scene names only scene_0.cso.
    EXPECT_EQ(ReadFile(out / "assets/shaders/vertex.cso"), "vertex blob");
    EXPECT_EQ(ReadFile(out / "assets/shaders/transition_fade_a_b.cso"), "fade blob");

    const std::string json = ReadFile(out / "Intro.json");
    // The JSON is searched as text, so these checks depend on the serializer's exact spacing;
    // paths become relative to the output folder, the code is inlined and codePath is left out.
    EXPECT_NE(json.find("\"path\": \"assets/textures/noise.png\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"precompiled\": \"assets/shaders/scene_0.cso\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"code\": \"float4 main() { return 1; }\""), std::string::npos) << json;
    EXPECT_EQ(json.find("codePath"), std::string::npos) << json;

    // The request keeps its own paths.
    EXPECT_EQ(request.project.scenes[0].codePath, before.scenes[0].codePath);
    EXPECT_EQ(request.project.scenes[0].precompiled, before.scenes[0].precompiled);
    EXPECT_EQ(request.project.scenes[0].bindings[0].path, before.scenes[0].bindings[0].path);
}

TEST_F(ExportWithPlayer, CopiesTheCompilerLibraryFromTheFirstPlaceHoldingIt) {
    struct Case {
        const char* name;
        std::vector<const char*> libraryFolders;  // under the app root; "player" is the player's folder
        const char* expected;
    };
    // The player sits in build_debug/bin, so the order is: beside the player, then the root, then
    // build_release/bin, then build/bin; each case drops the previous case's winner.
    const Case cases[] = {
        {"beside the player first", {"player", "", "build_release/bin", "build/bin"}, "player"},
        {"then the root", {"", "build_release/bin", "build/bin"}, ""},
        {"then build_release/bin", {"build_release/bin", "build/bin"}, "build_release/bin"},
        {"then build/bin", {"build/bin"}, "build/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(app);
        // The output folder is emptied as well, so a library copied in an earlier case cannot
        // satisfy this case's check.
        fs::remove_all(out);
        fs::create_directories(out);
        PlacePlayer("build_debug/bin");
        for (const char* folder : c.libraryFolders) {
            const std::string where = folder;
            // "player" stands for the player's own folder, and the empty name stands for the app
            // root.
            const fs::path base = where == "player" ? app / "build_debug/bin" : where.empty() ? app : app / where;
            WriteFile(base / CompilerLibrary(), std::string("library from ") + folder);
        }
        const ExportResult result = ExportProjectWithPlayer(request);
        EXPECT_TRUE(result.success) << result.message;
        EXPECT_EQ(ReadFile(out / CompilerLibrary()), std::string("library from ") + c.expected);
    }
}

TEST_F(ExportWithPlayer, ExportsIntoTheFolderThatAlreadyHoldsTheLibrary) {
    // Exported next to the installed programs: the library is already in place.
    PlacePlayer("");
    WriteFile(app / CompilerLibrary(), "library");
    request.outputPath = PathToUtf8(app / "Intro.exe");
    // Here the library's source and destination are the same file; the export must still succeed
    // and leave its content as it was.
    const ExportResult result = ExportProjectWithPlayer(request);
    EXPECT_TRUE(result.success) << result.message;
    EXPECT_EQ(ReadFile(app / CompilerLibrary()), "library");
    EXPECT_TRUE(fs::exists(app / "Intro.json"));
}

TEST_F(ExportWithPlayer, FailuresAfterTheSearchGiveTheirReason) {
    const fs::path player = PlacePlayer("bin");

    // The chosen path is a folder: the copy's own error text.
    fs::create_directories(out / "Intro.exe");
    std::string copyError;
    // The same copy is made here first to capture the library's own error text, which the export
    // must report word for word; computing it keeps the expectation independent of the standard
    // library's wording.
    try {
        fs::copy_file(player, out / "Intro.exe", fs::copy_options::overwrite_existing);
    } catch (const fs::filesystem_error& error) {
        copyError = error.what();
    }
    ASSERT_FALSE(copyError.empty());
    ExportResult result = ExportProjectWithPlayer(request);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, copyError);
    // Each failure is cleared before the next one, so the export gets one step further each time.
    fs::remove_all(out / "Intro.exe");

    // The assets folder cannot be made.
    WriteFile(out / "assets", "a file in the way");
    result = ExportProjectWithPlayer(request);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Failed to consolidate assets.");
    fs::remove(out / "assets");

    // The project file cannot be written: no success is reported.
    fs::create_directories(out / "Intro.json");
    result = ExportProjectWithPlayer(request);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Failed to write project file: " + PathToUtf8(out / "Intro.json"));
    // The folder in the way is left as it was, not replaced.
    EXPECT_TRUE(fs::is_directory(out / "Intro.json"));
}

}  // namespace
