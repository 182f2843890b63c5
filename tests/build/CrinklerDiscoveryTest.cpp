// CrinklerDiscoveryTest.cpp: where crinkler.exe is found, in which order,
// and what the link-failure fallback may return.
#include "build/CrinklerDiscovery.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;

namespace {

// An empty base yields no candidates. For each base, dev_kit/third_party is tried before
// third_party, Win32 before Win64 before a plain copy, and lowercase before the capitalised name.
// make_preferred makes the separators match the platform.
TEST(CrinklerDiscovery, TwelveCandidatesPerBaseInOrder) {
    std::vector<fs::path> candidates;
    CollectBundledCrinklerCandidates({}, candidates);
    EXPECT_TRUE(candidates.empty());

    CollectBundledCrinklerCandidates("B", candidates);
    const char* expected[] = {
        "B/dev_kit/third_party/crinkler/Win32/crinkler.exe",
        "B/dev_kit/third_party/Crinkler/Win32/Crinkler.exe",
        "B/dev_kit/third_party/crinkler/Win64/crinkler.exe",
        "B/dev_kit/third_party/Crinkler/Win64/Crinkler.exe",
        "B/dev_kit/third_party/crinkler.exe",
        "B/dev_kit/third_party/Crinkler.exe",
        "B/third_party/crinkler/Win32/crinkler.exe",
        "B/third_party/Crinkler/Win32/Crinkler.exe",
        "B/third_party/crinkler/Win64/crinkler.exe",
        "B/third_party/Crinkler/Win64/Crinkler.exe",
        "B/third_party/crinkler.exe",
        "B/third_party/Crinkler.exe",
    };
    ASSERT_EQ(candidates.size(), std::size(expected));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        EXPECT_EQ(candidates[i], fs::path(expected[i]).make_preferred()) << i;
    }
}

// A copy in the tree beats the path variable. Each better-placed copy that is added then takes
// over. A relative root such as "app/." is reported made absolute, with the "." removed.
TEST(CrinklerDiscovery, TreeCopyBeatsEnvironmentAndWin32BeatsWin64) {
    TempFolder temp;
    const fs::path app = temp / "app";
    Touch(app / "third_party/crinkler.exe");
    Touch(temp / "elsewhere/crinkler.exe");
    FakeMachine machine;
    machine.environment[kCrinklerPathVariable] = PathToUtf8(temp / "elsewhere/crinkler.exe");

    std::string out;
    ASSERT_TRUE(FindCrinkler(app, out, machine.Host()));
    EXPECT_EQ(out, PathToUtf8(app / "third_party/crinkler.exe"));

    Touch(app / "third_party/crinkler/Win64/crinkler.exe");
    ASSERT_TRUE(FindCrinkler(app, out, machine.Host()));
    EXPECT_EQ(out, PathToUtf8(app / "third_party/crinkler/Win64/crinkler.exe"));

    Touch(app / "dev_kit/third_party/crinkler/Win32/crinkler.exe");
    ASSERT_TRUE(FindCrinkler(app, out, machine.Host()));
    EXPECT_EQ(out, PathToUtf8(app / "dev_kit/third_party/crinkler/Win32/crinkler.exe"));

    // A relative application root is stored made absolute.
    testing_support::ScopedCurrentFolder here(temp.path());
    ASSERT_TRUE(FindCrinkler("app/.", out, machine.Host()));
    EXPECT_EQ(out, PathToUtf8(app / "dev_kit/third_party/crinkler/Win32/crinkler.exe"));
}

// Starting from h, the parents are g, f, e, d, c, b and a, so b is the sixth and a the seventh. A
// failed search leaves out unchanged.
TEST(CrinklerDiscovery, TreeSearchReachesSixParentsNotSeven) {
    TempFolder temp;
    const fs::path root = temp / "a/b/c/d/e/f/g/h";
    fs::create_directories(root);
    Touch(temp / "a/third_party/crinkler.exe");  // seven levels up
    FakeMachine machine;
    std::string out = "untouched";
    EXPECT_FALSE(FindCrinkler(root, out, machine.Host()));
    EXPECT_EQ(out, "untouched");

    Touch(temp / "a/b/third_party/Crinkler.exe");  // six levels up
    ASSERT_TRUE(FindCrinkler(root, out, machine.Host()));
    EXPECT_EQ(out, PathToUtf8(temp / "a/b/third_party/Crinkler.exe"));
}

// Blanks at either end are trimmed. A folder is searched only for lowercase crinkler.exe, while a
// file is taken under any name. The 260 trailing blanks would be trimmed away, so length is judged
// before trimming.
TEST(CrinklerDiscovery, EnvironmentValues) {
    TempFolder temp;
    Touch(temp / "folder/crinkler.exe");
    Touch(temp / "capital/Crinkler.exe");
    Touch(temp / "renamed/linker-v3.exe");
    fs::create_directories(temp / "empty");

    struct Case {
        const char* label;
        std::string value;
        bool found;
        std::string expected;
    };
    const Case cases[] = {
        {"folder", PathToUtf8(temp / "folder"), true, PathToUtf8(temp / "folder/crinkler.exe")},
        {"trailing blank and line break", PathToUtf8(temp / "folder") + " \r\n", true,
         PathToUtf8(temp / "folder/crinkler.exe")},
        {"leading tab", "\t" + PathToUtf8(temp / "folder/crinkler.exe"), true,
         PathToUtf8(temp / "folder/crinkler.exe")},
        {"the file under another name", PathToUtf8(temp / "renamed/linker-v3.exe"), true,
         PathToUtf8(temp / "renamed/linker-v3.exe")},
        // Only "crinkler.exe" is tried in a folder; this file system tells case.
        {"capital C only", PathToUtf8(temp / "capital"), false, ""},
        {"folder without it", PathToUtf8(temp / "empty"), false, ""},
        {"nothing there", PathToUtf8(temp / "missing.exe"), false, ""},
        {"blanks only", " \t\r\n", false, ""},
        {"empty", "", false, ""},
        {"too long", PathToUtf8(temp / "folder") + std::string(260, ' '), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeMachine machine;
        machine.environment["SOME_CRINKLER"] = c.value;
        std::string out = "untouched";
        EXPECT_EQ(FindCrinklerFromEnvironment("SOME_CRINKLER", out, machine.Host()), c.found);
        EXPECT_EQ(out, c.found ? c.expected : "untouched");
    }
    FakeMachine unset;
    std::string out = "untouched";
    EXPECT_FALSE(FindCrinklerFromEnvironment("SOME_CRINKLER", out, unset.Host()));

    // A relative value is made absolute against the current folder.
    testing_support::ScopedCurrentFolder here(temp.path());
    FakeMachine relative;
    relative.environment["SOME_CRINKLER"] = "renamed/./linker-v3.exe";
    ASSERT_TRUE(FindCrinklerFromEnvironment("SOME_CRINKLER", out, relative.Host()));
    EXPECT_EQ(fs::path(out), fs::absolute(PathFromUtf8("renamed/./linker-v3.exe")));
}

// Sources are searched in this order: the tree, kCrinklerVariable, kCrinklerPathVariable, PATH
// entries, then the machine's known locations. Removing each variable in turn exposes the next
// source. When all are gone, out is left untouched.
TEST(CrinklerDiscovery, LaterSourcesInOrder) {
    TempFolder temp;
    const fs::path app = temp / "app";
    fs::create_directories(app);
    Touch(temp / "own/crinkler.exe");
    Touch(temp / "user/crinkler.exe");
    Touch(temp / "tools/crinkler.exe");
    Touch(temp / "Program Files/Crinkler/crinkler.exe");
    FakeMachine machine;
    machine.locations.crinklerFiles = {temp / "Program Files/Crinkler/crinkler.exe",
                                       temp / "Program Files (x86)/Crinkler/crinkler.exe"};
    machine.environment[kCrinklerVariable] = PathToUtf8(temp / "own");
    machine.environment[kCrinklerPathVariable] = PathToUtf8(temp / "user");
    machine.environment["PATH"] = "tools";  // relative: stored as joined
    const BuildHost host = machine.Host();
    testing_support::ScopedCurrentFolder here(temp.path());

    std::string out;
    ASSERT_TRUE(FindCrinkler(app, out, host));
    EXPECT_EQ(out, PathToUtf8(temp / "own/crinkler.exe"));
    machine.environment.erase(kCrinklerVariable);
    ASSERT_TRUE(FindCrinkler(app, out, host));
    EXPECT_EQ(out, PathToUtf8(temp / "user/crinkler.exe"));
    machine.environment.erase(kCrinklerPathVariable);
    ASSERT_TRUE(FindCrinkler(app, out, host));
    EXPECT_EQ(out, PathToUtf8(fs::path("tools") / "crinkler.exe"));
    machine.environment.erase("PATH");
    ASSERT_TRUE(FindCrinkler(app, out, host));
    EXPECT_EQ(out, PathToUtf8(temp / "Program Files/Crinkler/crinkler.exe"));
    fs::remove_all(temp / "Program Files");
    out = "untouched";
    EXPECT_FALSE(FindCrinkler(app, out, host));
    EXPECT_EQ(out, "untouched");
}

// Source has only a Win64 copy and app only a Win32 one, so each architecture finds just its own.
// An empty base is skipped rather than searched.
TEST(CrinklerDiscovery, FallbackKeepsToItsArchitecture) {
    TempFolder temp;
    const fs::path source = temp / "source";
    const fs::path app = temp / "app";
    Touch(source / "third_party/crinkler/Win64/crinkler.exe");
    Touch(app / "third_party/Crinkler/Win32/Crinkler.exe");

    EXPECT_EQ(FindBundledCrinklerFallback(source, app, true),
              PathToUtf8(app / "third_party/Crinkler/Win32/Crinkler.exe"));
    EXPECT_EQ(FindBundledCrinklerFallback(source, app, false),
              PathToUtf8(source / "third_party/crinkler/Win64/crinkler.exe"));
    EXPECT_EQ(FindBundledCrinklerFallback(source, {}, true), "");
    EXPECT_EQ(FindBundledCrinklerFallback({}, app, false), "");

    // A plain copy serves both, and the source tree comes first.
    Touch(source / "third_party/Crinkler.exe");
    EXPECT_EQ(FindBundledCrinklerFallback(source, app, true),
              PathToUtf8(source / "third_party/Crinkler.exe"));

    // The standalone tree above the application root is the second base.
    const fs::path tree = temp / "tree";
    for (const char* entry : {"templates/Standalone_CMakeLists.txt", "include/x", "src/x",
                              "third_party/crinkler/Win32/crinkler.exe"}) {
        Touch(tree / entry);
    }
    EXPECT_EQ(FindBundledCrinklerFallback({}, tree / "bin/x", true),
              PathToUtf8(tree / "third_party/crinkler/Win32/crinkler.exe"));
}

// Paths are resolved by text only. "a/../b/./c.exe" becomes current/b/c.exe even though none of it
// exists, empty stays empty, and an absolute path comes back unchanged.
TEST(CrinklerDiscovery, NormalizePathMakesAbsoluteByText) {
    EXPECT_EQ(NormalizePath(""), "");
    TempFolder temp;
    testing_support::ScopedCurrentFolder here(temp.path());
    EXPECT_EQ(NormalizePath("a/../b/./c.exe"), PathToUtf8(fs::current_path() / "b/c.exe"));
    EXPECT_EQ(NormalizePath(temp / "x/y"), PathToUtf8(temp / "x/y"));
}

}  // namespace
