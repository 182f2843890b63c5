// Where a build may write its artifact: never over the project's files or
// into the build's own folders, however the path is spelled (links, "..",
// relative, letter case where the file system ignores it); new files beside
// the project and at the top of the build root are fine.
#include "build/OutputPathRule.h"

#include "build/BuildRoot.h"
#include "build/platform/BuildPlatform.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Each refusal names its kind. The cases compare only the start of the error: the message followed
// by the output path as given.
const char kProjectMessage[] = "Output would replace the project file: ";
const char kUserMessage[] = "Output would replace the project's user file: ";
const char kProjectFileMessage[] = "Output would replace a file of the project: ";
const char kBuildRootMessage[] = "Output lies inside the build's own folders in the build root: ";

TEST(OutputPathRule, RefusesTheProjectsFilesAndTheBuildsOwnFoldersAndAllowsNewFiles) {
    TempFolder temp;
    const fs::path project = temp / "proj" / "project.json";
    WriteFile(project, "{}");
    WriteFile(temp / "proj" / "shaders" / "scenes" / "a.hlsl", "code");
    WriteFile(temp / "proj" / "assets" / "shaders" / "scene_0.cso", "blob");
    fs::create_directories(temp / "proj" / "bin");
    // The link points into the project's code folder from outside it, so a path through it must be
    // recognised as a project file.
    fs::create_directory_symlink(temp / "proj" / "shaders" / "scenes", temp / "scenes-link");
    // A build root an earlier build filled, with its artifact at the top.
    const fs::path root = temp / "root";
    // The marker makes root a build root. The earlier artifact sits at its top, and a staged copy
    // of the project sits in the stage folder.
    WriteFile(root / kBuildRootMarker, "");
    WriteFile(root / "demo.exe", "an earlier artifact");
    WriteFile(root / kStageFolderName / "project.json", "{}");
    // A second build root inside the project folder, filled the same way.
    const fs::path innerRoot = temp / "proj" / "build";
    WriteFile(innerRoot / kBuildRootMarker, "");
    WriteFile(innerRoot / "demo.exe", "an earlier artifact");

    // Whether PROJECT.json names the project file depends on the platform's file system, so that
    // case's expected refusal is chosen from this.
    const bool ignoreCase = platform::FileNamesIgnoreCase();
    struct Case {
        const char* what;
        fs::path output;
        fs::path root;
        const char* refusal;  // the message's start; null when allowed
        bool withProject = true;
    };
    const Case cases[] = {
        {"the project file", project, root, kProjectMessage},
        {"the project file through ..", temp / "proj" / "bin" / ".." / "project.json", root, kProjectMessage},
        {"the user file, not written yet", temp / "proj" / "project.quorvalin.user.json", root, kUserMessage},
        {"a code file", temp / "proj" / "shaders" / "scenes" / "a.hlsl", root, kProjectFileMessage},
        {"a code file through a link", temp / "scenes-link" / "a.hlsl", root, kProjectFileMessage},
        {"a blob", temp / "proj" / "assets" / "shaders" / "scene_0.cso", root, kProjectFileMessage},
        {"the project folder", temp / "proj", root, kProjectFileMessage},
        {"an existing sub-folder", temp / "proj" / "bin", root, kProjectFileMessage},
        {"the project file in other letters", temp / "proj" / "PROJECT.json", root,
         ignoreCase ? kProjectMessage : nullptr},
        {"the build root", root, root, kBuildRootMessage},
        {"the build root with a trailing separator", root / "", root, kBuildRootMessage},
        {"a staged file", root / kStageFolderName / "project.json", root, kBuildRootMessage},
        {"a new file below the top of the build root", root / "out" / "demo.exe", root, kBuildRootMessage},
        {"the build root's marker", root / kBuildRootMarker, root, kBuildRootMessage},
        {"the CMake build folder's name", root / "build_selfcontained_vs2022_release", root, kBuildRootMessage},
        {"the packaged folder's name", root / kPackagedFolderName, root, kBuildRootMessage},
        {"the project file, no build root given", project, {}, kProjectMessage},

        {"a new file in a project sub-folder", temp / "proj" / "bin" / "demo.exe", root, nullptr},
        {"a new file in a new project sub-folder", temp / "proj" / "dist" / "demo.exe", root, nullptr},
        {"a new file beside the code", temp / "proj" / "shaders" / "scenes" / "b.exe", root, nullptr},
        {"a file outside both", temp / "out" / "demo.exe", root, nullptr},
        {"an earlier artifact at the top of the build root", root / "demo.exe", root, nullptr},
        {"a new file at the top of the build root", root / "Intro.zip", root, nullptr},
        {"an earlier artifact in a build root inside the project", innerRoot / "demo.exe", innerRoot, nullptr},
        {"no project given", temp / "proj" / "shaders" / "scenes" / "a.hlsl", {}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty project path turns off the project rules, so "no project given" allows a path
        // that is otherwise a project file.
        const fs::path projectFile = c.withProject ? project : fs::path();
        std::string error = "untouched";
        const bool allowed = CheckOutputPath(c.output, projectFile, c.root, error);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(allowed) << error;
            EXPECT_EQ(error, "untouched");
        } else {
            EXPECT_FALSE(allowed);
            // rfind at position 0 returns 0 only when the error starts with the refusal message
            // followed by the output path as spelled.
            EXPECT_EQ(error.rfind(c.refusal + c.output.string(), 0), 0u) << error;
        }
    }
}

// Relative outputs, project paths and build roots are resolved against the current folder. Each
// message echoes the path as written and ends with advice suited to its kind.
TEST(OutputPathRule, RelativePathsAreTakenFromTheCurrentFolder) {
    TempFolder temp;
    WriteFile(temp / "proj" / "project.json", "{}");
    testing_support::ScopedCurrentFolder inTemp(temp.path());
    std::string error;
    EXPECT_FALSE(CheckOutputPath("proj/project.json", temp / "proj" / "project.json", temp / "root", error));
    EXPECT_EQ(error, std::string(kProjectMessage) + "proj/project.json. Choose another output file.");
    EXPECT_FALSE(CheckOutputPath("root/x/demo.exe", "proj/project.json", temp / "root", error));
    EXPECT_EQ(error, std::string(kBuildRootMessage) +
                         "root/x/demo.exe. Choose a new file directly in the build root or outside it.");
    EXPECT_FALSE(CheckOutputPath("proj", "proj/project.json", "root", error));
    EXPECT_EQ(error, std::string(kProjectFileMessage) +
                         "proj. Choose a new file name or a folder outside the project.");
    // A new file directly in the current folder lies outside both the project and the root, so it
    // is allowed.
    EXPECT_TRUE(CheckOutputPath("demo.exe", "proj/project.json", "root", error));
}

TEST(OutputPathRule, TheUserFileSitsBesideTheProjectUnderItsStem) {
    // The user file keeps the project's stem and folder and ends in ".quorvalin.user.json". For
    // "demo.v2.json" only the last extension is dropped, so the stem is "demo.v2".
    EXPECT_EQ(ProjectUserFilePath("/w/Tunnel/project.json"), fs::path("/w/Tunnel/project.quorvalin.user.json"));
    EXPECT_EQ(ProjectUserFilePath("demo.v2.json"), fs::path("demo.v2.quorvalin.user.json"));
}

}  // namespace
