// Finding the compact track on disk: the order of the candidate folders, a
// rejected file that does not end the search, the project file read as a
// track, and the path helpers the search uses.
#include "runtime/CompactTrackFile.h"
#include "runtime/RuntimePaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::ScopedCurrentFolder;
using testing_support::TempFolder;
using testing_support::WriteFile;

namespace {

// A valid track whose length tells the files apart.
std::string TrackWithLength(int length) {
    // Only the length is set, so each candidate file written from it can be told apart after
    // loading by reading `Track::len`. The bytes come back as a string so `WriteFile` can store
    // them as they are.
    Project project;
    project.track.len = length;
    ByteVector bytes;
    WriteCompactTrack(project, MicroModuleTable{}, bytes);
    return std::string(AsText(bytes));
}

// A file below the test program's own folder, removed afterwards.
class ExeFolderFile {
public:
    ExeFolderFile(std::string relative, const std::string& bytes) : relative_(std::move(relative)) {
        // The executable's folder is shared by every run of this test program, so the relative
        // path must carry something unique to this run.
        path_ = PathFromUtf8(JoinPath(RuntimeExeFolder(), relative_));
        WriteFile(path_, bytes);
    }
    ~ExeFolderFile() {
        std::error_code ec;
        // Removes the whole parent folder, which for a name like "qv-track-<pid>/track.bin" is the
        // per-process folder. The `error_code` overload keeps a missing folder from throwing out
        // of a destructor.
        fs::remove_all(path_.parent_path(), ec);
    }
    const std::string& relative() const { return relative_; }

private:
    std::string relative_;
    fs::path path_;
};

// A temporary folder with separate current and project folders. `projectFile` is never written in
// these tests; only its folder is used by the search.
struct Search {
    TempFolder dir;
    fs::path cwd = dir / "cwd";
    fs::path projectFolder = dir / "project";
    std::string projectFile = PathToUtf8(dir / "project" / "project.json");
    Track track;
    std::string resolved;
    std::string error;

    Search() {
        fs::create_directories(cwd);
        fs::create_directories(projectFolder);
    }
};

// Candidates are added from the lowest priority upward, and each new file must take over. The
// current folder's hit is reported as the bare relative name, while the others are joined onto
// their folder.
TEST(CompactTrackFile, CurrentFolderThenProjectFolderThenExecutableFolder) {
    Search s;
    ScopedCurrentFolder here(s.cwd);
    // The process id keeps runs of this test that share the executable's folder from using the
    // same file.
    const std::string name = "qv-track-" + std::to_string(::getpid()) + "/track.bin";
    ExeFolderFile besideExe(name, TrackWithLength(3));

    ASSERT_TRUE(LoadCompactTrackRelative(name, s.projectFile, s.track, nullptr, s.resolved, s.error));
    EXPECT_EQ(s.track.len, 3);
    EXPECT_EQ(s.resolved, JoinPath(RuntimeExeFolder(), name));

    WriteFile(s.projectFolder / name, TrackWithLength(2));
    ASSERT_TRUE(LoadCompactTrackRelative(name, s.projectFile, s.track, nullptr, s.resolved, s.error));
    EXPECT_EQ(s.track.len, 2);
    EXPECT_EQ(s.resolved, JoinPath(PathToUtf8(s.projectFolder), name));

    WriteFile(s.cwd / name, TrackWithLength(1));
    ASSERT_TRUE(LoadCompactTrackRelative(name, s.projectFile, s.track, nullptr, s.resolved, s.error));
    EXPECT_EQ(s.track.len, 1);
    EXPECT_EQ(s.resolved, name);
}

TEST(CompactTrackFile, RejectedCandidateDoesNotEndTheSearch) {
    Search s;
    ScopedCurrentFolder here(s.cwd);
    // The first 20 bytes of a valid track form a truncated file. It is rejected, but the search
    // still goes on to the project folder, and `error` stays empty once a later candidate loads.
    const std::string cut = TrackWithLength(9).substr(0, 20);
    WriteFile(s.cwd / "assets/track.bin", cut);
    WriteFile(s.projectFolder / "assets/track.bin", TrackWithLength(7));
    CompactTrackExtras extras;
    ASSERT_TRUE(LoadCompactTrackForManifest(s.projectFile, s.track, &extras, s.resolved, s.error));
    EXPECT_EQ(s.track.len, 7);
    EXPECT_EQ(s.resolved, JoinPath(PathToUtf8(s.projectFolder), "assets/track.bin"));
    EXPECT_EQ(s.error, "");
}

TEST(CompactTrackFile, ProjectFileNamedLikeATrackIsReadAsOne) {
    Search s;
    ScopedCurrentFolder here(s.cwd);
    const std::string trackPath = PathToUtf8(s.dir / "demo_TRACK.BIN");
    // A path ending in "track.bin", here in another letter case, is loaded directly as the track
    // instead of being searched from.
    WriteFile(PathFromUtf8(trackPath), TrackWithLength(5));
    ASSERT_TRUE(LoadCompactTrackForManifest(trackPath, s.track, nullptr, s.resolved, s.error));
    EXPECT_EQ(s.track.len, 5);
    EXPECT_EQ(s.resolved, trackPath);

    // "track.bin" alone is 9 characters: not taken for a track file.
    WriteFile(s.cwd / "track.bin", TrackWithLength(6));
    Track kept;
    // The bare name fails, and `kept` must still hold a default `Track`'s length, so nothing was
    // written into it.
    EXPECT_FALSE(LoadCompactTrackForManifest("track.bin", kept, nullptr, s.resolved, s.error));
    EXPECT_EQ(kept.len, Track{}.len);
}

// On failure the caller's track is left untouched. `error` is empty when no file was found and set
// only when a file was found but rejected.
TEST(CompactTrackFile, FailureKeepsTheTrackAndSaysWhyOnlyForARejectedFile) {
    Search s;
    ScopedCurrentFolder here(s.cwd);
    s.track.name = "from project.json";

    EXPECT_FALSE(LoadCompactTrackForManifest(s.projectFile, s.track, nullptr, s.resolved, s.error));
    EXPECT_EQ(s.error, "");  // nothing found
    EXPECT_EQ(s.resolved, "");
    EXPECT_EQ(s.track.name, "from project.json");

    const std::string badTrack = PathToUtf8(s.dir / "broken.track.bin");
    WriteFile(PathFromUtf8(badTrack), "TKR9 not a track at all");
    EXPECT_FALSE(LoadCompactTrackForManifest(badTrack, s.track, nullptr, s.resolved, s.error));
    EXPECT_NE(s.error, "");
    EXPECT_EQ(s.track.name, "from project.json");

    // An empty relative name fails at once, and so does a file that does not exist, without
    // setting an error.
    EXPECT_FALSE(LoadCompactTrackRelative("", s.projectFile, s.track, nullptr, s.resolved, s.error));
    EXPECT_FALSE(LoadCompactTrackFile(PathToUtf8(s.dir / "none.bin"), s.track, nullptr, s.error));
    EXPECT_EQ(s.error, "");
}

TEST(RuntimePaths, JoinPathAndParentFolder) {
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    // An empty side yields the other side. When `folder` ends and `path` starts with a separator,
    // `folder`'s separator is kept. A leading separator on `path` alone is used as is. With
    // neither, the platform's preferred separator is inserted.
    const std::tuple<const char*, const char*, std::string> joins[] = {
        {"", "a.bin", "a.bin"},
        {"dir", "", "dir"},
        {"dir/", "/a.bin", "dir/a.bin"},
        {"dir\\", "/a.bin", "dir\\a.bin"},
        {"dir", "a.bin", "dir" + sep + "a.bin"},
        {"dir/", "a.bin", "dir/a.bin"},
        {"dir", "\\a.bin", "dir\\a.bin"},
    };
    for (const auto& [folder, path, joined] : joins) {
        EXPECT_EQ(JoinPath(folder, path), joined) << folder << " + " << path;
    }
    // The cut is made at the last separator of either kind, so "assets/track.bin" below a
    // backslash path yields "C:\demo\assets". A name with no separator gives an empty folder.
    EXPECT_EQ(ParentFolder("C:\\demo\\assets/track.bin"), "C:\\demo\\assets");
    EXPECT_EQ(ParentFolder("C:\\demo\\player.exe"), "C:\\demo");
    EXPECT_EQ(ParentFolder("player.exe"), "");
    EXPECT_EQ(ParentFolder(""), "");
    EXPECT_FALSE(RuntimeExeFolder().empty());
}

}  // namespace
