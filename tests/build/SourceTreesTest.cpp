// SourceTreesTest.cpp: application root resolution, the three tree shapes,
// the parent walks and PathContains.
#include "build/SourceTrees.h"

#include "build/FakeBuildHost.h"
#include "support/TempFolder.h"
#include "build/BuildPaths.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using build_test::FakeMachine;
using build_test::Touch;
using testing_support::TempFolder;

namespace {

// A dev kit needs these four entries. Micro builds also need the empty folder src/app/tiny.
void MakeDevKit(const fs::path& dir, bool micro = false) {
    for (const char* entry : {"CMakeLists.txt", "include/a.h", "src/a.cpp", "third_party/x"}) {
        Touch(dir / entry);
    }
    if (micro) {
        fs::create_directories(dir / "src/app/tiny");
    }
}

// The template CMake file is what marks a standalone tree. The other three entries are the same as
// a dev kit's.
void MakeStandalone(const fs::path& dir) {
    for (const char* entry :
         {"templates/Standalone_CMakeLists.txt", "include/a.h", "src/a.cpp", "third_party/x"}) {
        Touch(dir / entry);
    }
}

// A solution source tree is recognised by these folders alone, and none of them needs any files.
void MakeSolutionSource(const fs::path& dir) {
    for (const char* folder : {"include", "src/app/runtime", "src/audio", "src/core",
                               "src/graphics", "src/shader", "third_party"}) {
        fs::create_directories(dir / folder);
    }
}

// ParentFolder works on the text alone. Trailing and doubled separators are ignored, the parent of
// "/" is "/", and a bare name or an empty path gives an empty parent.
TEST(SourceTrees, ParentFolderByText) {
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b", "/a"}, {"/a/b///", "/a"}, {"/a//b", "/a"}, {"/a", "/"},
        {"/", "/"},     {"a/b", "a"},      {"name", ""},    {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParentFolder(c.path), fs::path(c.parent));
    }
}

// Removing any single entry breaks a shape, and an empty path never matches one.
TEST(SourceTrees, ShapesNeedEveryEntry) {
    TempFolder temp;
    MakeDevKit(temp / "kit");
    EXPECT_TRUE(IsDevKitComplete(temp / "kit", false));
    EXPECT_FALSE(IsDevKitComplete(temp / "kit", true));
    fs::create_directories(temp / "kit/src/app/tiny");
    EXPECT_TRUE(IsDevKitComplete(temp / "kit", true));
    fs::remove_all(temp / "kit/third_party");
    EXPECT_FALSE(IsDevKitComplete(temp / "kit", false));
    EXPECT_FALSE(IsDevKitComplete({}, false));

    MakeStandalone(temp / "tree");
    EXPECT_TRUE(HasStandaloneTree(temp / "tree"));
    fs::remove(temp / "tree/templates/Standalone_CMakeLists.txt");
    EXPECT_FALSE(HasStandaloneTree(temp / "tree"));
    EXPECT_FALSE(HasStandaloneTree({}));

    MakeSolutionSource(temp / "solution");
    EXPECT_TRUE(IsSolutionSourceTree(temp / "solution"));
    // src/shader was created empty, so fs::remove can delete it.
    fs::remove(temp / "solution/src/shader");
    EXPECT_FALSE(IsSolutionSourceTree(temp / "solution"));
    EXPECT_FALSE(IsSolutionSourceTree({}));
}

// From these checks: a requested folder that holds a tree wins. Next is a dev kit beside the
// program's bin folder, which returns that folder's parent. Next is a tree in the current folder.
// With none of these, the request is returned, then the program's folder, then the current folder,
// and finally an empty path.
TEST(SourceTrees, ResolveAppRoot) {
    TempFolder temp;
    FakeMachine machine;
    machine.executable = temp / "install/bin/QuorvalinIIDE.exe";
    machine.currentFolder = temp / "cwd";
    fs::create_directories(temp / "install/bin");
    const BuildHost host = machine.Host();

    // Nothing anywhere: the request, else the program's folder.
    EXPECT_EQ(ResolveAppRoot(temp / "asked", host), temp / "asked");
    EXPECT_EQ(ResolveAppRoot({}, host), temp / "install/bin");

    // The current folder holds a tree: found last.
    MakeStandalone(temp / "cwd");
    EXPECT_EQ(ResolveAppRoot({}, host), temp / "cwd");
    // A dev kit beside bin beats the current folder.
    MakeDevKit(temp / "install/dev_kit");
    // The result is install, the folder that holds dev_kit, not dev_kit itself. It beats both the
    // current folder and a request without a tree.
    EXPECT_EQ(ResolveAppRoot({}, host), temp / "install");
    EXPECT_EQ(ResolveAppRoot(temp / "asked", host), temp / "install");
    // A request that holds a tree wins.
    MakeStandalone(temp / "asked");
    EXPECT_EQ(ResolveAppRoot(temp / "asked", host), temp / "asked");

    // Without a program path the current folder is the last resort.
    FakeMachine bare;
    bare.currentFolder = temp / "nowhere";
    EXPECT_EQ(ResolveAppRoot({}, bare.Host()), temp / "nowhere");
    // A default FakeMachine gives neither a program path nor a current folder, so nothing
    // resolves.
    EXPECT_EQ(ResolveAppRoot({}, FakeMachine().Host()), fs::path());
}

// The search checks the start folder and up to five parents. From tree/1/2/3/4/5, five steps reach
// tree. From one level deeper, the search stops one step short.
TEST(SourceTrees, StandaloneTreeWithinFiveParents) {
    TempFolder temp;
    MakeStandalone(temp / "tree");
    EXPECT_EQ(FindStandaloneTree(temp / "tree"), temp / "tree");
    EXPECT_EQ(FindStandaloneTree(temp / "tree/1/2/3/4/5"), temp / "tree");
    EXPECT_EQ(FindStandaloneTree(temp / "tree/1/2/3/4/5/6"), fs::path());
    EXPECT_EQ(FindStandaloneTree({}), fs::path());
}

// Nearer levels win over farther ones: app beats app/dev_kit, which beats near/dev_kit, which
// beats far. An empty start finds nothing.
TEST(SourceTrees, SolutionSourcePreferences) {
    TempFolder temp;
    const fs::path app = temp / "far/near/app";
    fs::create_directories(app);
    EXPECT_EQ(FindSolutionSourceTree(app), fs::path());
    EXPECT_EQ(FindSolutionSourceTree({}), fs::path());

    MakeSolutionSource(temp / "far");
    EXPECT_EQ(FindSolutionSourceTree(app), temp / "far");
    MakeSolutionSource(temp / "far/near/dev_kit");
    EXPECT_EQ(FindSolutionSourceTree(app), temp / "far/near/dev_kit");
    MakeSolutionSource(app / "dev_kit");
    EXPECT_EQ(FindSolutionSourceTree(app), app / "dev_kit");
    MakeSolutionSource(app);
    EXPECT_EQ(FindSolutionSourceTree(app), app);

    // Four parents at most.
    const fs::path deep = temp / "deep/1/2/3/4/5";
    fs::create_directories(deep);
    MakeSolutionSource(temp / "deep/dev_kit");
    EXPECT_EQ(FindSolutionSourceTree(deep), fs::path());
    EXPECT_EQ(FindSolutionSourceTree(temp / "deep/1/2/3/4"), temp / "deep/dev_kit");
}

// The slashes in the fragment keep "/third_party.exe" from matching. An empty fragment matches any
// path, including an empty one.
TEST(SourceTrees, PathContainsIgnoresAsciiCase) {
    struct Case {
        const char* path;
        const char* fragment;
        bool found;
    };
    const Case cases[] = {
        {"/x/THIRD_PARTY/crinkler.exe", "/third_party/", true},
        {"/x/dev_kit/Third_Party/Crinkler.exe", "/DEV_KIT/third_party/", true},
        {"/x/third_party.exe", "/third_party/", false},
        {"/x/y", "", true},
        {"", "", true},
        {"/x/\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", false},  // only ASCII letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathContains(c.path, c.fragment), c.found);
    }
}

}  // namespace
