// Tests of the preset library on temporary folders with a stepped clock:
// seeding without overwriting, the listing rules, the lookups and their
// fallbacks, the 200 ms throttle, and the presets the IDE ships. Scans run on
// a library of the test's own, so no earlier scan throttles them.
#include "editor/shadereditor/PresetLibrary.h"

#include "core/PathText.h"
#include "core/Transitions.h"
#include "shader/ShaderSource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Entry ids in listing order, so one comparison checks both which files were listed and the order
// they came in.
std::vector<std::string> Ids(const PresetCategory& category) {
    std::vector<std::string> ids;
    for (const PresetEntry& entry : category.entries) {
        ids.push_back(entry.id);
    }
    return ids;
}

// A library on a workspace and an application folder of its own, with a
// clock the test steps.
class PresetLibraryTest : public ::testing::Test {
protected:
    PresetLibraryTest() {
        // The library asks this lambda for the time, so the throttle tests step `now` by exact
        // amounts instead of sleeping.
        library.SetClock([this] { return now; });
    }
    fs::path Workspace() const { return temp.path() / "workspace \xC3\xA9"; }
    fs::path App() const { return temp.path() / "app"; }
    fs::path BuiltIn(const char* category) const {
        return App() / "editor_assets" / "presets" / category;
    }
    fs::path User(const char* category) const { return Workspace() / "presets" / category; }
    // The first SetRoots on a fresh library seeds and scans at once, so a category can be read
    // without a Refresh.
    void SetRoots() { library.SetRoots(PathToUtf8(Workspace()), PathToUtf8(App())); }
    void Advance(std::chrono::nanoseconds step) { now += step; }

    testing_support::TempFolder temp;
    PresetLibrary library;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

// Only .hlsl built-ins are copied, an existing user file keeps its text, and all four category
// folders are made even though only postfx has built-ins here.
TEST_F(PresetLibraryTest, SeedsEveryCategoryAndNeverOverwritesTheUsersCopy) {
    WriteFile(BuiltIn("postfx") / "glow.hlsl", "built-in glow");
    WriteFile(BuiltIn("postfx") / "blur.hlsl", "built-in blur");
    WriteFile(BuiltIn("postfx") / "notes.txt", "not a preset");
    WriteFile(User("postfx") / "glow.hlsl", "my glow");
    SetRoots();

    for (const char* name : {"scenes", "postfx", "compute", "transitions"}) {
        EXPECT_TRUE(fs::is_directory(User(name))) << name;
    }
    EXPECT_EQ(ReadFile(User("postfx") / "glow.hlsl"), "my glow");
    EXPECT_EQ(ReadFile(User("postfx") / "blur.hlsl"), "built-in blur");
    EXPECT_FALSE(fs::exists(User("postfx") / "notes.txt"));

    const PresetCategory& postfx = library.Category(PresetLibrary::kPostFx);
    // Ids sort "blur" before "glow", so entries[1] is glow; its source is the user's text, which
    // shows the listing reads the workspace copy, and its display name is the prettified stem.
    ASSERT_EQ(Ids(postfx), (std::vector<std::string>{"blur", "glow"}));
    EXPECT_EQ(postfx.entries[1].source, "my glow");
    EXPECT_EQ(postfx.entries[1].displayName, "Glow");
    EXPECT_EQ(postfx.entries[1].path, PathToUtf8(User("postfx") / "glow.hlsl"));
}

TEST_F(PresetLibraryTest, ADeletedBuiltInComesBackAtTheNextScan200msLater) {
    WriteFile(BuiltIn("postfx") / "glow.hlsl", "built-in glow");
    SetRoots();
    fs::remove(User("postfx") / "glow.hlsl");

    // The SetRoots scan happened at this `now`; 199 ms later Refresh is still throttled, and at
    // exactly 200 ms the scan runs and copies the missing built-in back.
    Advance(199ms);
    library.Refresh();
    EXPECT_FALSE(fs::exists(User("postfx") / "glow.hlsl"));

    Advance(1ms);
    library.Refresh();
    EXPECT_EQ(ReadFile(User("postfx") / "glow.hlsl"), "built-in glow");
    EXPECT_EQ(Ids(library.Category(PresetLibrary::kPostFx)), std::vector<std::string>{"glow"});
}

// Ids are stems sorted by path bytes, so "Zoom" precedes "alpha". Skipped: an empty file, the
// upper-case ".HLSL" extension, other or no extensions, a folder named x.hlsl and the file inside
// it.
TEST_F(PresetLibraryTest, ListsOnlyNonEmptyDotHlslFilesSortedByPath) {
    WriteFile(User("scenes") / "alpha.hlsl", "a");
    WriteFile(User("scenes") / "Zoom.hlsl", "z");
    WriteFile(User("scenes") / "empty.hlsl", "");
    WriteFile(User("scenes") / "upper.HLSL", "u");
    WriteFile(User("scenes") / "readme.txt", "t");
    WriteFile(User("scenes") / "noext", "n");
    fs::create_directories(User("scenes") / "x.hlsl");
    WriteFile(User("scenes") / "x.hlsl" / "inner.hlsl", "nested");
    SetRoots();
    EXPECT_EQ(Ids(library.Category(PresetLibrary::kScenes)),
              (std::vector<std::string>{"Zoom", "alpha"}));
}

TEST_F(PresetLibraryTest, ThrottlesRescansAndPicksUpARootChangeAfter200ms) {
    SetRoots();
    WriteFile(User("compute") / "late.hlsl", "late");
    Advance(199ms);
    library.Refresh();  // within 200 ms of the first scan: nothing happens
    EXPECT_TRUE(library.Category(PresetLibrary::kCompute).entries.empty());

    const fs::path other = temp.path() / "other";
    WriteFile(other / "presets" / "compute" / "moved.hlsl", "moved");
    // Within the throttle window SetRoots stores the new roots, as workspaceRoot shows, but does
    // not scan; nor does this call count as a scan, since the Refresh 1 ms later, 200 ms after the
    // first scan, lists the new root.
    library.SetRoots(PathToUtf8(other), PathToUtf8(App()));  // also throttled
    EXPECT_TRUE(library.Category(PresetLibrary::kCompute).entries.empty());
    EXPECT_EQ(library.Category(PresetLibrary::kScenes).workspaceRoot, other);

    Advance(1ms);  // 200 ms after the last scan
    library.Refresh();
    EXPECT_EQ(Ids(library.Category(PresetLibrary::kCompute)), std::vector<std::string>{"moved"});
}

TEST_F(PresetLibraryTest, AnEmptyWorkspaceRootMeansFoldersUnderTheCurrentOne) {
    // Moves the current folder into the temporary one for the test's scope, so the relative
    // "presets" folder lands there.
    const testing_support::ScopedCurrentFolder inside(temp.path());
    library.SetRoots("", PathToUtf8(App()));
    EXPECT_EQ(PresetCategoryFolder(library.Category(PresetLibrary::kTransitions)),
              fs::path("presets") / "transitions");
    EXPECT_TRUE(fs::is_directory(temp.path() / "presets" / "transitions"));
}

// While a file stands where the category folder should be, seeding fails: the category stays empty
// and the file keeps its text. Once it is gone, the next unthrottled scan creates the folder and
// copies both built-ins, so failed copies are tried again.
TEST_F(PresetLibraryTest, AFailedSeedingCopyLeavesTheRestForTheNextScan) {
    WriteFile(BuiltIn("postfx") / "a.hlsl", "a");
    WriteFile(BuiltIn("postfx") / "b.hlsl", "b");
    // The user folder is a file: nothing can be created or copied into it.
    WriteFile(User("postfx"), "in the way");
    SetRoots();
    EXPECT_TRUE(library.Category(PresetLibrary::kPostFx).entries.empty());
    EXPECT_EQ(ReadFile(User("postfx")), "in the way");

    fs::remove(User("postfx"));
    Advance(200ms);
    library.Refresh();
    EXPECT_EQ(Ids(library.Category(PresetLibrary::kPostFx)), (std::vector<std::string>{"a", "b"}));
}

TEST(PresetLookupTest, FindsByExactIdPerCategory) {
    PresetCategory category;
    // Entries are written as {displayName, source, path, id}. With "fade" twice the first entry
    // wins; ids must match exactly, letter case included, and no match gives an empty string.
    category.entries = {{"Fade", "first", "p1", "fade"}, {"Fade", "second", "p2", "fade"},
                        {"Glow", "glow", "p3", "Glow"}};
    EXPECT_EQ(FindPresetSource(category, "fade"), "first");
    EXPECT_EQ(FindPresetSource(category, "glow"), "");  // letter case counts
    EXPECT_EQ(FindPresetSource(category, ""), "");
}

// The process-wide library's transition fallbacks.
TEST(ProcessPresetLibraryTest, TransitionLookupsFallBack) {
    testing_support::TempFolder temp;
    const fs::path app = temp.path() / "app";
    SetPresetRoots(PathToUtf8(temp.path() / "empty-workspace"), PathToUtf8(app));
    // The library is shared by the whole process, so its transitions are emptied here and again at
    // the end, whatever an earlier scan left.
    ThePresetLibrary().Category(PresetLibrary::kTransitions).entries.clear();
    // With no entries the source lookup gives an empty string and the display name falls back to
    // the prettified id.
    EXPECT_EQ(TransitionPresetSource("glitch"), "");
    EXPECT_EQ(TransitionDisplayName("glitch_wave"), "Glitch Wave");

    ThePresetLibrary().Category(PresetLibrary::kTransitions).entries = {
        {"Crossfade", "cross", "c", "crossfade"}, {"Wipe Left", "wipe", "w", "wipe_left"}};
    EXPECT_EQ(TransitionPresetSource("wipe_left"), "wipe");
    // An unknown id falls back to the first entry's source, while its display name is still
    // prettified from the id.
    EXPECT_EQ(TransitionPresetSource("nothing"), "cross");
    EXPECT_EQ(TransitionDisplayName("wipe_left"), "Wipe Left");
    EXPECT_EQ(TransitionDisplayName("dip_to_black"), "Dip To Black");
    ThePresetLibrary().Category(PresetLibrary::kTransitions).entries.clear();
}

TEST_F(PresetLibraryTest, ShippedPresetsSeedAWorkspace) {
    // The build's real application folder: one transition entry per name in kTransitionNames, each
    // matching TransitionShaderSource's text.
    library.SetRoots(PathToUtf8(Workspace()), QUORVALIN_SHIPPED_APP_ROOT);
    EXPECT_FALSE(FindPresetSource(library.Category(PresetLibrary::kScenes), "hello_world").empty());
    EXPECT_TRUE(fs::is_regular_file(User("scenes") / "hello_world.hlsl"));
    EXPECT_FALSE(library.Category(PresetLibrary::kPostFx).entries.empty());
    EXPECT_FALSE(library.Category(PresetLibrary::kCompute).entries.empty());
    const PresetCategory& transitions = library.Category(PresetLibrary::kTransitions);
    ASSERT_EQ(transitions.entries.size(), kTransitionNames.size());
    for (std::string_view name : kTransitionNames) {
        EXPECT_EQ(FindPresetSource(transitions, name), TransitionShaderSource(name)) << name;
    }
}

TEST(PrettifyStemTest, Table) {
    const struct {
        const char* stem;
        const char* name;
    } cases[] = {
        {"dip_to_black", "Dip To Black"},
        {"hello-world.v2", "Hello World V2"},
        {"crossfade", "Crossfade"},
        {"my__fx", "My  Fx"},
        {"fadeIn", "FadeIn"},
        {"two words", "Two words"},
        {"_lead", " Lead"},
        {"9lives", "9lives"},
        {"\xC3\xA9t\xC3\xA9_\xC3\xA9", "\xC3\xA9t\xC3\xA9 \xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrettifyStem(c.stem), c.name) << c.stem;
    }
}

}  // namespace
