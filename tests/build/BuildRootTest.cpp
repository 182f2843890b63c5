// BuildRootTest.cpp: preparing the build root: versioning a root a build
// made, adopting an empty folder, and refusing anything else untouched.
#include "build/BuildRoot.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;

namespace {

// Every path below `folder`, relative to it.
std::set<std::string> Listing(const fs::path& folder) {
    // The recursive walk lists every file and folder. generic_string writes '/' separators on
    // every platform, so the results match the set literals below.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).generic_string());
    }
    return names;
}

// Holds the three outputs of PrepareBuildRoot: its return value, the error text it fills through a
// reference, and each line passed to the log callback.
struct PreparedRoot {
    bool ok = false;
    std::string error;
    std::vector<std::string> log;
};

// The guard defaults to an empty BuildRootGuard. machine.Host() supplies the fake host, whose
// pinned clock provides the stamp in the names of moved-aside roots.
PreparedRoot Prepare(const fs::path& root, const FakeMachine& machine, const BuildRootGuard& guard = {}) {
    PreparedRoot result;
    result.ok = PrepareBuildRoot(
        root, [&](const std::string& line) { result.log.push_back(line); }, result.error, guard,
        machine.Host());
    return result;
}

// A missing root is created together with its missing parent folder and gets only the marker file.
// Nothing is logged.
TEST(BuildRoot, NewRootIsCreatedMarkedAndSilent) {
    TempFolder temp;
    FakeMachine machine;
    const PreparedRoot result = Prepare(temp / "out/root", machine);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.log.empty());
    EXPECT_EQ(Listing(temp.path()),
              (std::set<std::string>{"out", "out/root", "out/root/.quorvalin_build_root"}));
}

// A marked root is renamed to "<name>_prev_<stamp>" beside itself, and a fresh root holding only
// the marker takes its place. A second move within the same second finds that name taken and
// appends "_1". Advancing the clock's second gives a new stamp without a suffix.
TEST(BuildRoot, MarkedRootIsMovedAsideWithCounterWithinOneSecond) {
    TempFolder temp;
    FakeMachine machine;  // 2026-03-04 05:06:07, pinned
    const fs::path root = temp / "root";
    ASSERT_TRUE(Prepare(root, machine).ok);
    Touch(root / "first.txt");

    PreparedRoot second = Prepare(root, machine);
    ASSERT_TRUE(second.ok) << second.error;
    const fs::path firstAside = temp / "root_prev_20260304_050607";
    EXPECT_EQ(second.log,
              std::vector<std::string>{"Existing build root moved to: " + PathToUtf8(firstAside)});
    EXPECT_TRUE(fs::exists(firstAside / "first.txt"));
    EXPECT_EQ(Listing(root), std::set<std::string>{".quorvalin_build_root"});

    Touch(root / "second.txt");
    PreparedRoot third = Prepare(root, machine);
    ASSERT_TRUE(third.ok) << third.error;
    const fs::path secondAside = temp / "root_prev_20260304_050607_1";
    EXPECT_EQ(third.log,
              std::vector<std::string>{"Existing build root moved to: " + PathToUtf8(secondAside)});
    EXPECT_TRUE(fs::exists(firstAside / "first.txt"));
    EXPECT_TRUE(fs::exists(secondAside / "second.txt"));

    // A new second gives a fresh stamp.
    machine.now.second = 8;
    ASSERT_TRUE(Prepare(root, machine).ok);
    EXPECT_TRUE(fs::exists(temp / "root_prev_20260304_050608"));
}

// "x/../root///" resolves to the same root, so the existing marked root is versioned under its
// plain name. The "x" folder named in the path is never created.
TEST(BuildRoot, TrailingSeparatorsAndDotsAreNormalised) {
    TempFolder temp;
    FakeMachine machine;
    ASSERT_TRUE(Prepare(temp / "root", machine).ok);
    const PreparedRoot result = Prepare(PathToUtf8(temp / "x/../root") + "///", machine);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(fs::exists(temp / "root_prev_20260304_050607/.quorvalin_build_root"));
    EXPECT_TRUE(fs::exists(temp / "root/.quorvalin_build_root"));
    EXPECT_FALSE(fs::exists(temp / "x"));
}

// An existing empty folder gets the marker in place, with no move and no log line. Because it is
// now marked, the next prepare moves it aside like any root a build made.
TEST(BuildRoot, EmptyFolderIsAdoptedInPlace) {
    TempFolder temp;
    FakeMachine machine;
    fs::create_directories(temp / "chosen");
    const PreparedRoot result = Prepare(temp / "chosen", machine);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.log.empty());
    EXPECT_EQ(Listing(temp.path()),
              (std::set<std::string>{"chosen", "chosen/.quorvalin_build_root"}));

    // Marked now, so the next build versions it.
    ASSERT_TRUE(Prepare(temp / "chosen", machine).ok);
    EXPECT_TRUE(fs::exists(temp / "chosen_prev_20260304_050607"));
}

// Each refused root must fail with its exact message, log nothing and leave the listing unchanged.
// The cases are an empty path, the filesystem root, an unmarked non-empty folder or file, and any
// root that equals or contains a guarded path. Guarded roots are matched after "..", "." and
// trailing separators are resolved, but the message echoes the path as typed.
TEST(BuildRoot, RefusedRootsStayUntouched) {
    TempFolder temp;
    FakeMachine machine;
    Touch(temp / "Documents/notes.txt");
    Touch(temp / "a file");
    Touch(temp / "work/projects/demo/project.json");
    Touch(temp / "work/app/QuorvalinIIDE.exe");
    fs::create_directories(temp / "work/here");
    // A marked root is still refused when it holds what must stay.
    Touch(temp / "work/.quorvalin_build_root");
    // The guard holds the project file, the application folder and the current folder. Any root at
    // or above one of them is refused.
    const BuildRootGuard guard{temp / "work/projects/demo/project.json", temp / "work/app",
                               temp / "work/here"};

    const std::string notOurs = ". Choose an empty or new folder.";
    const std::string guarded =
        "Build root must not contain the project, the application folder or the current folder: ";
    struct Case {
        fs::path root;
        std::string error;
    };
    const Case cases[] = {
        {"", "Build root path is empty."},
        {"/", "Build root path is invalid for versioning: /"},
        {temp / "Documents",
         "Build root was not created by a build and is not empty: " + PathToUtf8(temp / "Documents") +
             notOurs},
        {temp / "a file",
         "Build root was not created by a build and is not empty: " + PathToUtf8(temp / "a file") +
             notOurs},
        {temp / "work", guarded + PathToUtf8(temp / "work")},
        {temp / "work/projects/demo", guarded + PathToUtf8(temp / "work/projects/demo")},
        {temp / "work/projects/demo/project.json",
         guarded + PathToUtf8(temp / "work/projects/demo/project.json")},
        {temp / "work/app/", guarded + PathToUtf8(temp / "work/app/")},
        {temp / "work/here", guarded + PathToUtf8(temp / "work/here")},
        {temp / "work/here/../app/.", guarded + PathToUtf8(temp / "work/here/../app/.")},
    };
    // The snapshot is taken after the tree is set up, so any file or folder a refused prepare
    // creates or moves shows up as a difference.
    const std::set<std::string> before = Listing(temp.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(PathToUtf8(c.root));
        const PreparedRoot result = Prepare(c.root, machine, guard);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.log.empty());
    }
    EXPECT_EQ(Listing(temp.path()), before);

    // A relative root is compared after it is made absolute.
    testing_support::ScopedCurrentFolder here(temp / "work/here");
    const PreparedRoot relative = Prepare("..", machine, guard);
    EXPECT_EQ(relative.error, guarded + "..");
    EXPECT_EQ(Listing(temp.path()), before);

    // Beside them, a root is fine.
    EXPECT_TRUE(Prepare(temp / "work/build", machine, guard).ok);
}

}  // namespace
