// The player's file search orders: blobs and project files (current folder,
// project folder, executable folder) and audio clips (pack names, then disk).
#include "runtime/RuntimeFiles.h"
#include "runtime/RuntimePaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedCurrentFolder;
using testing_support::TempFolder;
using testing_support::WriteFile;
using Paths = std::vector<std::string>;

TEST(RuntimeFiles, BlobCandidatesAreCurrentThenProjectThenExecutableFolder) {
    EXPECT_EQ(RuntimeFileCandidates("assets/a.cso", "/p/project.json", "/exe"),
              (Paths{"assets/a.cso", "/p/assets/a.cso", "/exe/assets/a.cso"}));
    // Empty folders are left out; separators at the join are not doubled.
    EXPECT_EQ(RuntimeFileCandidates("/abs/a.cso", "project.json", ""), (Paths{"/abs/a.cso"}));
    EXPECT_EQ(RuntimeFileCandidates("a.cso", "/p/", "/exe/"), (Paths{"a.cso", "/p/a.cso", "/exe/a.cso"}));
}

TEST(RuntimeFiles, TheFirstNonEmptyCandidateWins) {
    TempFolder folder;
    WriteFile(folder / "work/assets/a.cso", "current");
    WriteFile(folder / "project/assets/a.cso", "project");
    WriteFile(folder / "project/assets/b.cso", "project b");
    WriteFile(folder / "work/assets/empty.cso", "");
    WriteFile(folder / "project/assets/empty.cso", "beside");
    ScopedCurrentFolder current(folder / "work");
    const std::string project = (folder / "project/project.json").string();

    ByteVector bytes;
    std::string resolved;
    ASSERT_TRUE(LoadRuntimeFile("assets/a.cso", project, bytes, &resolved));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "current");
    EXPECT_EQ(resolved, "assets/a.cso");
    ASSERT_TRUE(LoadRuntimeFile("assets/b.cso", project, bytes, &resolved));
    EXPECT_EQ(resolved, JoinPath((folder / "project").string(), "assets/b.cso"));
    // An empty file counts as missing.
    ASSERT_TRUE(LoadRuntimeFile("assets/empty.cso", project, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "beside");

    bytes = {1, 2, 3};
    EXPECT_FALSE(LoadRuntimeFile("assets/none.cso", project, bytes, &resolved));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(LoadRuntimeFile("", project, bytes));
    EXPECT_FALSE(ReadFileBytes("", bytes));
}

TEST(RuntimeFiles, AudioClipCandidates) {
    struct Case {
        std::string stored;
        Paths pack;
        Paths disk;  // with the project file /p/project.json
    };
    const Case cases[] = {
        {"assets/audio/song.wav",
         {"assets/audio/song.wav", "assets/audio/song.wav", "audio/song.wav"},
         {"assets/audio/song.wav", "/p/assets/audio/song.wav", "/p/assets/audio/song.wav", "/p/audio/song.wav"}},
        // An absolute path from another machine is still found by its name.
        {"/home/author/music/song.wav",
         {"/home/author/music/song.wav", "assets/audio/song.wav", "audio/song.wav"},
         {"/home/author/music/song.wav", "/home/author/music/song.wav", "/p/assets/audio/song.wav",
          "/p/audio/song.wav"}},
        // Backslashes: the '/' form is tried too.
        {"assets\\audio\\a.wav",
         {"assets\\audio\\a.wav", "assets/audio/a.wav", "assets/audio/assets\\audio\\a.wav",
          "audio/assets\\audio\\a.wav"},
         {"assets\\audio\\a.wav", "assets/audio/a.wav", "/p/assets\\audio\\a.wav",
          "/p/assets/audio/assets\\audio\\a.wav", "/p/audio/assets\\audio\\a.wav"}},
        // No file name: only the stored forms and the project folder joined with it.
        {"music/", {"music/"}, {"music/", "/p/music/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(AudioClipPackCandidates(c.stored), c.pack);
        EXPECT_EQ(AudioClipDiskCandidates(c.stored, "/p/project.json"), c.disk);
    }
    EXPECT_EQ(AudioClipDiskCandidates("song.wav", "project.json"), (Paths{"song.wav"}));
}

}  // namespace
