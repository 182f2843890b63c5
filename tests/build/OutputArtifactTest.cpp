// OutputArtifactTest.cpp: the output check (a running program's file
// included), PowerShell quoting, the file writers and asset re-anchoring.
#include "build/OutputArtifact.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "core/PathText.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::Touch;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// A missing output gets its parent folders created but no file, and the error text stays
// untouched. An existing file is left with its contents.
TEST(OutputArtifact, MissingOutputGetsItsFolderOnly) {
    TempFolder temp;
    std::string error = "untouched";
    ASSERT_TRUE(PrepareOutputArtifact(temp / "out/dir/demo.exe", error));
    EXPECT_TRUE(fs::is_directory(temp / "out/dir"));
    EXPECT_FALSE(fs::exists(temp / "out/dir/demo.exe"));
    EXPECT_EQ(error, "untouched");

    WriteFile(temp / "out/dir/demo.exe", "previous build");
    ASSERT_TRUE(PrepareOutputArtifact(temp / "out/dir/demo.exe", error));
    EXPECT_EQ(ReadFile(temp / "out/dir/demo.exe"), "previous build");
}

// A copy of sleep runs under the output's own name for one second, so the file is held by a
// running program while the check runs.
TEST(OutputArtifact, RunningProgramsFileIsInUse) {
    TempFolder temp;
    const fs::path program = temp / "demo.exe";
    fs::copy_file("/bin/sleep", program);
    platform::ProcessStart start;
    start.program = program;
    start.arguments = {"1"};
    auto child = platform::StartProcess(start, nullptr);
    ASSERT_TRUE(child);

    std::string error;
    EXPECT_FALSE(PrepareOutputArtifact(program, error));
    EXPECT_EQ(error, "Output artifact is in use or write-protected: " + PathToUtf8(program) +
                         ". Close any running instance before rebuilding.");
    // The child is waited for, with no time limit, before the test ends.
    child->Wait(-1);
}

// A file where a parent folder should be gives the folder error, naming the blocking file. A
// folder at the output path cannot be opened, and the message carries EISDIR.
TEST(OutputArtifact, OtherOutputErrors) {
    TempFolder temp;
    WriteFile(temp / "blocker", "file");
    fs::create_directories(temp / "folder.exe");
    std::string error;
    EXPECT_FALSE(PrepareOutputArtifact(temp / "blocker/demo.exe", error));
    EXPECT_EQ(error, "Failed to create output directory: " + PathToUtf8(temp / "blocker"));
    EXPECT_FALSE(PrepareOutputArtifact(temp / "folder.exe", error));
    EXPECT_EQ(error, "Unable to open output artifact for overwrite: " + PathToUtf8(temp / "folder.exe") +
                         " (error " + std::to_string(EISDIR) + ").");
}

// Each single closing or opening quote mark in the cases is doubled, the plain apostrophe as well
// as the typographic ones. Straight and curly double quotes are left as they are, a cut multi-byte
// sequence passes through unchanged, and empty stays empty.
TEST(OutputArtifact, PowerShellLiteralDoublesEveryClosingQuote) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    const Case cases[] = {
        {"C:\\out\\demo's\\*", "C:\\out\\demo''s\\*"},
        {"Ann\xE2\x80\x99s Demo", "Ann\xE2\x80\x99\xE2\x80\x99s Demo"},  // U+2019
        {"\xE2\x80\x98" "a" "\xE2\x80\x9A" "b" "\xE2\x80\x9B",
         "\xE2\x80\x98\xE2\x80\x98" "a" "\xE2\x80\x9A\xE2\x80\x9A" "b" "\xE2\x80\x9B\xE2\x80\x9B"},
        {"\"double\" \xE2\x80\x9C" "curly" "\xE2\x80\x9D", "\"double\" \xE2\x80\x9C" "curly" "\xE2\x80\x9D"},
        {"cut \xE2\x80", "cut \xE2\x80"},
        {"''", "''''"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuotePowerShellLiteral(c.text), c.quoted);
    }
}

// The writers translate no line ends: "a\nb" is three bytes, and the binary writer keeps 0x0D 0x0A
// as given. The binary writer creates missing folders, writes an empty file for no bytes and
// leaves the error untouched on success.
TEST(OutputArtifact, WritersWriteExactBytes) {
    TempFolder temp;
    std::string error = "untouched";
    ASSERT_TRUE(WriteTextFile(temp / "a.txt", "a\nb", error));
    EXPECT_EQ(fs::file_size(temp / "a.txt"), 3u);
    EXPECT_EQ(ReadFile(temp / "a.txt"), "a\nb");

    const std::vector<std::uint8_t> bytes{0x00, 0x0D, 0x0A, 0xFF};
    ASSERT_TRUE(WriteBinaryFile(temp / "new/folder/blob.bin", bytes, error));
    EXPECT_EQ(ReadFile(temp / "new/folder/blob.bin"), std::string("\0\r\n\xFF", 4));

    ASSERT_TRUE(WriteBinaryFile(temp / "new/folder/blob.bin", {}, error));
    EXPECT_EQ(fs::file_size(temp / "new/folder/blob.bin"), 0u);
    EXPECT_EQ(error, "untouched");

    // A folder at the path, or a file standing where a parent folder should be, fails with "Failed
    // to write". The blocking file keeps its contents.
    fs::create_directories(temp / "taken");
    EXPECT_FALSE(WriteTextFile(temp / "taken", "x", error));
    EXPECT_EQ(error, "Failed to write: " + PathToUtf8(temp / "taken"));
    WriteFile(temp / "blocker", "file");
    EXPECT_FALSE(WriteBinaryFile(temp / "blocker/x.bin", bytes, error));
    EXPECT_EQ(error, "Failed to write: " + PathToUtf8(temp / "blocker/x.bin"));
    EXPECT_EQ(ReadFile(temp / "blocker"), "file");
}

// A relative path is re-anchored to the project only when the file exists under the project and
// not in the current folder. both.wav exists in both places and stays relative, none.wav exists
// nowhere, and absolute and empty paths are left alone.
TEST(OutputArtifact, AssetPathsAreReanchoredOnlyWhenFoundUnderTheProject) {
    TempFolder temp;
    const fs::path project = temp / "project";
    const fs::path current = temp / "current";
    Touch(project / "audio/x.wav");
    Touch(project / "audio/both.wav");
    Touch(current / "audio/both.wav");
    Touch(temp / "absolute.wav");
    testing_support::ScopedCurrentFolder here(current);

    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"audio/x.wav", PathToUtf8(project / "audio/x.wav")},
        {"audio/both.wav", "audio/both.wav"},
        {"audio/none.wav", "audio/none.wav"},
        {PathToUtf8(temp / "absolute.wav"), PathToUtf8(temp / "absolute.wav")},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        ResolveProjectAssetPaths(project, path);
        EXPECT_EQ(path, c.expected);
    }
}

}  // namespace
