// SourceStagingTest.cpp: the copy primitive and the isolated source staging.
#include "build/SourceStaging.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::Touch;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// Copying a single file creates the missing folder chain x/y/z. On success the error string is
// left alone. A second copy overwrites the existing destination file.
TEST(SourceStaging, FileCopyCreatesTheFolderChain) {
    TempFolder temp;
    WriteFile(temp / "a.txt", "alpha");
    std::string error = "untouched";
    ASSERT_TRUE(CopyDirectoryTree(temp / "a.txt", temp / "x/y/z/b.txt", error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(ReadFile(temp / "x/y/z/b.txt"), "alpha");

    WriteFile(temp / "a.txt", "again");
    ASSERT_TRUE(CopyDirectoryTree(temp / "a.txt", temp / "x/y/z/b.txt", error));
    EXPECT_EQ(ReadFile(temp / "x/y/z/b.txt"), "again");
}

// The folder copy merges into the destination. Files with the same name are replaced, files found
// only in dst (extra.txt) stay, and hidden files and subfolders are copied. Links to files and to
// folders are followed and written as ordinary content.
TEST(SourceStaging, FolderCopyMergesReplacesAndFollowsLinks) {
    TempFolder temp;
    WriteFile(temp / "src/same.txt", "new");
    WriteFile(temp / "src/.hidden", "h");
    WriteFile(temp / "src/sub/deep.txt", "d");
    WriteFile(temp / "outside/target.txt", "linked");
    fs::create_symlink(temp / "outside/target.txt", temp / "src/link.txt");
    fs::create_directory_symlink(temp / "outside", temp / "src/linked_folder");
    WriteFile(temp / "dst/same.txt", "old");
    WriteFile(temp / "dst/extra.txt", "extra");

    std::string error;
    ASSERT_TRUE(CopyDirectoryTree(temp / "src", temp / "dst", error)) << error;
    EXPECT_EQ(ReadFile(temp / "dst/same.txt"), "new");
    EXPECT_EQ(ReadFile(temp / "dst/extra.txt"), "extra");
    EXPECT_EQ(ReadFile(temp / "dst/.hidden"), "h");
    EXPECT_EQ(ReadFile(temp / "dst/sub/deep.txt"), "d");
    EXPECT_FALSE(fs::is_symlink(temp / "dst/link.txt"));
    EXPECT_EQ(ReadFile(temp / "dst/link.txt"), "linked");
    EXPECT_FALSE(fs::is_symlink(temp / "dst/linked_folder"));
    EXPECT_EQ(ReadFile(temp / "dst/linked_folder/target.txt"), "linked");
}

// Each failure has its own message. A file standing where a folder must be created names that file
// (blocker). Copying into a subfolder of the source, or through src/loop, which links back to src,
// gives the directory message with both paths. Copying a file onto an existing folder gives the
// file message.
TEST(SourceStaging, CopyErrors) {
    TempFolder temp;
    WriteFile(temp / "src/a.txt", "a");
    WriteFile(temp / "blocker", "file");
    fs::create_directory_symlink(temp / "src", temp / "src/loop");

    struct Case {
        const char* label;
        fs::path source;
        fs::path destination;
        std::string error;
    };
    const Case cases[] = {
        {"missing source", temp / "nope", temp / "out", "Missing source path: " + PathToUtf8(temp / "nope")},
        {"folder over a file", temp / "src/a.txt", temp / "blocker/a.txt",
         "Failed to create directory: " + PathToUtf8(temp / "blocker")},
        {"into itself", temp / "src", temp / "src/inner",
         "Failed to copy directory: " + PathToUtf8(temp / "src") + " -> " + PathToUtf8(temp / "src/inner")},
        {"link back into itself", temp / "src", temp / "copy",
         "Failed to copy directory: " + PathToUtf8(temp / "src") + " -> " + PathToUtf8(temp / "copy")},
        {"file onto a folder", temp / "src/a.txt", temp / "src",
         "Failed to copy file: " + PathToUtf8(temp / "src/a.txt") + " -> " + PathToUtf8(temp / "src")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh error string per case keeps an earlier message from passing as this one.
        std::string error;
        EXPECT_FALSE(CopyDirectoryTree(c.source, c.destination, error));
        EXPECT_EQ(error, c.error);
    }
    // The failed copies leave neither the out folder nor src/inner behind.
    EXPECT_FALSE(fs::exists(temp / "out"));
    EXPECT_FALSE(fs::exists(temp / "src/inner"));
}

// Staging copies the template CMakeLists.txt to the root of buildRoot/sdk_source, along with the
// whole of src, include and third_party. It stages neither the templates folder nor stray files.
// Staging again starts from an empty folder: a file added to the staged copy and a file deleted
// from the tree are both gone afterwards.
TEST(SourceStaging, StagingStartsEmptyEachTime) {
    TempFolder temp;
    const fs::path tree = temp / "tree";
    WriteFile(tree / "templates/Standalone_CMakeLists.txt", "project(Standalone)\n");
    WriteFile(tree / "include/a.h", "a");
    WriteFile(tree / "src/app/runtime/main.cpp", "m");
    WriteFile(tree / "src/editor_only.cpp", "whole src");
    WriteFile(tree / "third_party/lib.h", "l");
    WriteFile(tree / "unrelated.txt", "not staged");
    // The space in "build root" makes the staging run with a build root that has a space in its
    // path.
    const fs::path buildRoot = temp / "build root";

    fs::path staged;
    std::string error;
    // tree/bin does not exist. The tree is still found by searching up from it.
    ASSERT_TRUE(StageIsolatedSdkSource(PathToUtf8(tree / "bin"), buildRoot, staged, error)) << error;
    EXPECT_EQ(staged, buildRoot / "sdk_source");
    EXPECT_EQ(ReadFile(staged / "CMakeLists.txt"), "project(Standalone)\n");
    EXPECT_EQ(ReadFile(staged / "src/editor_only.cpp"), "whole src");
    EXPECT_EQ(ReadFile(staged / "include/a.h"), "a");
    EXPECT_EQ(ReadFile(staged / "third_party/lib.h"), "l");
    EXPECT_FALSE(fs::exists(staged / "unrelated.txt"));
    EXPECT_FALSE(fs::exists(staged / "templates"));

    fs::remove(tree / "include/a.h");
    WriteFile(staged / "leftover.txt", "old build");
    ASSERT_TRUE(StageIsolatedSdkSource(PathToUtf8(tree), buildRoot, staged, error)) << error;
    EXPECT_FALSE(fs::exists(staged / "include/a.h"));
    EXPECT_FALSE(fs::exists(staged / "leftover.txt"));
    EXPECT_TRUE(fs::exists(staged / "src/app/runtime/main.cpp"));
}

TEST(SourceStaging, StagingErrors) {
    TempFolder temp;
    // The "untouched" sentinel shows that when no tree is found, the out path is not written.
    fs::path staged = "untouched";
    std::string error;
    EXPECT_FALSE(StageIsolatedSdkSource(PathToUtf8(temp / "app"), temp / "root", staged, error));
    EXPECT_EQ(error, "Missing standalone source tree for isolated SDK source (searched from app root): " +
                         PathToUtf8(temp / "app"));
    EXPECT_EQ(staged, fs::path("untouched"));
    EXPECT_FALSE(fs::exists(temp / "root"));

    // The tree is found, but sdk_source cannot be made: the out path is set.
    const fs::path tree = temp / "tree";
    for (const char* entry :
         {"templates/Standalone_CMakeLists.txt", "include/a.h", "src/a.cpp", "third_party/x"}) {
        Touch(tree / entry);
    }
    WriteFile(temp / "root", "a file where the build root should be");
    EXPECT_FALSE(StageIsolatedSdkSource(PathToUtf8(tree), temp / "root", staged, error));
    // Once the tree is found, the out path is set to root/sdk_source before the folder is made. A
    // file at root makes that step fail, and the error names the sdk_source path.
    EXPECT_EQ(staged, temp / "root/sdk_source");
    EXPECT_EQ(error, "Failed to create isolated SDK source directory: " + PathToUtf8(temp / "root/sdk_source"));
}

}  // namespace
