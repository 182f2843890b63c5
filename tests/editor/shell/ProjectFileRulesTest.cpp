// The project actions' rules on their own: folder and code file names, the
// aspect order both ways, stored paths, containment, claimed code files and
// the project folder's layout.
#include "core/PathText.h"
#include "editor/shell/ProjectFileRules.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace Quorvalin;

// Each case shows the rule: every character other than a letter, digit, space, dash or underscore
// becomes one underscore, trailing spaces are cut while leading ones stay, and only a title that
// is empty or all spaces falls back to "Untitled Demo", so "..." still gives "___".
TEST(ProjectFileRules, SanitizeFileNameKeepsLettersDigitsSpacesAndDashes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"My Demo!", "My Demo_"},
        {"   ", "Untitled Demo"},
        {"", "Untitled Demo"},
        {"...", "___"},
        {"Night Drive", "Night Drive"},
        {"  lead-in_2  ", "  lead-in_2"},
        {"a/b\\c:d", "a_b_c_d"},
        {"\xC3\x9C" "ber", "__ber"},  // each byte of a multi-byte character
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(SanitizeFileName(title), expected) << "title '" << title << "'";
    }
}

// The stem turns spaces and dots into underscores ("Glow 2.0" gives "Glow_2_0") and drops trailing
// spaces and underscores ("a b " gives "a_b"). The fallback is used when nothing is left, as for
// "" or "___".
TEST(ProjectFileRules, ShaderFileStemFromScenesAndPostEffects) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"Hello World", "scene_1", "Hello_World"},
        {"", "scene_3", "scene_3"},
        {"___", "scene_1", "scene_1"},
        {"Glow 2.0", "scene_1", "Glow_2_0"},
        {"a b ", "scene_1", "a_b"},
        {"x-ray_", "scene_1", "x-ray"},
    };
    for (const auto& [name, fallback, expected] : cases) {
        // Scenes and post effects share one rule, so each name must give the same stem for both.
        EXPECT_EQ(ShaderFileStem(Scene(name, ""), fallback), expected) << "scene '" << name << "'";
        EXPECT_EQ(ShaderFileStem(PostFxPass(name, ""), fallback), expected) << "effect '" << name << "'";
    }
}

// The IDE index runs from 0 to 3 and maps one to one onto the four RenderAspect values. Anything
// outside that range falls back to the first entry: IDE index 4 or -1 gives Wide16x9, and project
// value 7 gives index 0.
TEST(ProjectFileRules, AspectConvertsBetweenTheIdesOrderAndTheProjects) {
    const std::vector<std::pair<int, std::uint8_t>> table = {
        {0, RenderAspect::Wide16x9},
        {1, RenderAspect::Wide16x10},
        {2, RenderAspect::Classic4x3},
        {3, RenderAspect::Square1x1},
    };
    for (const auto& [ide, project] : table) {
        EXPECT_EQ(ProjectAspectFromIde(ide), project) << ide;
        EXPECT_EQ(IdeAspectFromProject(project), ide) << int(project);
    }
    EXPECT_EQ(ProjectAspectFromIde(4), RenderAspect::Wide16x9);
    EXPECT_EQ(ProjectAspectFromIde(-1), RenderAspect::Wide16x9);
    EXPECT_EQ(IdeAspectFromProject(7), 0);
}

// Paths under the project folder are stored relative, with forward slashes, once ".." steps are
// resolved. Any other path, including one whose ".." climbs out to a sibling folder, is stored
// absolute and resolved, with forward slashes, and an empty path stays empty.
TEST(ProjectFileRules, StoredPathsAreProjectRelativeInsideAndAbsoluteOutside) {
    testing_support::TempFolder folder;
    const fs::path project = folder / "ws" / "projects" / "Demo";
    fs::create_directories(project / "shaders" / "scenes");
    const std::string inside = PathToUtf8(project / "shaders" / "scenes" / "Hello_World.hlsl");
    const std::string outside = PathToUtf8(folder / "music" / "beat.mp3");

    EXPECT_EQ(MakeStoredPath(inside, project), "shaders/scenes/Hello_World.hlsl");
    EXPECT_EQ(MakeStoredPath(PathToUtf8(project / "assets" / ".." / "assets" / "a.png"), project), "assets/a.png");
    EXPECT_EQ(MakeStoredPath(outside, project), ToForwardSlashes(outside));
    EXPECT_EQ(MakeStoredPath(PathToUtf8(project / ".." / "Other" / "x.hlsl"), project),
              ToForwardSlashes(PathToUtf8(folder / "ws" / "projects" / "Other" / "x.hlsl")));
    EXPECT_EQ(MakeStoredPath("", project), "");
    // A sibling whose name starts like the project folder is outside it.
    EXPECT_EQ(MakeStoredPath(PathToUtf8(folder / "ws" / "projects" / "Demo2" / "a.hlsl"), project),
              ToForwardSlashes(PathToUtf8(folder / "ws" / "projects" / "Demo2" / "a.hlsl")));
}

// Only a strict descendant of the base yields a relative path, normalized so that
// "shaders/../x.hlsl" gives "x.hlsl". Climbing above the base, another root, the base itself, a
// sibling whose name merely starts with the base's, and an empty base all give a false result.
TEST(ProjectFileRules, PathInsideFolderRejectsEverythingThatLeavesIt) {
    const fs::path base = fs::path("/p/Demo");
    EXPECT_EQ(PathInsideFolder("/p/Demo/shaders/a.hlsl", base), fs::path("shaders/a.hlsl"));
    EXPECT_EQ(PathInsideFolder("/p/Demo/shaders/../x.hlsl", base), fs::path("x.hlsl"));
    EXPECT_FALSE(PathInsideFolder("/p/Demo/../../etc/x", base));
    EXPECT_FALSE(PathInsideFolder("/elsewhere/x.hlsl", base));
    EXPECT_FALSE(PathInsideFolder("/p/Demo", base));
    EXPECT_FALSE(PathInsideFolder("/p/DemoX/a.hlsl", base));
    EXPECT_FALSE(PathInsideFolder("/p/Demo/a.hlsl", fs::path()));
}

TEST(ProjectFileRules, TransitionPathNamesThePresetFile) {
    EXPECT_EQ(TransitionPathFor("crossfade"), "presets/transitions/crossfade.hlsl");
    // An empty preset name gives an empty path, not one ending in "/.hlsl".
    EXPECT_EQ(TransitionPathFor(""), "");
}

// A name already taken in a folder gets "_2", "_3" and so on before the extension, counting on
// across calls. Names that differ only in case collide, while the same name in another folder is
// still free.
TEST(ProjectFileRules, ClaimedCodeFilesGetANumberBeforeTheExtension) {
    CodeFileClaims claims;
    const fs::path folder = "/p/shaders/scenes";
    EXPECT_EQ(claims.Claim(folder / "Glow.hlsl"), folder / "Glow.hlsl");
    EXPECT_EQ(claims.Claim(folder / "Glow.hlsl"), folder / "Glow_2.hlsl");
    // "glow" collides with both earlier "Glow" claims, so it takes the next number, 3, and keeps
    // its own case.
    EXPECT_EQ(claims.Claim(folder / "glow.hlsl"), folder / "glow_3.hlsl");  // one file on Windows
    EXPECT_EQ(claims.Claim(folder / "Other.hlsl"), folder / "Other.hlsl");
    EXPECT_EQ(claims.Claim("/p/shaders/postfx/Glow.hlsl"), fs::path("/p/shaders/postfx/Glow.hlsl"));
}

TEST(ProjectFileRules, LayoutIsCreatedOrTheBlockingFolderIsNamed) {
    testing_support::TempFolder folder;
    const fs::path project = folder / "Demo";
    std::string error;
    // The error text is only read as the failure message.
    ASSERT_TRUE(EnsureProjectLayoutAt(project, &error)) << error;
    for (const char* sub : {"assets", "shaders/scenes", "shaders/postfx"}) {
        EXPECT_TRUE(fs::is_directory(project / sub)) << sub;
    }
    EXPECT_TRUE(EnsureProjectLayoutAt(project, &error));  // existing folders are no error

    const fs::path blocked = folder / "Blocked";
    fs::create_directories(blocked);
    // A plain file named "shaders" stops the nested folders from being made, so the call fails and
    // its error must contain the full path of shaders/scenes.
    testing_support::WriteFile(blocked / "shaders", "not a folder");
    EXPECT_FALSE(EnsureProjectLayoutAt(blocked, &error));
    EXPECT_NE(error.find(PathToUtf8(blocked / "shaders" / "scenes")), std::string::npos) << error;
    // An empty project path is refused as well.
    EXPECT_FALSE(EnsureProjectLayoutAt(fs::path(), &error));
}

}  // namespace
