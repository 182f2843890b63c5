// Shared-function analysis: which definitions form conflicts, how the keep
// map follows a re-analysis, and the text edits of applying a choice. Whether
// the edited modules compile is KeepChoiceCompileTest's concern.
#include "build/SharedFunctions.h"

#include "build/MicroModules.h"
#include "core/PathText.h"
#include "core/Serializer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace {

// The analysis returns this one-line form as a candidate's snippet, and the test compares the
// snippet with it as a whole.
const std::string kHash = "float hash(float2 p) { return frac(sin(dot(p, float2(12.9898, 78.233))) * 43758.5453); }";
// The leading newline keeps main apart from the helper. main is renamed to the module's entry, so
// it is never a candidate.
const std::string kMain = "\nfloat4 main(float2 fragCoord, float2 iResolution, float iTime) { return hash(fragCoord); }";
// With no main, the entry forwards to mainImage. The modules of scenes c and d therefore both keep
// this exact definition, which makes it a conflict.
const std::string kMainImage = "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime) { return 1; }";
// The trailing newline lets two copies follow each other in one module, giving two occurrences of
// the same key in s4.
const std::string kPal = "float3 pal(float t) { return t; }\n";

// s0, s1: hash and a main each; s2, s3: only mainImage, forwarded to by
// their entries; s4: hash with another parameter name and pal twice.
Project Analysed() {
    Project project;
    // Modules take ids s0 to s4 in scene order, as the Ids checks below show.
    project.scenes.emplace_back("a", kHash + kMain);
    project.scenes.emplace_back("b", "// same helper, other comment\n" + kHash + kMain);
    project.scenes.emplace_back("c", kMainImage);
    project.scenes.emplace_back("d", kMainImage);
    // Naming the parameter q gives the key "float hash(float2 q)". That differs from the p
    // version, so this copy joins no conflict.
    project.scenes.emplace_back("e", "float hash(float2 q) { return q.x; }\n" + kPal + kPal + kMain);
    return project;
}

// The analysis reads a saved project from a path. EXPECT rather than ASSERT still returns the path
// after a failed save, and the analysis then sees a file that does not load.
std::string Saved(const TempFolder& dir, const Project& project) {
    const std::string path = PathToUtf8(dir / "project.json");
    EXPECT_TRUE(Serializer::SaveProject(project, path));
    return path;
}

std::vector<std::string> Ids(const SharedFunctionConflict& conflict) {
    std::vector<std::string> ids;
    for (const SharedFunctionCandidate& candidate : conflict.candidates) {
        ids.push_back(candidate.id);
    }
    return ids;
}

// Keys sort as text. "float " comes before "float3" because a space sorts below '3', and "float3"
// comes before "float4".
TEST(AnalyzeMicroSharedFunctions, ListsSignaturesDefinedMoreThanOnceSortedByDeclaration) {
    TempFolder dir;
    const std::vector<SharedFunctionConflict> conflicts = AnalyzeMicroSharedFunctions(Saved(dir, Analysed()));

    // Entries are never candidates; another parameter name is another key.
    ASSERT_EQ(conflicts.size(), 3u);
    EXPECT_EQ(conflicts[0].key, "float hash(float2 p)");
    EXPECT_EQ(conflicts[1].key, "float3 pal(float t)");
    EXPECT_EQ(conflicts[2].key, "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime)");
    for (const SharedFunctionConflict& conflict : conflicts) {
        EXPECT_EQ(conflict.declaration, conflict.key);
    }
    EXPECT_EQ(Ids(conflicts[0]), (std::vector<std::string>{"s0", "s1"}));
    // The analysis does not deduplicate candidates by module.
    EXPECT_EQ(Ids(conflicts[1]), (std::vector<std::string>{"s4", "s4"}));  // twice in one module
    EXPECT_EQ(Ids(conflicts[2]), (std::vector<std::string>{"s2", "s3"}));

    const SharedFunctionCandidate& second = conflicts[0].candidates[1];
    // The label carries the module index (s1 gives "Scene 1"), not the scene's own name "b".
    EXPECT_EQ(second.label, "Scene 1");
    EXPECT_EQ(second.declaration, "float hash(float2 p)");
    EXPECT_EQ(second.snippet, kHash);  // its own copy, minified, without the comment
}

TEST(AnalyzeMicroSharedFunctions, GivesNothingForAProjectThatDoesNotLoad) {
    TempFolder dir;
    // Both a missing file and an empty path give an empty list, not an error.
    EXPECT_TRUE(AnalyzeMicroSharedFunctions(PathToUtf8(dir / "missing.json")).empty());
    EXPECT_TRUE(AnalyzeMicroSharedFunctions("").empty());
}

// The index maps each declaration to its occurrences. Module entries are not indexed, so only big
// and f appear. "float4 s0(){return 1;} " is 23 characters long, so big starts at offset 23. Its
// 400-space body pushes it past the 320-character snippet limit.
TEST(IndexModuleFunctions, RecordsWhereEachDefinitionLiesAndCutsLongSnippets) {
    MicroModuleTable table;
    const std::string body(400, ' ');
    table.sources = {"float4 s0(){return 1;} float big(float x){" + body + "}", "int f(){return 1;}"};
    table.entryPoints = {"s0"};  // none for the second module
    const ModuleFunctionIndex index = IndexModuleFunctions(table);

    ASSERT_EQ(index.size(), 2u);
    const ModuleFunctionOccurrence& big = index.at("float big(float x)").front();
    EXPECT_EQ(big.moduleIndex, 0u);
    EXPECT_EQ(big.entryPoint, "s0");
    EXPECT_EQ(big.name, "big");
    EXPECT_EQ(big.start, 23u);
    // bodyClose is the offset of the closing brace, which here is the last character of the
    // source.
    EXPECT_EQ(big.bodyClose, table.sources[0].size() - 1);
    EXPECT_EQ(big.snippet, table.sources[0].substr(23, 320));

    const ModuleFunctionOccurrence& f = index.at("int f()").front();
    EXPECT_EQ(f.moduleIndex, 1u);
    // The second module has no entryPoints item, so its entry point and display name stay empty.
    EXPECT_EQ(f.entryPoint, "");
    EXPECT_EQ(f.displayName, "");
    EXPECT_EQ(f.snippet, "int f(){return 1;}");
}

// The rebuild reanalyses the saved project and filters each choice down to ids that are still
// candidates, keeping their order. If a key loses all its ids, as with s7, it falls back to every
// copy. A key whose conflict is gone is dropped. A new conflict starts with all its copies kept.
// The reanalyse flag is cleared.
TEST(RebuildMicroConflicts, KeepsStillValidChoicesAddsNewConflictsAndDropsVanishedOnes) {
    TempFolder dir;
    const std::string path = Saved(dir, Analysed());
    MicroConflictState state;
    state.keepEntrypoints = {
        {"float hash(float2 p)", {"s1", "s9", "s0"}},  // s9 is gone; the rest keep their order
        {"float4 mainImage(float2 fragCoord, float2 iResolution, float iTime)", {"s7"}},  // none left
        {"float gone(float x)", {"s0"}},  // the conflict no longer exists
    };
    RebuildMicroConflicts(path, state);

    EXPECT_EQ(state.microConflicts.size(), 3u);
    EXPECT_FALSE(state.microConflictsReanalyze);
    EXPECT_EQ(state.keepEntrypoints, (KeepEntrypointMap{
                                         {"float hash(float2 p)", {"s1", "s0"}},
                                         {"float4 mainImage(float2 fragCoord, float2 iResolution, float iTime)",
                                          {"s2", "s3"}},
                                         {"float3 pal(float t)", {"s4", "s4"}},  // new: every copy kept
                                     }));

    // No path: the list empties, the choices wait for the next project.
    const KeepEntrypointMap kept = state.keepEntrypoints;
    state.microConflictsReanalyze = true;
    // An empty path clears the conflict list and the flag but keeps the choices as they are.
    RebuildMicroConflicts("", state);
    EXPECT_TRUE(state.microConflicts.empty());
    EXPECT_EQ(state.keepEntrypoints, kept);
    EXPECT_FALSE(state.microConflictsReanalyze);

    // A project that no longer loads has no conflicts, so no choices stay.
    RebuildMicroConflicts(PathToUtf8(dir / "missing.json"), state);
    EXPECT_TRUE(state.microConflicts.empty());
    EXPECT_TRUE(state.keepEntrypoints.empty());
}

// ApplyKeepEntrypoints returns the names it made shared. The cases show it only edits a source
// when a choice keeps fewer copies than exist. Keeping s0 cuts the definition from s1. Keeping
// only s1 cuts it from s0 and puts a forward declaration at the front of s0, since the kept body
// sits in a later module. Scene-to-module ids never change.
TEST(ApplyKeepEntrypoints, CutsOnlyWhatAChoiceNames) {
    Project project;
    project.scenes.emplace_back("a", kHash + kMain);
    project.scenes.emplace_back("b", kHash + kMain);
    MicroModuleTable original;
    std::string error;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, original, error));

    struct Case {
        const char* what;
        KeepEntrypointMap keep;
        std::vector<std::string> sources;
        std::set<std::string> shared;
    };
    const std::string s0 = original.sources[0];
    const std::string s1 = original.sources[1];
    // Both sources are expected to start with the exact kHash text, so cutting that many
    // characters leaves what follows the definition.
    const std::string s1WithoutHash = s1.substr(kHash.size());
    const std::string s0WithoutHash = s0.substr(kHash.size());
    const Case cases[] = {
        {"no choices", {}, {s0, s1}, {}},
        {"a key the modules do not hold", {{"float hash(float3 p)", {"s0"}}}, {s0, s1}, {}},
        {"every copy kept", {{"float hash(float2 p)", {"s1", "s0"}}}, {s0, s1}, {}},
        {"the first copy kept", {{"float hash(float2 p)", {"s0"}}}, {s0, s1WithoutHash}, {"hash"}},
        {"the second copy kept: declared ahead of the first module",
         {{"float hash(float2 p)", {"s1"}}},
         {"float hash(float2 p);\n" + s0WithoutHash, s1},
         {"hash"}},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so one case's cuts cannot reach the next.
        MicroModuleTable table = original;
        EXPECT_EQ(ApplyKeepEntrypoints(table, c.keep), c.shared) << c.what;
        EXPECT_EQ(table.sources, c.sources) << c.what;
        EXPECT_EQ(table.sceneModuleIds, original.sceneModuleIds) << c.what;
    }
}

}  // namespace
