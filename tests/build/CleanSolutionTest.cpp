// The clean solution export: its folder name, the copied tree (with the
// screen saver and micro player folders), one .hlsl file per scene and pass
// referred to by the saved project, the README bytes, and a second export
// that drops what no longer belongs.
#include "build/CleanSolution.h"

#include "core/Serializer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// Each number gives different shader text, so every exported .hlsl file can be matched to its
// scene or pass. For example, SceneCode(12) contains "float4(12, 0, 0, 1)".
std::string SceneCode(int n) {
    return "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(" + std::to_string(n) +
           ", 0, 0, 1); }\n";
}

// Holds a throwaway application tree, build options and a staging folder. The export reads from
// all of these, and each test changes one of them to reach a given case.
struct ExportFixture {
    TempFolder temp;
    BuildOptions options;
    std::filesystem::path stage;

    ExportFixture() {
        const auto app = temp / "app";
        // Each file's contents are its own relative path. src/editor is in the tree so the export
        // can be shown to leave it out. src/audio is there so one test can delete it to force a
        // failure.
        for (const char* file : {"include/core/x.h", "src/app/runtime/r.cpp", "src/audio/a.cpp", "src/core/c.cpp",
                                 "src/graphics/g.cpp", "src/shader/s.cpp", "third_party/README.txt",
                                 "src/app/screensaver/main.cpp", "src/app/tiny/main.cpp", "src/editor/ide.cpp"}) {
            WriteFile(app / "dev_kit" / file, file);
        }
        // Both CMake files exist so the failure test can show that the template wins and that the
        // top-level file is used only once the template is gone.
        WriteFile(app / "dev_kit/templates/Standalone_CMakeLists.txt", "# template\n");
        WriteFile(app / "dev_kit/CMakeLists.txt", "# top level\n");
        options.appRoot = PathToUtf8(app);
        options.outputPath = PathToUtf8(temp / "out/Intro.exe");
        options.cleanSolutionRoot = PathToUtf8(temp / "root");
        // The staging folder sits inside the clean solution root, next to the Intro_solution
        // export folder rather than inside it.
        stage = temp / "root/build_selfcontained_pack";

        // Scene 1 gets three post passes with codes 10, 11 and 12. The export should therefore
        // produce scene_0, scene_1 and scene_1_fx_0 to scene_1_fx_2.
        Project project;
        project.scenes.emplace_back("A", SceneCode(0));
        project.scenes.emplace_back("B", SceneCode(1));
        for (int j = 0; j < 3; ++j) {
            project.scenes[1].postfx.emplace_back("fx" + std::to_string(j), SceneCode(10 + j));
        }
        // This is the project the export takes its scenes from. The second-export test rewrites
        // only this file and then sees the shader files follow it.
        SaveUserProject(project);
        WriteFile(stage / "assets/audio/song.wav", "RIFF");
        EXPECT_TRUE(Serializer::SaveProject(project, PathToUtf8(stage / "project.json")));
    }
    // ASSERT_TRUE may only appear in a function returning void. If the save fails, this helper
    // returns early, but the calling test keeps running.
    void SaveUserProject(const Project& project) {
        std::filesystem::create_directories(temp / "user");
        options.projectPath = PathToUtf8(temp / "user/project.json");
        ASSERT_TRUE(Serializer::SaveProject(project, options.projectPath));
    }
    // The flags are passed in the order screensaver, micro, crinkler, static runtime. folder and
    // error are outputs, and folder is filled in even when the export fails.
    bool Export(bool screensaver, bool micro, bool crinkler, bool staticRuntime, std::filesystem::path& folder,
                std::string& error) {
        return ExportCleanSolution(options, stage, screensaver, micro, crinkler, staticRuntime, folder, error);
    }
};

// The name is the output file's stem plus "_solution". It goes under the clean solution root if
// one is set, otherwise next to the output file, otherwise under appRoot/build_exports. With no
// output path at all, the stem QuorvalinDemo is used.
TEST(CleanSolution, FolderNameFollowsRootOutputAndAppRoot) {
    BuildOptions options;
    options.appRoot = "/app";
    options.outputPath = "C:/out/Demo.scr";
    options.cleanSolutionRoot = "D:/root";
    EXPECT_EQ(CleanSolutionDir(options), std::filesystem::path("D:/root/Demo_solution"));
    options.cleanSolutionRoot.clear();
    EXPECT_EQ(CleanSolutionDir(options), std::filesystem::path("C:/out/Demo_solution"));
    options.outputPath = "Demo.scr";
    EXPECT_EQ(CleanSolutionDir(options), std::filesystem::path("/app/build_exports/Demo_solution"));
    options.outputPath.clear();
    EXPECT_EQ(CleanSolutionDir(options), std::filesystem::path("/app/build_exports/QuorvalinDemo_solution"));
}

// Static runtime is on and every other flag is off. Even so, the screen saver and tiny player
// sources are copied, while src/editor is not.
TEST(CleanSolution, ExportWritesTreeShadersAndLinkedProject) {
    ExportFixture f;
    std::filesystem::path folder;
    std::string error;
    ASSERT_TRUE(f.Export(false, false, false, true, folder, error)) << error;
    EXPECT_EQ(folder, f.temp / "root/Intro_solution");
    // The copied CMakeLists.txt holds the template's bytes, not the top-level file's.
    EXPECT_EQ(ReadFile(folder / "CMakeLists.txt"), "# template\n");
    for (const char* file : {"include/core/x.h", "src/app/runtime/r.cpp", "src/shader/s.cpp", "third_party/README.txt",
                             "src/app/screensaver/main.cpp", "src/app/tiny/main.cpp", "assets/audio/song.wav"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "src/editor"));

    // Names follow scene_<scene>.hlsl and scene_<scene>_fx_<pass>.hlsl, and each file must hold
    // exactly the text the saved project gave that pass.
    const char* files[] = {"scene_0.hlsl", "scene_1.hlsl", "scene_1_fx_0.hlsl", "scene_1_fx_1.hlsl",
                           "scene_1_fx_2.hlsl"};
    const int codes[] = {0, 1, 10, 11, 12};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(ReadFile(folder / "assets/shaders/hlsl" / files[k]), SceneCode(codes[k])) << files[k];
    }
    // The exported project points at its shader files through codePath and keeps no shader text
    // inline.
    const std::string json = ReadFile(folder / "project.json");
    EXPECT_NE(json.find("\"codePath\": \"assets/shaders/hlsl/scene_1_fx_2.hlsl\""), std::string::npos);
    EXPECT_EQ(json.find("float4 main"), std::string::npos);

    // The exported project loads on its own, with its code read from the files.
    Project loaded;
    ASSERT_TRUE(Serializer::LoadProject(PathToUtf8(folder / "project.json"), loaded));
    ASSERT_EQ(loaded.scenes.size(), 2u);
    EXPECT_EQ(loaded.scenes[1].postfx[2].code, SceneCode(12));
}

// All three READMEs share the same head and differ only in their flags and build target. The micro
// player turns the runtime off and the tiny player on, and its target is QuorvalinMicroPlayer. The
// screen saver builds QuorvalinScreenSaver, and neither flag builds QuorvalinPlayer. USE_CRINKLER
// appears only in the case that passes crinkler as true.
TEST(CleanSolution, ReadmeBytesPerBuildKind) {
    const std::string head =
        "Quorvalin Clean Solution Directory\n===============================\n\n"
        "This folder is regenerated on each build/export to keep a clean, reproducible workspace.\n"
        "It contains source, third_party dependencies, and packed project assets for standalone builds.\n\n"
        "Suggested configure command (PowerShell in this folder):\n"
        "  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release";
    EXPECT_EQ(CleanSolutionReadme(false, true, true, false),
              head + " -DQUORVALIN_BUILD_MICRO_PLAYER=ON -DQUORVALIN_BUILD_RUNTIME=OFF -DQUORVALIN_TINY_PLAYER=ON"
                     " -DQUORVALIN_USE_CRINKLER=ON -DQUORVALIN_STATIC_RUNTIME=OFF -DQUORVALIN_RUNTIME_IMGUI=OFF"
                     "\n\nThen build:\n"
                     "  cmake --build build --clean-first --target QuorvalinMicroPlayer --config Release\n");
    EXPECT_EQ(CleanSolutionReadme(true, false, false, true),
              head + " -DQUORVALIN_BUILD_MICRO_PLAYER=OFF -DQUORVALIN_BUILD_RUNTIME=ON -DQUORVALIN_TINY_PLAYER=OFF"
                     " -DQUORVALIN_STATIC_RUNTIME=ON -DQUORVALIN_RUNTIME_IMGUI=OFF\n\nThen build:\n"
                     "  cmake --build build --clean-first --target QuorvalinScreenSaver --config Release\n");
    EXPECT_EQ(CleanSolutionReadme(false, false, false, true),
              head + " -DQUORVALIN_BUILD_MICRO_PLAYER=OFF -DQUORVALIN_BUILD_RUNTIME=ON -DQUORVALIN_TINY_PLAYER=OFF"
                     " -DQUORVALIN_STATIC_RUNTIME=ON -DQUORVALIN_RUNTIME_IMGUI=OFF\n\nThen build:\n"
                     "  cmake --build build --clean-first --target QuorvalinPlayer --config Release\n");

    ExportFixture f;
    std::filesystem::path folder;
    std::string error;
    // The README written by an export must equal, byte for byte, the text the function returns for
    // the same flags.
    ASSERT_TRUE(f.Export(false, true, true, false, folder, error)) << error;
    EXPECT_EQ(ReadFile(folder / "README_SOLUTION.txt"), CleanSolutionReadme(false, true, true, false));
}

// Exporting again into the same folder after the user project shrinks to one scene must remove
// scene_1 and its pass files and keep scene_0.
TEST(CleanSolution, SecondExportDropsADeletedScenesFile) {
    ExportFixture f;
    std::filesystem::path folder;
    std::string error;
    ASSERT_TRUE(f.Export(false, false, false, true, folder, error)) << error;
    ASSERT_TRUE(std::filesystem::exists(folder / "assets/shaders/hlsl/scene_1_fx_0.hlsl"));
    Project one;
    one.scenes.emplace_back("A", SceneCode(0));
    f.SaveUserProject(one);
    ASSERT_TRUE(f.Export(false, false, false, true, folder, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / "assets/shaders/hlsl/scene_0.hlsl"));
    EXPECT_FALSE(std::filesystem::exists(folder / "assets/shaders/hlsl/scene_1.hlsl"));
    EXPECT_FALSE(std::filesystem::exists(folder / "assets/shaders/hlsl/scene_1_fx_0.hlsl"));
}

TEST(CleanSolution, FailuresGiveOneMessage) {
    {
        ExportFixture f;
        // With the template gone, the export still succeeds by copying the top-level
        // CMakeLists.txt. It fails only once that file is removed too.
        std::filesystem::remove(f.temp / "app/dev_kit/templates/Standalone_CMakeLists.txt");
        std::filesystem::path folder;
        std::string error;
        ASSERT_TRUE(f.Export(false, false, false, true, folder, error)) << error;
        EXPECT_EQ(ReadFile(folder / "CMakeLists.txt"), "# top level\n");
        std::filesystem::remove(f.temp / "app/dev_kit/CMakeLists.txt");
        EXPECT_FALSE(f.Export(false, false, false, true, folder, error));
        EXPECT_EQ(error, "Missing CMake template for clean solution export.");
    }
    {
        ExportFixture f;
        // Losing one source folder fails the whole export, yet the folder output is still set to
        // the computed name.
        std::filesystem::remove_all(f.temp / "app/dev_kit/src/audio");
        std::filesystem::path folder;
        std::string error;
        EXPECT_FALSE(f.Export(false, false, false, true, folder, error));
        EXPECT_EQ(error, "Missing source tree for clean solution export.");
        EXPECT_EQ(folder, f.temp / "root/Intro_solution");  // named even on failure
    }
    {
        ExportFixture f;
        // The user project is unreadable and the staged project is removed, so no project source
        // is left. The message is checked only for its prefix, since rfind at position 0 returning
        // 0 means the error starts with it.
        WriteFile(f.temp / "user/project.json", "{ not json");
        std::filesystem::remove(f.stage / "project.json");
        std::filesystem::path folder;
        std::string error;
        EXPECT_FALSE(f.Export(false, false, false, true, folder, error));
        EXPECT_EQ(error.rfind("Missing source path: ", 0), 0u) << error;
    }
}

}  // namespace

namespace {

// The project path points inside the export folder itself. The export must refuse before deleting
// anything: the error names that folder and the hand-edited shader keeps its contents.
TEST(CleanSolution, NeverDeletesTheProjectBeingBuilt) {
    ExportFixture f;
    // The user kept working in an earlier export and builds from there.
    const auto folder = f.temp / "root/Intro_solution";
    testing_support::WriteFile(folder / "assets/shaders/hlsl/scene_0.hlsl", "edited by hand");
    Project project;
    project.scenes.emplace_back("A", SceneCode(0));
    ASSERT_TRUE(Serializer::SaveProject(project, PathToUtf8(folder / "project.json")));
    f.options.projectPath = PathToUtf8(folder / "project.json");
    std::filesystem::path out;
    std::string error;
    EXPECT_FALSE(f.Export(false, false, false, true, out, error));
    EXPECT_EQ(error, "Clean solution directory holds the project or the application being built: " +
                         PathToUtf8(folder));
    EXPECT_EQ(testing_support::ReadFile(folder / "assets/shaders/hlsl/scene_0.hlsl"), "edited by hand");
}

}  // namespace
