// ToolDiscoveryTest.cpp: the PATH search, Visual Studio's vcvars scripts and
// toolsets, and Windows SDK bundles and kits, on temporary trees.
#include "build/PathSearch.h"
#include "build/VisualStudioDiscovery.h"
#include "build/WindowsSdkDiscovery.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "core/PathText.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;

namespace {

// ---------------------------------------------------------------- PATH search

class PathSearchTest : public ::testing::TestWithParam<char> {};

// The PATH value built below surrounds its pieces with blanks, tabs and CR/LF and ends with two
// empty pieces. A match therefore shows that each piece is trimmed before use and that empty
// pieces are skipped.
TEST_P(PathSearchTest, TriesTrimmedPiecesInOrderAndKeepsQuotes) {
    const char sep = GetParam();
    TempFolder temp;
    const fs::path a = temp / "A";
    const fs::path b = temp / "B";
    fs::create_directories(a);
    fs::create_directories(b);
    Touch(b / "tool.exe");
    Touch(a / "both.exe");
    Touch(b / "both.exe");
    // This is a directory, not a file, yet the case table expects b/ninja.exe to be found: the
    // search tests whether the name exists, not what kind of entry it is.
    fs::create_directories(b / "ninja.exe");  // a folder of that name counts
    Touch(a / "quoted.exe");

    FakeMachine machine;
    machine.separator = sep;
    // With sep ':' this gives "A: \tB \r\n::", which splits into "A", " \tB \r\n", "" and "".
    // Trimming leaves A and B; the two empty pieces name no folder.
    const std::string list = PathToUtf8(a) + sep + " \t" + PathToUtf8(b) + " \r\n" + sep + sep;
    machine.environment["PATH"] = list;
    // The host is built once, and the PATH edits made later on machine must still change what it
    // finds. The checks at the end of the test depend on the host reading the machine's
    // environment at each call.
    const BuildHost host = machine.Host();

    struct Case {
        const char* name;
        bool found;
        fs::path where;
    };
    // both.exe exists in A and in B. A comes first in PATH, so the earlier piece wins and the
    // result is a/both.exe.
    const Case cases[] = {
        {"tool.exe", true, b / "tool.exe"},
        {"both.exe", true, a / "both.exe"},
        {"ninja.exe", true, b / "ninja.exe"},
        {"missing.exe", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output string is seeded so that a miss can be shown to leave it unchanged. A hit
        // must replace it with the exact joined path.
        std::string out = "untouched";
        // IsOnPath and FindOnPath are held to the same answer for every case.
        EXPECT_EQ(IsOnPath(c.name, host), c.found);
        EXPECT_EQ(FindOnPath(c.name, out, host), c.found);
        EXPECT_EQ(out, c.found ? PathToUtf8(c.where) : "untouched");
    }

    // A quoted piece is joined with its quotes and never matches.
    machine.environment["PATH"] = "\"" + PathToUtf8(a) + "\"";
    // The quotes stay part of the folder name. No folder with quotes in its name exists, so
    // quoted.exe in A is not reached.
    EXPECT_FALSE(IsOnPath("quoted.exe", host));
    // The other separator does not split.
    const char other = sep == ':' ? ';' : ':';
    machine.environment["PATH"] = PathToUtf8(a) + other + PathToUtf8(b);
    // With the wrong separator the whole value is one piece that names no folder. tool.exe, which
    // does exist in B, is therefore not found.
    EXPECT_FALSE(IsOnPath("tool.exe", host));
}

// Each test of the suite runs once with ':' and once with ';', so both splitting rules are checked
// on any host.
INSTANTIATE_TEST_SUITE_P(BothSeparators, PathSearchTest, ::testing::Values(':', ';'));

// The default FakeMachine has no PATH entry at all. An empty value and a value of only blanks,
// tabs and colons must also find nothing.
TEST(PathSearch, UnsetOrBlankPathFindsNothing) {
    FakeMachine machine;
    const BuildHost host = machine.Host();
    EXPECT_FALSE(IsOnPath("sh", host));
    machine.environment["PATH"] = "";
    EXPECT_FALSE(IsOnPath("sh", host));
    machine.environment["PATH"] = " : \t:";
    EXPECT_FALSE(IsOnPath("sh", host));
}

// ------------------------------------------------------------- Visual Studio

// A fake Program Files tree with the four roots and the locator's place,
// spelt as on Windows so the locator's path holds a blank and "(x86)".
struct VisualStudioTree {
    // temp is declared first because the path members below are built from it, and members are
    // initialised in declaration order.
    TempFolder temp;
    FakeMachine machine;
    fs::path community = temp / "Program Files/Microsoft Visual Studio/2022/Community";
    fs::path buildTools = temp / "Program Files (x86)/Microsoft Visual Studio/2022/BuildTools";
    fs::path locator = temp / "Program Files (x86)/Microsoft Visual Studio/Installer/vswhere.exe";

    VisualStudioTree() {
        // The roots are listed Community, Professional, Enterprise, BuildTools. The first test
        // shows the search follows this order.
        machine.locations.visualStudioRoots = {
            community,
            temp / "Program Files/Microsoft Visual Studio/2022/Professional",
            temp / "Program Files/Microsoft Visual Studio/2022/Enterprise",
            buildTools,
        };
        machine.locations.visualStudioLocator = locator;
    }
    // A vcvars script lies under VC/Auxiliary/Build of an installation root, and the toolset test
    // climbs back from this spot.
    static fs::path Script(const fs::path& root, const char* name) {
        return root / "VC/Auxiliary/Build" / name;
    }
};

// At first only BuildTools has vcvars64.bat, so it is found there. Once Community gets one too,
// Community wins, because it is earlier in the root list.
TEST(VisualStudioDiscovery, FixedRootsInOrderCommunityFirst) {
    VisualStudioTree tree;
    Touch(VisualStudioTree::Script(tree.buildTools, "vcvars64.bat"));
    std::string out;
    ASSERT_TRUE(FindVcvars64(out, tree.machine.Host()));
    EXPECT_EQ(out, PathToUtf8(VisualStudioTree::Script(tree.buildTools, "vcvars64.bat")));

    Touch(VisualStudioTree::Script(tree.community, "vcvars64.bat"));
    ASSERT_TRUE(FindVcvars64(out, tree.machine.Host()));
    EXPECT_EQ(out, PathToUtf8(VisualStudioTree::Script(tree.community, "vcvars64.bat")));

    // Each wrapper asks for its own script.
    std::string other = "untouched";
    // Only vcvars64.bat exists, so both other wrappers fail and leave the output alone. This shows
    // the script name is not shared between the wrappers.
    EXPECT_FALSE(FindVcvars32(other, tree.machine.Host()));
    EXPECT_FALSE(FindVcvarsall(other, tree.machine.Host()));
    EXPECT_EQ(other, "untouched");
}

TEST(VisualStudioDiscovery, LocatorRunsWithoutShellAndItsOutputIsTrimmed) {
    VisualStudioTree tree;
    // The blank, the parentheses and the '&' in this path would all be split or acted on by a
    // shell. The locator's output only comes back whole if no shell sits in between.
    const fs::path elsewhere = tree.temp / "VS (x86) & Co";
    Touch(VisualStudioTree::Script(elsewhere, "vcvarsall.bat"));
    // The script answers only to the expected arguments; a shell between
    // would have split the path at its blank long before.
    build_test::WriteScript(
        tree.locator,
        "if [ \"$*\" = \"-latest -property installationPath -utf8\" ]; then\n"
        "  printf ' %s\\r\\n' '" + PathToUtf8(elsewhere) + "'\nfi\n");
    // No fixed root holds vcvarsall.bat, so the locator is asked. It prints a leading blank and a
    // trailing CR/LF. The expected result has neither, so the reported path is trimmed before the
    // script path is appended to it.
    std::string out;
    ASSERT_TRUE(FindVcvarsall(out, tree.machine.Host()));
    EXPECT_EQ(out, PathToUtf8(VisualStudioTree::Script(elsewhere, "vcvarsall.bat")));

    // The reported installation lacks the script: false, out unchanged.
    out = "untouched";
    // The locator still reports the other installation, but that installation holds only
    // vcvarsall.bat.
    EXPECT_FALSE(FindVcvars64(out, tree.machine.Host()));
    EXPECT_EQ(out, "untouched");
}

// Three ways the locator can fail: it is absent, its output trims to nothing, or its file cannot
// be run. Each must give false, and the output must stay untouched through all three.
TEST(VisualStudioDiscovery, SilentMissingOrBrokenLocatorFindsNothing) {
    VisualStudioTree tree;
    std::string out = "untouched";
    EXPECT_FALSE(FindVcvars64(out, tree.machine.Host()));  // no locator at all

    build_test::WriteScript(tree.locator, "printf ' \\r\\n'\n");
    EXPECT_FALSE(FindVcvars64(out, tree.machine.Host()));

    testing_support::WriteFile(tree.locator, "not a program");  // cannot start
    EXPECT_FALSE(FindVcvars64(out, tree.machine.Host()));
    EXPECT_EQ(out, "untouched");
}

// From the script path VS/VC/Auxiliary/Build/vcvars64.bat, the toolsets are looked for in
// VS/VC/Tools/MSVC. A toolset matches when the given text is a prefix of a folder name there.
TEST(VisualStudioDiscovery, ToolsetIsATextPrefixOfAFolderName) {
    TempFolder temp;
    const fs::path vcvars = temp / "VS/VC/Auxiliary/Build/vcvars64.bat";
    const fs::path msvc = temp / "VS/VC/Tools/MSVC";
    Touch(vcvars);
    // When there is no MSVC folder, even the empty prefix finds nothing.
    EXPECT_FALSE(HasMsvcToolset(PathToUtf8(vcvars), ""));  // no MSVC folder

    fs::create_directories(msvc / "14.44.35207");
    // A regular file whose name starts with 14.29 does not count; only folders are toolsets.
    Touch(msvc / "14.29.file");
    EXPECT_FALSE(HasMsvcToolset(PathToUtf8(vcvars), "14.29"));
    EXPECT_TRUE(HasMsvcToolset(PathToUtf8(vcvars), "14.44"));
    // An empty prefix matches any toolset folder.
    EXPECT_TRUE(HasMsvcToolset(PathToUtf8(vcvars), ""));

    fs::create_directories(msvc / "14.29.30133");
    EXPECT_TRUE(HasMsvcToolset(PathToUtf8(vcvars), "14.29"));
    // A prefix longer than every folder name, here "14.29.30133.1" against "14.29.30133", cannot
    // match.
    EXPECT_FALSE(HasMsvcToolset(PathToUtf8(vcvars), "14.29.30133.1"));
}

// ---------------------------------------------------------------- Windows SDK

void MakeSdkVersion(const fs::path& bundle, const std::string& version, bool x86Rc = true) {
    // A version is laid down as d3d12.h in Include, the um and ucrt libraries for x86 and x64, and
    // rc.exe for x64 and optionally x86. Leaving out the x86 rc.exe makes the version incomplete,
    // as the next test shows.
    Touch(bundle / "Include" / version / "um/d3d12.h");
    for (const char* arch : {"x86", "x64"}) {
        Touch(bundle / "Lib" / version / "um" / arch / "kernel32.lib");
        Touch(bundle / "Lib" / version / "ucrt" / arch / "ucrt.lib");
    }
    Touch(bundle / "bin" / version / "x64/rc.exe");
    if (x86Rc) {
        Touch(bundle / "bin" / version / "x86/rc.exe");
    }
}

TEST(WindowsSdkDiscovery, NewestCompleteVersionWins) {
    TempFolder temp;
    const fs::path bundle = temp / "third_party/windows_sdk_bundle";
    // 22621 is the highest number but lacks the x86 rc.exe, so it is passed over. 19041 then beats
    // 18362.
    MakeSdkVersion(bundle, "10.0.19041.0");
    MakeSdkVersion(bundle, "10.0.22621.0", /*x86Rc=*/false);
    MakeSdkVersion(bundle, "10.0.18362.0");
    // A file named like a version under Include is not taken as a candidate, even though it sorts
    // first.
    Touch(bundle / "Include/10.0.99999.0");  // a file, not a version

    WindowsSdkBundle found;
    ASSERT_TRUE(FindWindowsSdkBundle(temp.path(), found));
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.version, "10.0.19041.0");
    EXPECT_EQ(found.root, bundle);
    EXPECT_EQ(found.includeFolder, bundle / "Include/10.0.19041.0");
    EXPECT_EQ(found.libraryFolder, bundle / "Lib/10.0.19041.0");
    EXPECT_EQ(found.toolFolder, bundle / "bin/10.0.19041.0");

    std::string root;
    // DetectWindowsSdk reports the bundle root, not the version folder inside it.
    ASSERT_TRUE(DetectWindowsSdk(temp.path(), root));
    EXPECT_EQ(root, PathToUtf8(bundle));
}

TEST(WindowsSdkDiscovery, ThirdPartyBundleBeatsANewerRootBundle) {
    TempFolder temp;
    // Bundles are tried in a fixed order, third_party/windows_sdk_bundle first. The first place
    // with a complete version wins even when a later place holds a newer one.
    MakeSdkVersion(temp / "third_party/windows_sdk_bundle", "10.0.19041.0");
    MakeSdkVersion(temp / "windows_sdk_bundle", "10.0.26100.0");
    WindowsSdkBundle found;
    ASSERT_TRUE(FindWindowsSdkBundle(temp.path(), found));
    EXPECT_EQ(found.version, "10.0.19041.0");

    // Without its bin folder the first place is skipped.
    fs::remove_all(temp / "third_party/windows_sdk_bundle/bin");
    // With its bin folder gone, the third_party version is incomplete, so the root bundle's 26100
    // is taken.
    ASSERT_TRUE(FindWindowsSdkBundle(temp.path(), found));
    EXPECT_EQ(found.version, "10.0.26100.0");
    EXPECT_EQ(found.root, temp / "windows_sdk_bundle");
}

TEST(WindowsSdkDiscovery, NothingCompleteLeavesTheRecordAlone) {
    TempFolder temp;
    // The only version here lacks the x86 rc.exe, so nothing is complete.
    MakeSdkVersion(temp / "windows_sdk_bundle", "10.0.22621.0", /*x86Rc=*/false);
    WindowsSdkBundle record;
    record.version = "keep";
    // On failure the record is not written: found stays false and the seeded version text
    // survives.
    EXPECT_FALSE(FindWindowsSdkBundle(temp.path(), record));
    EXPECT_FALSE(record.found);
    EXPECT_EQ(record.version, "keep");
    std::string root = "untouched";
    EXPECT_FALSE(DetectWindowsSdk(temp / "nowhere", root));
    EXPECT_EQ(root, "untouched");
}

// CompareSdkVersionPaths(a, b) is true when a sorts before b, which puts the newest first. It is a
// strict ordering, so equal inputs give false, as a sort comparator requires.
TEST(WindowsSdkDiscovery, VersionOrderIsTextualNewestFirst) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    const Case cases[] = {
        {"10.0.22621.0", "10.0.19041.0", true},
        {"10.0.19041.0", "10.0.22621.0", false},
        {"10.0.9", "10.0.10", true},   // text, not numbers
        {"10.0.1", "10.0.10", false},  // the longer one is greater
        {"10.0.10", "10.0.1", true},
        {"10.0.1", "10.0.1", false},
        {"\xC3\xA9", "z", true},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Each pair is converted with PathFromUtf8, so the comparison runs on paths built from
        // UTF-8 text.
        EXPECT_EQ(CompareSdkVersionPaths(PathFromUtf8(c.a), PathFromUtf8(c.b)), c.before);
    }
}

// An installed kit counts only if one of its version folders has um/d3d12.h.
TEST(WindowsSdkDiscovery, InstalledKitNeedsD3d12Header) {
    TempFolder temp;
    FakeMachine machine;
    machine.locations.windowsKitsInclude = temp / "Windows Kits/10/Include";
    std::string out = "untouched";
    EXPECT_FALSE(HasInstalledWindowsSdk(out, machine.Host()));  // no kits at all

    // 22621 has an um folder and a header under shared but no um/d3d12.h, so it does not count.
    fs::create_directories(machine.locations.windowsKitsInclude / "10.0.22621.0/um");
    Touch(machine.locations.windowsKitsInclude / "10.0.22621.0/shared/dxgi.h");
    EXPECT_FALSE(HasInstalledWindowsSdk(out, machine.Host()));
    EXPECT_EQ(out, "untouched");

    Touch(machine.locations.windowsKitsInclude / "10.0.19041.0/um/d3d12.h");
    ASSERT_TRUE(HasInstalledWindowsSdk(out, machine.Host()));
    // The answer is the qualifying version folder under Include, here 19041.
    EXPECT_EQ(out, PathToUtf8(machine.locations.windowsKitsInclude / "10.0.19041.0"));
}

}  // namespace
