// The settings files: the "build" object of ui_settings.json and of the
// per-project user file, the shared rewrite rule with other members and
// broken files, and the "theme" object, byte for byte where the format is fixed.
#include "IdeTestSupport.h"

#include "editor/buildui/BuildMenu.h"
#include "editor/shell/BuildSettingsFile.h"
#include "editor/shell/UiSettingsFile.h"

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinIDE;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Each case writes one settings file, or none, and builds a fresh IDE, which reads the "build"
// object as it is constructed. A missing or mistyped member falls back to target 1, mode 0 and
// flag false. The size falls back to 1 when there is no file or it does not parse, but to 0 when a
// parsed file has no usable "sizeTarget". "release-crinkled" reads as mode 1, and text after the
// closing brace does not stop the object from being read.
TEST(BuildSettings, ReadFromTheSettingsFileWithItsDefaults) {
    IdeFolders folders;
    struct Case {
        const char* label;
        std::optional<std::string> file;
        int target, mode, size;
        bool flag;
        const char* clean;
    };
    const Case cases[] = {
        {"no file", std::nullopt, 1, 0, 1, false, ""},
        {"empty object", "{}", 1, 0, 0, false, ""},
        {"no build member", R"({"theme":{}})", 1, 0, 0, false, ""},
        {"build not an object", R"({"build":[1,2]})", 1, 0, 0, false, ""},
        {"not an object", "[]", 1, 0, 0, false, ""},
        {"unparsable", "{\"build\":", 1, 0, 1, false, ""},
        {"values", R"({"build":{"targetKind":"micro","mode":"release-crinkled","sizeTarget":"1m",
          "restrictedCompactTrack":true,"cleanSolutionRootPath":"C:/sol"}} trailing text)", 3, 1, 5, true, "C:/sol"},
        {"mistyped", R"({"build":{"targetKind":7,"mode":true,"sizeTarget":"8k","restrictedCompactTrack":"yes",
          "cleanSolutionRootPath":3}})", 1, 0, 0, false, ""},
        {"screensaver, 2k", R"({"build":{"targetKind":"selfcontained-screensaver","sizeTarget":"2k"}})", 2, 0, 1, false,
         ""},
    };
    for (const Case& c : cases) {
        // Removing first keeps one case's file from being read by the next, above all by the "no
        // file" case; removing a path that does not exist is not an error.
        std::filesystem::remove(folders.SettingsFile());
        if (c.file) {
            WriteFile(folders.SettingsFile(), *c.file);
        }
        // The file is read when the IDE is constructed, so each case needs a new one.
        QuorvalinIDE ide;
        EXPECT_EQ(ide.build.buildTarget, c.target) << c.label;
        EXPECT_EQ(ide.build.buildMode, c.mode) << c.label;
        EXPECT_EQ(ide.build.buildSizeTarget, c.size) << c.label;
        EXPECT_EQ(ide.build.restrictedCompactTrack, c.flag) << c.label;
        EXPECT_EQ(ide.build.cleanSolutionRoot, c.clean) << c.label;
    }
}

// The save rewrites the whole document with two-space indentation and sorted keys, so "zeta" moves
// last. Other top-level members keep their values. The old "build" object is replaced whole,
// dropping its unknown "old" member. The fields trace as target 0 to "packaged", mode 1 to
// "crinkled" and size 5 to "1024k".
TEST(BuildSettings, SavedByteForByteKeepingOtherMembers) {
    IdeFolders folders;
    WriteFile(folders.SettingsFile(), R"({"zeta": [1, 2], "build": {"old": true}, "theme": {"active": "x"}})");
    QuorvalinIDE ide;
    ide.build.buildTarget = 0;
    ide.build.buildMode = 1;
    ide.build.buildSizeTarget = 5;
    ide.build.runtimeDebugLog = true;
    ide.build.crinklerPath = "C:\\tools\\crinkler.exe";
    ide.SaveBuildSettings();
    const std::string expected = R"({
  "build": {
    "cleanSolutionRootPath": "",
    "compactTrackDebugLog": false,
    "crinklerPath": "C:\\tools\\crinkler.exe",
    "microDeveloperBuild": false,
    "mode": "crinkled",
    "restrictedCompactTrack": false,
    "runtimeDebugLog": true,
    "sizeTarget": "1024k",
    "targetKind": "packaged"
  },
  "theme": {
    "active": "x"
  },
  "zeta": [
    1,
    2
  ]
})";
    EXPECT_EQ(ReadFile(folders.SettingsFile()), expected);
    // The build window's writer follows the same rule.
    Quorvalin::SaveUiBuildSettings(ide.identity.applicationRoot, 0, 1, 5, false, true, false, false, "",
                                   "C:\\tools\\crinkler.exe");
    // Given the same values, the build window's writer must give the identical bytes, not just
    // equivalent JSON.
    EXPECT_EQ(ReadFile(folders.SettingsFile()), expected);
}

// A file that does not parse is copied unchanged to its name plus ".bak". The new file holds only
// the "build" object: the theme in the broken text is not carried over.
TEST(BuildSettings, AnUnparsableFileIsKeptAsBackupBeforeItIsReplaced) {
    IdeFolders folders;
    const std::string broken = "{ \"theme\": { \"active\": \"Galaxy\" ";
    WriteFile(folders.SettingsFile(), broken);
    QuorvalinIDE ide;
    ide.SaveBuildSettings();
    EXPECT_EQ(ReadFile(folders.SettingsFile().string() + ".bak"), broken);
    const std::string saved = ReadFile(folders.SettingsFile());
    // rfind with start position 0 can only match at the beginning, so this is a starts-with check.
    EXPECT_EQ(saved.rfind("{\n  \"build\": {", 0), 0u);
    EXPECT_EQ(saved.find("theme"), std::string::npos);
}

// A lone 0xE4 byte is not valid UTF-8, so the writer puts U+FFFD, bytes EF BF BD, in its place.
// The backslash is escaped as two.
TEST(BuildSettings, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    IdeFolders folders;
    QuorvalinIDE ide;
    ide.build.cleanSolutionRoot = "C:\\L\xE4ufe";
    ide.SaveBuildSettings();
    EXPECT_NE(ReadFile(folders.SettingsFile()).find("\"C:\\\\L\xEF\xBF\xBD" "ufe\""), std::string::npos);
}

// The user file's name replaces the project's ".json" with ".quorvalin.user.json", and an empty
// path gives an empty name. Matching of size words is exact and case sensitive: "1k" and "64k"
// both give 1, "128k" through "1024k" give 2 to 5, and lower-case "1m" also gives 5. "8k", "1M"
// and "" give 0.
TEST(UserSettings, PathsAndWords) {
    EXPECT_EQ(Quorvalin::UserSettingsPath(""), "");
    EXPECT_EQ(Quorvalin::UserSettingsPath("/p/project.json"), "/p/project.quorvalin.user.json");
    const std::pair<const char*, int> sizes[] = {{"1k", 1},    {"64k", 1},   {"8k", 0},   {"128k", 2}, {"256k", 3},
                                                 {"512k", 4},  {"1024k", 5}, {"1m", 5},   {"1M", 0},   {"", 0}};
    for (const auto& [text, value] : sizes) {
        EXPECT_EQ(Quorvalin::ParseSizeTargetSetting(text), value) << text;
    }
}

// The user file is laid over the settings in memory. With no file nothing changes. With one, some
// fields the file lacks keep their values, while the size and both recheck flags are reset.
TEST(UserSettings, ReadOverTheCurrentSettingsAndWrittenWithoutCrinkler) {
    IdeFolders folders;
    QuorvalinIDE ide;
    ide.identity.currentProjectPath = folders.Path("proj/project.json").string();
    ide.build.runtimeDebugLog = true;
    ide.build.cleanSolutionRoot = "keep";
    ide.build.prerequisitesRecheck = false;
    ide.build.micro.microConflictsReanalyze = false;
    ide.build.micro.keepEntrypoints["old"] = {"s9"};
    ide.LoadUserSettings();  // no file: nothing changes
    EXPECT_FALSE(ide.build.prerequisitesRecheck);
    EXPECT_EQ(ide.build.micro.keepEntrypoints.size(), 1u);

    // The keep-entrypoints object holds a list with a non-string item, an empty list and a plain
    // string, each handled differently below.
    WriteFile(folders.Path("proj/project.quorvalin.user.json"),
              R"({"build":{"mode":"crinkled","microDeveloperBuild":true,"crinklerPath":"ignored",
                 "microUbershaderKeepEntrypoints":{"a":["x",3,"y"],"b":[],"c":"s1"}}})");
    ide.LoadUserSettings();
    EXPECT_EQ(ide.build.buildTarget, 1);  // no targetKind: Self-Contained Demo
    EXPECT_EQ(ide.build.buildMode, 1);
    EXPECT_TRUE(ide.build.runtimeDebugLog);  // missing flag keeps its value
    EXPECT_TRUE(ide.build.microDeveloperBuild);
    EXPECT_EQ(ide.build.cleanSolutionRoot, "keep");
    // A "crinklerPath" in the user file is not taken.
    EXPECT_EQ(ide.build.crinklerPath, "");
    // Loading sets both recheck flags back to true although the file names neither.
    EXPECT_TRUE(ide.build.prerequisitesRecheck);
    EXPECT_TRUE(ide.build.micro.microConflictsReanalyze);
    // The map is replaced, not merged: "old" is gone, and "b" with no strings and "c", which is
    // not a list, are dropped.
    ASSERT_EQ(ide.build.micro.keepEntrypoints.size(), 1u);
    // The number 3 is skipped and the strings keep their order.
    EXPECT_EQ(ide.build.micro.keepEntrypoints["a"], (std::vector<std::string>{"x", "y"}));

    // No "crinklerPath" is written. The size, set to 0 by the load because the file had no
    // "sizeTarget", is written as "none".
    ide.SaveUserSettings();
    EXPECT_EQ(ReadFile(folders.Path("proj/project.quorvalin.user.json")), R"({
  "build": {
    "cleanSolutionRootPath": "keep",
    "compactTrackDebugLog": false,
    "microDeveloperBuild": true,
    "microUbershaderKeepEntrypoints": {
      "a": [
        "x",
        "y"
      ]
    },
    "mode": "crinkled",
    "restrictedCompactTrack": false,
    "runtimeDebugLog": true,
    "sizeTarget": "none",
    "targetKind": "selfcontained"
  }
})");
}

// [SECTION] Themes --------------------------------------------------------------------

TEST(Themes, FirstStartSavesTheBuiltInsAndTheBareDefaults) {
    // With no settings file, the seven built-in themes come in a fixed order. The active colours
    // are the bare ThemeColors defaults, not Voltwave's entry, although "Voltwave" is saved as the
    // active name.
    IdeFolders folders;
    {
        // The inner scope destroys the IDE before the file is parsed.
        QuorvalinIDE ide;
        ASSERT_EQ(ide.theme.themes.size(), 7u);
        const char* names[] = {"Voltwave", "DuneTracker", "16BitWarrior", "CodeNinja", "PinkHack", "Galaxy", "Fuzzle"};
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(ide.theme.themes[i].name, names[i]);
        }
        // 0.92 is the bare default; the stored Voltwave entry has 0.90.
        EXPECT_EQ(ide.theme.active.PanelOpacity, 0.92f);
        ide.SaveThemes();
    }
    const nlohmann::json saved = nlohmann::json::parse(ReadFile(folders.SettingsFile()));
    const auto& theme = saved["theme"];
    EXPECT_EQ(theme["active"], "Voltwave");
    EXPECT_EQ(theme["activeColors"].size(), 50u);
    EXPECT_EQ(theme["themes"].size(), 7u);
    // Numbers are written as the float widened to double, so 0.9f appears as 0.8999999761581421,
    // and 1.0f keeps its ".0".
    EXPECT_EQ(theme["themes"][0]["colors"]["PanelOpacity"].dump(), "0.8999999761581421");
    EXPECT_EQ(theme["activeColors"]["PanelOpacity"].dump(), "0.9200000166893005");
    EXPECT_EQ(theme["activeColors"]["ControlOpacity"].dump(), "1.0");
    EXPECT_EQ(theme["themes"][5]["colors"]["BackgroundImage"], "editor_assets/themes/galaxy_tile.ppm");
    EXPECT_EQ(theme["themes"][1]["colors"]["ButtonLabelColor"].dump(),
              "[0.9399999976158142,0.8799999952316284,0.7200000286102295,1.0]");
}

// File themes are matched to built-ins by name. "Galaxy" overrides only the members it lists and
// stays at index 5, and "Mine" is appended as the eighth. Entries that are not objects, or have an
// empty or missing name, are skipped. The active name matches a theme, so the active colours come
// from it and "activeColors" is not used.
TEST(Themes, ReadFromTheFile) {
    IdeFolders folders;
    WriteFile(folders.SettingsFile(), R"({"theme":{
        "active":"Galaxy",
        "activeColors":{"WindowBackground":[9,9,9,9]},
        "themes":[
            {"name":"Galaxy","colors":{"WindowBackground":[0.5,0.5,0.5,1]}},
            {"name":"Mine","colors":{"PanelOpacity":1.7,"ControlFontScale":0.1,"MenuFontScale":"big",
                                     "IconColor":[0.1,0.2,0.3],
                                     "LabelFontColor":[0.5,"x",0.25,1,9]}},
            {"name":""}, 5, {"colors":{}}
        ]}})");
    QuorvalinIDE ide;
    ASSERT_EQ(ide.theme.themes.size(), 8u);
    EXPECT_EQ(ide.theme.activeName, "Galaxy");
    EXPECT_EQ(ide.theme.themes[5].name, "Galaxy");
    EXPECT_EQ(ide.theme.active.WindowBackground, (ThemeColor{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(ide.theme.active.BackgroundImage, "editor_assets/themes/galaxy_tile.ppm");
    EXPECT_EQ(ide.theme.active.PanelOpacity, 0.80f);  // the rest stays built in
    const ThemeColors& mine = ide.theme.themes[7].colors;
    EXPECT_EQ(ide.theme.themes[7].name, "Mine");
    // Out-of-range values are clamped: 1.7 to 1.0, and 0.1 to 0.5.
    EXPECT_EQ(mine.PanelOpacity, 1.0f);
    EXPECT_EQ(mine.ControlFontScale, 0.5f);
    // A string where a number belongs leaves the field at 1.0.
    EXPECT_EQ(mine.MenuFontScale, 1.0f);
    // Fewer than four components leaves the default colour.
    EXPECT_EQ(mine.IconColor, ThemeColors{}.IconColor);
    // Only the first four items of a longer array are read. The non-number "x" leaves that
    // component at 0.95, while the numbers beside it are taken.
    EXPECT_EQ(mine.LabelFontColor, (ThemeColor{0.5f, 0.95f, 0.25f, 1.0f}));

    // An empty name is refused. Names compare case sensitively, so "galaxy" is added as a ninth
    // theme.
    EXPECT_FALSE(ide.UpsertTheme("", ThemeColors{}));
    EXPECT_TRUE(ide.UpsertTheme("galaxy", ThemeColors{}));
    EXPECT_EQ(ide.theme.themes.size(), 9u);
}

// None of these files names a usable theme, so the IDE falls back to Voltwave's stored colours,
// PanelOpacity 0.90 rather than the bare 0.92.
TEST(Themes, AnUnknownActiveNameOrAFileWithoutThemeGivesVoltwave) {
    IdeFolders folders;
    for (const char* file : {R"({"theme":{"active":"Nope"}})", R"({"build":{}})", R"({"theme":[]})"}) {
        WriteFile(folders.SettingsFile(), file);
        QuorvalinIDE ide;
        EXPECT_EQ(ide.theme.activeName, "Voltwave") << file;
        EXPECT_EQ(ide.theme.active.PanelOpacity, 0.90f) << file;
    }
}

// ShutdownUi writes the file, and the copy is removed before the scope ends. The file found
// afterwards is therefore the one written when the IDE is destroyed, and it must match byte for
// byte.
TEST(Settings, ClosingTheIdeWritesTheSameFileTwice) {
    IdeFolders folders;
    std::string afterShutdown;
    {
        QuorvalinIDE ide;
        ide.theme.active.PanelOpacity = 0.5f;  // an unsaved edit is still written as the active colours
        ide.build.buildSizeTarget = 3;
        ide.ShutdownUi();
        afterShutdown = ReadFile(folders.SettingsFile());
        std::filesystem::remove(folders.SettingsFile());
    }
    EXPECT_EQ(ReadFile(folders.SettingsFile()), afterShutdown);
    // Size index 3 is written as "256k".
    EXPECT_NE(afterShutdown.find("\"sizeTarget\": \"256k\""), std::string::npos);
}

}  // namespace
