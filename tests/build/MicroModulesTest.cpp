// The micro module table: module order, ids, entries and labels; helper
// renaming; the id limit; one module's compile; and the compact track
// written with the table's ids, read back by the player's reader.
#include "build/MicroModules.h"

#include "build/HlslText.h"
#include "build/ShaderWrapper.h"
#include "core/PathText.h"
#include "runtime/CompactTrackFile.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

using testing_support::TempFolder;

namespace {

// F is the id a slot holds when no module was made for it. The short name keeps the expected id
// arrays below readable.
constexpr std::uint16_t F = kNoModule;
using Ids = std::vector<std::uint16_t>;

// This scene text is shared by several tests. The expected module texts are built from it through
// EnsureEntryFunction and MinifyHlsl instead of spelling out the result.
const char* const kSceneCode =
    "// a scene\nfloat4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return float4(fragCoord / iResolution, 0.5, 1.0);\n}\n";

// The pass code defines mainImage. Only an enabled pass gets a module id, so the flag decides
// whether the pass appears in the table or leaves F in its slot.
PostFxPass Pass(const std::string& name, bool enabled) {
    PostFxPass pass(name, "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime) { return 1; }");
    pass.enabled = enabled;
    return pass;
}

// Every row plays scene 0. The stem is the only part the table reads: it picks a transition slot,
// and an empty stem or one that is not among the six adds nothing.
TrackEntry Row(int row, std::string stem) {
    TrackEntry entry;
    entry.id = row;
    entry.scene = 0;
    entry.transStem = std::move(stem);
    return entry;
}

// A build error fails the test without stopping it, and the table is returned as the call left it.
MicroModuleTable Build(const Project& project, bool renameHelpers = false) {
    MicroModuleTable table;
    std::string error;
    EXPECT_TRUE(BuildMicroModuleTable(project, renameHelpers, table, error)) << error;
    return table;
}

// Two scenes: passes enabled, disabled, enabled, and one enabled pass; a
// compute effect that never becomes a module; rows naming fade_in, CrossFade
// and a stem outside the table.
Project TwoScenesWithTransitions() {
    Project project;
    project.scenes.emplace_back("first", kSceneCode);
    project.scenes[0].postfx = {Pass("a", true), Pass("b", false), Pass("c", true)};
    // A default compute effect. The expected table below holds no module for it.
    project.scenes[0].compute.emplace_back();
    // Scene 1 has empty code, yet it still gets module s1 (sources[5]).
    project.scenes.emplace_back("second", "");
    project.scenes[1].postfx = {Pass("d", true)};
    // "CrossFade" is matched to the crossfade transition regardless of letter case. "wipe" and ""
    // select no transition.
    project.track.rows = {Row(0, "fade_in"), Row(4, "CrossFade"), Row(8, "wipe"), Row(12, "")};
    return project;
}

TEST(MicroModuleTable, OrdersTransitionsBySlotThenEachSceneWithItsEnabledPasses) {
    const MicroModuleTable table = Build(TwoScenesWithTransitions());

    // Transitions come first, in slot order. Crossfade takes slot 0 and becomes t0 with id 0;
    // fade_in takes slot 3 and becomes t1 with id 1. Then come scene 0 as s0, its enabled passes a
    // and c as p0 and p1, then scene 1 and its pass d as p2. Pass entries count across scenes.
    EXPECT_EQ(table.entryPoints, (std::vector<std::string>{"t0", "t1", "s0", "p0", "p1", "s1", "p2"}));
    // Labels keep the original slot and pass indices, so pass c is "PostFX 2" although its entry
    // is p1.
    EXPECT_EQ(table.displayNames,
              (std::vector<std::string>{"Transition 0", "Transition 3", "Scene 0", "Scene 0 PostFX 0",
                                        "Scene 0 PostFX 2", "Scene 1", "Scene 1 PostFX 0"}));
    // Ids are stored per slot, not per row: slot 0 holds t0's id 0 and slot 3 holds t1's id 1.
    EXPECT_EQ(table.transitionModuleIds, (std::array<std::uint16_t, 6>{0, F, F, 1, F, F}));
    EXPECT_EQ(table.sceneModuleIds, (Ids{2, 5}));
    // Each pass keeps its slot, disabled ones included, so pass b holds F between 3 and 4.
    EXPECT_EQ(table.postFxModuleIds, (std::vector<Ids>{{3, F, 4}, {6}}));

    // Each text is the source with its entry ensured, minified.
    ASSERT_EQ(table.sources.size(), 7u);
    // Module 0 is the crossfade transition, since crossfade holds the lowest used slot.
    EXPECT_EQ(table.sources[0], MinifyHlsl(EnsureEntryFunction(TransitionShaderSource("crossfade"), "t0")));
    EXPECT_EQ(table.sources[2], MinifyHlsl(EnsureEntryFunction(kSceneCode, "s0")));
    // A scene without code still gets a module: the magenta function.
    EXPECT_EQ(table.sources[5], MinifyHlsl(EnsureEntryFunction("", "s1")));
}

// Rows with empty or unknown stems add no transition, so the lone scene takes id 0. An empty
// project yields empty vectors and six F slots.
TEST(MicroModuleTable, WithoutTransitionsOrScenes) {
    Project scenesOnly;
    scenesOnly.scenes.emplace_back("only", kSceneCode);
    scenesOnly.track.rows = {Row(0, ""), Row(1, "unknown")};
    const MicroModuleTable table = Build(scenesOnly);
    EXPECT_EQ(table.transitionModuleIds, (std::array<std::uint16_t, 6>{F, F, F, F, F, F}));
    EXPECT_EQ(table.sceneModuleIds, (Ids{0}));
    EXPECT_EQ(table.entryPoints, (std::vector<std::string>{"s0"}));

    const MicroModuleTable empty = Build(Project{});
    EXPECT_TRUE(empty.sources.empty() && empty.entryPoints.empty() && empty.displayNames.empty());
    EXPECT_TRUE(empty.sceneModuleIds.empty() && empty.postFxModuleIds.empty());
    EXPECT_EQ(empty.transitionModuleIds, (std::array<std::uint16_t, 6>{F, F, F, F, F, F}));
}

// With renaming off, the text is the plain ensured and minified source. With it on, each defined
// helper gets the prefix "__s0_" at its definition and at its calls, while the entry s0 keeps its
// name.
TEST(MicroModuleTable, RenamesHelpersPrivatelyOnlyWhenAsked) {
    Project project;
    project.scenes.emplace_back("s", "float3 pal(float t) { return t; }\n"
                                     "float4 main(float2 fragCoord, float2 iResolution, float iTime) "
                                     "{ return float4(pal(iTime), 1); }");
    EXPECT_EQ(Build(project, false).sources[0], MinifyHlsl(EnsureEntryFunction(project.scenes[0].code, "s0")));
    EXPECT_EQ(Build(project, true).sources[0],
              "float3 __s0_pal(float t) { return t; } float4 s0(float2 fragCoord, float2 iResolution, "
              "float iTime) { return float4(__s0_pal(iTime), 1); }");
}

TEST(RenameModuleHelpers, RenamesDefinitionsAndCallsOfDefinedFunctionsOnly) {
    struct Case {
        const char* what;
        const char* source;
        const char* renamed;
    };
    // Renaming follows definitions, not bare names. A local variable called pal stays, a prototype
    // alone renames nothing, and in 1e5(2) the letters after the digit are matched as the helper
    // e5, giving 1__s0_e5.
    const Case cases[] = {
        {"definition and call; the entry keeps its name",
         "float3 pal(float t){return t;} float4 s0(float2 p){return float4(pal (p.x),1);}",
         "float3 __s0_pal(float t){return t;} float4 s0(float2 p){return float4(__s0_pal (p.x),1);}"},
        {"a variable of the same name is left alone",
         "float pal(float t){return t;} float4 s0(){float pal = 1; return pal + pal(2);}",
         "float __s0_pal(float t){return t;} float4 s0(){float pal = 1; return pal + __s0_pal(2);}"},
        {"bodies are searched for definitions too",
         "float4 s0(){ float g(float x){return x;} return g(1); }",
         "float4 s0(){ float __s0_g(float x){return x;} return __s0_g(1); }"},
        {"an else-if chain never defines 'if'",
         "float4 s0(float x){ if (x) { } else if (x) { } return 0; }",
         "float4 s0(float x){ if (x) { } else if (x) { } return 0; }"},
        {"a prototype without a body maps nothing",
         "float h(float x); float4 s0(){ return h(1); }",
         "float h(float x); float4 s0(){ return h(1); }"},
        {"an unbalanced '(' keeps the definitions before it, renamed everywhere",
         "float h(float x){return x;} float4 s0(){ return h(1); } float k(float y, h(2) {}",
         "float __s0_h(float x){return x;} float4 s0(){ return __s0_h(1); } float k(float y, __s0_h(2) {}"},
        {"a digit never starts a name: the exponent's letters are looked at",
         "float e5(float x){return x;} float4 s0(){ return 1e5(2) + e5(3); }",
         "float __s0_e5(float x){return x;} float4 s0(){ return 1__s0_e5(2) + __s0_e5(3); }"},
    };
    // "s0" is both the entry that keeps its name and the prefix given to every other defined
    // function.
    for (const Case& c : cases) {
        EXPECT_EQ(RenameModuleHelpers(c.source, "s0"), c.renamed) << c.what;
    }
}

// A directive line, including a #define whose value ends in an f suffix, or a static or static
// inline qualifier in front of a definition, still lets the helper be found. The head text is left
// as it was.
TEST(RenameModuleHelpers, FindsHelpersAfterDirectivesQualifiersAndSuffixes) {
    const char* const heads[] = {"#endif\n", "#define A B\n", "#define PI 3.1415926535897f\n", "static ",
                                 "static inline "};
    for (const char* head : heads) {
        const std::string source = std::string(head) + "float f(float x) { return x; } float4 s0() { return f(1); }";
        EXPECT_EQ(RenameModuleHelpers(source, "s0"),
                  std::string(head) + "float __s0_f(float x) { return x; } float4 s0() { return __s0_f(1); }")
            << head;
    }
}

// A name in the shared set keeps its plain name at its definition and at its calls. A set that
// does not name pal changes nothing about the renaming.
TEST(RenameModuleHelpers, LeavesSharedNamesAlone) {
    const std::string source = "float pal(float t){return t;} float4 s0(){return pal(1);}";
    const std::set<std::string> shared = {"pal"};
    EXPECT_EQ(RenameModuleHelpers(source, "s0", &shared), source);
    const std::set<std::string> other = {"hash"};
    EXPECT_EQ(RenameModuleHelpers(source, "s0", &other),
              "float __s0_pal(float t){return t;} float4 s0(){return __s0_pal(1);}");
}

TEST(MicroModuleTable, RefusesMoreModulesThanIdsInsteadOfSharingOne) {
    // 1 transition + 32767 scenes = 32768 modules, ids 0 to 0x7FFF: all fit.
    Project project;
    project.scenes.assign(0x7FFF, Scene("s", "float4 main(float2 a, float2 b, float c){return 0;}"));
    project.track.rows = {Row(0, "glitch")};
    MicroModuleTable table;
    std::string error;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, table, error)) << error;
    // kMaxMicroModules equals the 32768 modules built here: one transition and 0x7FFF scenes.
    EXPECT_EQ(table.sources.size(), kMaxMicroModules);
    for (std::size_t i = 0; i < table.sceneModuleIds.size(); ++i) {
        // Scene i gets id i + 1 because the glitch transition took id 0.
        ASSERT_EQ(table.sceneModuleIds[i], i + 1);  // after the transition's module 0
    }
    EXPECT_EQ(table.sceneModuleIds.back(), 0x7FFF);

    // The table is full: another module gets no id rather than an alias.
    EXPECT_EQ(AddMicroModule(table, false, "x", "s99999", "Scene 99999"), kNoModule);
    EXPECT_EQ(table.sources.size(), kMaxMicroModules);

    // One more enabled pass would need id 0x8000.
    project.scenes[5].postfx = {Pass("a", false), Pass("b", true)};
    // A failed build leaves the table it was given unchanged, so the copy is compared after the
    // call.
    const MicroModuleTable before = table;
    EXPECT_FALSE(BuildMicroModuleTable(project, false, table, error));
    EXPECT_EQ(error, "The micro build needs 32769 shader modules; at most 32768 fit.");
    EXPECT_EQ(table.sources, before.sources);

    // The preset byte {9} shows that a refused track write leaves the output vector untouched.
    ByteVector track = {9};
    EXPECT_FALSE(WriteCompactTrack(project, track, error));
    EXPECT_EQ(error, "The micro build needs 32769 shader modules; at most 32768 fit.");
    EXPECT_EQ(track, ByteVector{9});
}

TEST(CompactTrackFromProject, DecodesToTheTablesModuleIds) {
    TempFolder dir;
    const Project project = TwoScenesWithTransitions();
    ByteVector bytes;
    std::string error;
    ASSERT_TRUE(WriteCompactTrack(project, bytes, error)) << error;
    // The bytes go through a file so the player's reader loads them the way it would at run time.
    testing_support::WriteFile(dir / "assets/track.bin", AsText(bytes));

    Track track;
    CompactTrackExtras extras;
    ASSERT_TRUE(LoadCompactTrackFile(PathToUtf8(dir / "assets/track.bin"), track, &extras, error)) << error;

    // A table built separately from the same project must give the ids the track carries, so the
    // writer and the table agree on numbering.
    const MicroModuleTable table = Build(project);
    EXPECT_EQ(extras.sceneCount, 2);
    EXPECT_EQ(extras.sceneModuleIds, table.sceneModuleIds);
    EXPECT_EQ(extras.postModuleIds, table.postFxModuleIds);
    EXPECT_EQ(extras.transitionModuleIds, table.transitionModuleIds);
    ASSERT_EQ(track.rows.size(), 4u);
    EXPECT_EQ(track.rows[0].transStem, "fade_in");
    // The stem comes back in lower case, not as "CrossFade" was written.
    EXPECT_EQ(track.rows[1].transStem, "crossfade");
    EXPECT_EQ(track.rows[2].transStem, "");  // not one of the six
}

TEST(CompileMicroModule, ReplacesTheBytesOnlyOnSuccessAndLogsEveryDiagnosticOnFailure) {
    DxcContext compiler;
    ASSERT_TRUE(compiler.Load());
    std::vector<std::string> log;
    const BuildLogCallback callback = [&](const std::string& line) { log.push_back(line); };

    // The bytes are preset so that a successful compile shows as a size above the three
    // placeholder bytes.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(CompileMicroModule(compiler, callback, BuildWrappedShader(kSceneCode, {}, "main"),
                                   L"micro_ubershader.hlsl", bytes));
    EXPECT_GT(bytes.size(), 3u);
    EXPECT_TRUE(log.empty());

    // A failed compile must leave the bytes of the last successful one in place.
    const std::vector<std::uint8_t> compiled = bytes;
    const std::string broken = BuildWrappedShader("float4 main(float2 a, float2 b, float c) { return undefinedName; }",
                                                  {}, "main");
    EXPECT_FALSE(CompileMicroModule(compiler, callback, broken, L"micro_ubershader_module.hlsl", bytes));
    EXPECT_EQ(bytes, compiled);
    // The test expects CompileMicroModule to compile with entry PSMain and profile ps_6_0. The log
    // must hold exactly one line per diagnostic, with the same messages in the same order.
    const CompileResult direct = compiler.Compile(broken, "PSMain", "ps_6_0", L"micro_ubershader_module.hlsl", true);
    ASSERT_FALSE(direct.diagnostics.empty());
    ASSERT_EQ(log.size(), direct.diagnostics.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i], direct.diagnostics[i].message);
    }
    compiler.Unload();
}

}  // namespace
