// The Build Settings window's decisions over plain values: the mode
// auto-switch, the dependency texts, the kept-implementation edits, the
// Build Now preflight over a saved project, the output name, the console
// header, the disabled texts and the building dots.
#include "editor/buildui/BuildDecisions.h"

#include "core/PathText.h"
#include "core/Serializer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvalin;
using Ids = std::vector<std::string>;

BuildPrerequisites Tools(bool crinkler, bool ninja) {
    BuildPrerequisites found;
    found.hasCrinkler = crinkler;
    found.hasNinja = ninja;
    return found;
}

// Each row differs from the first, switching row in exactly one input, so each row isolates one
// rule. To switch, the size or mode must change this frame, there must be a known budget size (1
// here) or target 3, the mode must be 0, and both tools must be found.
TEST(BuildDecisions, ModeAutoSwitchNeedsAMarkABudgetOrMicroReleaseAndBothTools) {
    struct Case {
        // Whether the size or the mode was picked this frame, as the row comments say.
        bool sizeChanged, modeChanged;
        int size, target, mode;
        bool crinkler, ninja;
        // The answer ShouldAutoSwitchToCrinkled must give for the row.
        bool switches;
    } cases[] = {
        {true, false, 1, 1, 0, true, true, true},     // 64K chosen
        {false, true, 1, 1, 0, true, true, true},     // Release picked under a budget
        {false, true, 0, 3, 0, true, true, true},     // Release picked for Micro-Demo
        {false, false, 1, 1, 0, true, true, false},   // nothing chosen this frame
        {true, false, 0, 1, 0, true, true, false},    // no budget, not micro
        {true, false, 1, 1, 1, true, true, false},    // already crinkled
        {true, false, 1, 1, 0, true, false, false},   // no Ninja
        {true, false, 1, 1, 0, false, true, false},   // no Crinkler
        {true, false, 6, 1, 0, true, true, false},    // an unknown size is no budget
    };
    // The message prints every input so a failing row can be found; the two bools print as digits
    // run together, e.g. "10 size 1 target 1 mode 0 tools 11" for the first row.
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldAutoSwitchToCrinkled(c.sizeChanged, c.modeChanged, c.size, c.target, c.mode,
                                             Tools(c.crinkler, c.ninja)),
                  c.switches)
            << c.sizeChanged << c.modeChanged << " size " << c.size << " target " << c.target << " mode " << c.mode
            << " tools " << c.crinkler << c.ninja;
    }
}

TEST(BuildDecisions, LinkerAndTargetLinesAndDependencyRows) {
    // Mode 0 names the MSVC linker whatever tools are found; mode 1 names Crinkler only when both
    // Crinkler and Ninja are found, otherwise a text naming both as possibly missing.
    EXPECT_STREQ(LinkerText(0, Tools(false, false)), "MSVC link.exe");
    EXPECT_STREQ(LinkerText(1, Tools(true, true)), "Crinkler");
    EXPECT_STREQ(LinkerText(1, Tools(true, false)), "Unavailable (missing Crinkler or Ninja)");
    // Target 7 is outside 0..3 and gets the same text as target 1, Self-Contained Demo.
    const std::pair<int, const char*> targets[] = {{0, "Packaged Demo (.zip)"},
                                                   {1, "Self-Contained Demo (.exe)"},
                                                   {2, "Self-Contained Screen Saver (.scr)"},
                                                   {3, "Micro-Demo (.exe)"},
                                                   {7, "Self-Contained Demo (.exe)"}};
    for (const auto& [target, text] : targets) {
        EXPECT_STREQ(DependencyTargetText(target), text) << target;
    }

    // Crinkler found, Ninja missing and CMake found, so one pass checks a found required row, a
    // found optional row and a missing one.
    BuildPrerequisites found = Tools(true, false);
    found.hasCMake = true;
    // Both modes give the same six rows in the same order; only the required flags change.
    for (int mode : {0, 1}) {
        const std::vector<DependencyRow> rows = DependencyRows(found, mode, "/app");
        ASSERT_EQ(rows.size(), 6u);
        const char* names[] = {"Visual Studio C++ Build Tools", "Windows SDK", "CMake", "DXC Runtime (dxcompiler.dll)",
                               "Crinkler", "Ninja"};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_STREQ(rows[i].name, names[i]);
            // The first four rows are required in either mode; Crinkler and Ninja are required
            // only in mode 1, e.g. row 4 in mode 0 gives false.
            EXPECT_EQ(rows[i].required, i < 4 || mode == 1) << i;
        }
        EXPECT_TRUE(rows[2].found);
        EXPECT_FALSE(rows[5].found);
        EXPECT_STREQ(rows[3].buttonLabel, "Download");
        EXPECT_STREQ(rows[4].buttonLabel, "Setup Guide");
        // The Crinkler guide is a file under the app root given to DependencyRows, joined through
        // PathFromUtf8 so the separator matches the platform.
        EXPECT_EQ(rows[4].opens, PathToUtf8(PathFromUtf8("/app") / "README-CRINKLER.txt"));
        // rfind from position 0 tests only for a prefix: Ninja's row opens a web address, not a
        // local file.
        EXPECT_EQ(rows[5].opens.rfind("https://", 0), 0u);
    }
}

TEST(BuildDecisions, KeptListEdits) {
    // ToggleKept removes an id that is present and otherwise appends it, so toggling s1 twice
    // moves it from the middle to the end.
    Ids kept = {"s0", "s1", "s2"};
    ToggleKept(kept, "s1");
    EXPECT_EQ(kept, (Ids{"s0", "s2"}));
    ToggleKept(kept, "s1");
    EXPECT_EQ(kept, (Ids{"s0", "s2", "s1"}));
    // Removal drops every copy of the id, not only the first.
    kept = {"s4", "s0", "s4"};  // one module may hold two copies: both go
    ToggleKept(kept, "s4");
    EXPECT_EQ(kept, (Ids{"s0"}));

    // One group keyed "k" with three candidates; the keep choices read only the first two.
    SharedFunctionConflict group{"k", "k", {{"s0", "", "", ""}, {"s1", "", "", ""}, {"p0", "", "", ""}}};
    const std::pair<KeepChoice, Ids> choices[] = {
        {KeepChoice::Left, {"s0"}}, {KeepChoice::Right, {"s1"}}, {KeepChoice::Both, {"s0", "s1"}}};
    // Each choice starts from {"p0"} to show the list is replaced, not merged: Left keeps
    // candidate 0, Right candidate 1, Both the two in order.
    for (const auto& [choice, expected] : choices) {
        kept = {"p0"};
        KeepFirstCandidates(kept, group, choice);
        EXPECT_EQ(kept, expected);
    }

    // Group "k" has an emptied list in the map and "m" no entry at all; both count as unresolved.
    const std::vector<SharedFunctionConflict> groups = {group, {"m", "m", {{"a", "", "", ""}, {"b", "", "", ""}}}};
    KeepEntrypointMap keep = {{"k", {}}};
    EXPECT_EQ(CountUnresolvedConflicts(groups, keep), 2);  // an empty list and a missing entry
    EXPECT_EQ(keep.size(), 1u);                             // counting adds nothing
    // Every group gets all its candidates in order, overwriting the empty "k" list and adding "m".
    KeepAllCandidates(keep, groups);
    EXPECT_EQ(keep, (KeepEntrypointMap{{"k", {"s0", "s1", "p0"}}, {"m", {"a", "b"}}}));
    EXPECT_EQ(CountUnresolvedConflicts(groups, keep), 0);
}

TEST(BuildDecisions, PreflightKeepsAGroupTheUserEmptiedUnresolved) {
    // Both scenes define the same helper, so analysing the saved project finds one function shared
    // across scenes.
    const std::string helper = "float hash(float2 p) { return frac(p.x * 43758.5453); }\n";
    const std::string main =
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return hash(fragCoord); }";
    Project project;
    project.scenes.emplace_back("a", helper + main);
    project.scenes.emplace_back("b", helper + main);
    testing_support::TempFolder dir;
    const std::string path = PathToUtf8(dir / "project.json");
    // The analysis reads a project file by path, so the project must be saved first.
    ASSERT_TRUE(Serializer::SaveProject(project, path));

    MicroConflictState state;
    RebuildMicroConflicts(path, state);
    ASSERT_EQ(state.microConflicts.size(), 1u);
    const std::string key = state.microConflicts[0].key;
    // True means the build may go on; right after the rebuild every candidate is kept.
    EXPECT_TRUE(RefreshConflictsForBuild(path, state));  // all kept: builds

    state.keepEntrypoints[key].clear();  // the user clicked every copy away
    // An emptied group stays unresolved: the refresh refuses the build, leaves the list empty
    // instead of refilling it and does not ask for a reanalysis.
    EXPECT_FALSE(RefreshConflictsForBuild(path, state));
    EXPECT_TRUE(state.keepEntrypoints.at(key).empty());
    EXPECT_FALSE(state.microConflictsReanalyze);

    // "float gone(float x)" matches no group in the project; the refresh drops that entry, so its
    // empty list cannot block, while the real group keeps its one choice.
    state.keepEntrypoints = {{key, {"s1"}}, {"float gone(float x)", {}}};  // an emptied group that vanished
    EXPECT_TRUE(RefreshConflictsForBuild(path, state));
    EXPECT_EQ(state.keepEntrypoints, (KeepEntrypointMap{{key, {"s1"}}}));
}

TEST(BuildDecisions, OutputNameIsTheTitleMadeSafeOrTheProjectStem) {
    const std::string project = PathToUtf8(PathFromUtf8("/work/Tunnel") / "project.json");
    // Characters not allowed in Windows file names and control characters become '_', and trailing
    // dots and spaces are cut. The default title, an empty title or one cut to nothing use the
    // project file's stem. Device names such as NUL, CON, LPT9 or COM1, in any case and even
    // before spaces or an extension, get '_' right after the name. COM0, Console and non-ASCII
    // text are left as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"My: Demo?", "My_ Demo_"},
        {"a\"*/<>\\|b", "a_______b"},
        {"Untitled Demo", "project"},
        {"", "project"},
        {"Tab\there\x01", "Tab_here_"},
        {"Ends. . ", "Ends"},
        {"...", "project"},
        {"Nul", "Nul_"},
        {"con.final", "con_.final"},
        {"LPT9", "LPT9_"},
        {"com1 .x", "com1_ .x"},
        {"COM0", "COM0"},
        {"Console", "Console"},
        {"Über Demo", "Über Demo"},
    };
    for (const auto& [title, name] : cases) {
        EXPECT_EQ(BuildOutputName(title, project), name) << title;
    }
    // The stem fallback goes through the same device-name rule: nul.json gives "nul_".
    EXPECT_EQ(BuildOutputName("", PathToUtf8(PathFromUtf8("/p") / "nul.json")), "nul_");

    // Target 0 gives .zip and 2 gives .scr; every other target, the unknown 9 included, gives
    // .exe.
    const std::pair<int, const char*> extensions[] = {{0, ".zip"}, {1, ".exe"}, {2, ".scr"}, {3, ".exe"}, {9, ".exe"}};
    for (const auto& [target, extension] : extensions) {
        EXPECT_STREQ(BuildOutputExtension(target), extension) << target;
    }
    // The binary path is the folder joined with the name plus the target's extension, here ".scr"
    // for target 2.
    EXPECT_EQ(BuildOutputBinaryPath("/out", "My_ Demo_", 2), PathToUtf8(PathFromUtf8("/out") / "My_ Demo_.scr"));
}

TEST(BuildDecisions, ConsoleHeaderLines) {
    BuildHeaderInputs inputs;
    // Target 2, mode 1 and size 3 print as Screen Saver, Release Crinkled and 256K.
    inputs.settings = {2, 1, 3, true, false, true, false, "/out"};
    inputs.outputBinary = "/out/demo.scr";
    EXPECT_EQ(BuildConsoleHeader(inputs),
              "Initializing Build Process...\n"
              "Build Mode: Release Crinkled\n"
              "Size Target: 256K\n"
              "Restricted Compact Track: Enabled\n"
              "Runtime Debug Logs: Disabled\n"
              "Compact Track Debug Logs: Enabled\n"
              "Output Type: Screen Saver (.scr)\n"
              "Clean Solution Root: /out\n"
              "Output Binary: /out/demo.scr\n");
    // All zeros print Release, None and Packaged Demo.
    inputs.settings = {0, 0, 0, false, false, false, false, "r"};
    // The auto-switch flag adds one extra line at the very end of the header.
    inputs.modeAutoSwitched = true;
    const std::string header = BuildConsoleHeader(inputs);
    EXPECT_NE(header.find("Build Mode: Release\nSize Target: None\n"), std::string::npos);
    EXPECT_NE(header.find("Output Type: Packaged Demo (.zip)\n"), std::string::npos);
    EXPECT_TRUE(header.ends_with(
        "Build Mode Auto-Switch: Release -> Release Crinkled (size budget with Crinkler+Ninja detected)\n"));
    // Target 3 prints as Executable here, though its output and dependency texts call it
    // Micro-Demo.
    inputs.settings.target = 3;
    EXPECT_NE(BuildConsoleHeader(inputs).find("Output Type: Executable (.exe)\n"), std::string::npos);
}

TEST(BuildDecisions, DisabledTextsAndBuildingDots) {
    // An empty root is reported first, even when tools are missing or a build runs. Then come
    // missing tools, then a running build; an empty text means Build Now is enabled.
    struct Case {
        bool ready;
        const char* root;
        bool running;
        const char* text;
    } cases[] = {
        {false, "", false, "Set Solution Root to enable build."},
        {true, "", true, "Set Solution Root to enable build."},
        {false, "/out", false, "Install missing required dependencies to enable build."},
        {true, "/out", true, "Build already running."},
        {true, "/out", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(BuildNowBlockText(BuildNowBlockReason(c.ready, c.root, c.running)), c.text) << c.text;
    }
    // The dots cycle every two seconds in half-second steps, always four characters padded with
    // spaces: 1.2 s is the third step, and 5.3 s is 1.3 s into its third cycle, so three dots
    // again.
    const std::pair<float, const char*> dots[] = {{0.0f, ".   "}, {0.49f, ".   "}, {0.5f, "..  "}, {1.2f, "... "},
                                                  {1.9f, "...."}, {2.0f, ".   "}, {5.3f, "... "}};
    for (const auto& [seconds, suffix] : dots) {
        EXPECT_STREQ(BuildingDots(seconds), suffix) << seconds;
    }
}

}  // namespace
