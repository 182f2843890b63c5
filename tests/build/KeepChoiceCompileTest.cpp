// Every keep choice the conflict chooser can offer gives a joined ubershader
// in which every module still compiles: the modules are prepared as the
// micro build prepares them (kept copies applied, helpers renamed, minified,
// joined in module order) and each is compiled from the joined text.
#include "build/HlslText.h"
#include "build/MicroModules.h"
#include "build/SharedFunctions.h"
#include "build/ShaderWrapper.h"
#include "shader/DxcContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kHash = "float hash(float2 p) { return frac(sin(dot(p, float2(12.9898, 78.233))) * 43758.5453); }\n";
const std::string kCallsHash =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return float4(hash(fragCoord + iTime), 0.0, 0.0, 1.0);\n}\n";
const std::string kIgnoresHash =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(0.2, 0.4, 0.6, 1.0); }\n";

// Modules s0, s1 and p0 (a pass of the second scene), in that order.
Project ThreeModules(const std::string& s0, const std::string& s1, const std::string& p0) {
    Project project;
    project.scenes.emplace_back("a", s0);
    project.scenes.emplace_back("b", s1);
    project.scenes[1].postfx.emplace_back("fx", p0);
    return project;
}

struct PreparedModules {
    MicroModuleTable table;  // texts as compiled
    std::set<std::string> shared;
    std::string joined;
};

std::string Join(const MicroModuleTable& table) {
    std::string joined;
    for (const std::string& text : table.sources) {
        joined += text + "\n";
    }
    return joined;
}

PreparedModules PrepareAsTheBuildDoes(const Project& project, const KeepEntrypointMap& keep) {
    PreparedModules prepared;
    std::string error;
    EXPECT_TRUE(BuildMicroModuleTable(project, false, prepared.table, error)) << error;
    prepared.shared = ApplyKeepEntrypoints(prepared.table, keep);
    for (std::size_t d = 0; d < prepared.table.sources.size(); ++d) {
        std::string& text = prepared.table.sources[d];
        text = MinifyHlsl(RenameModuleHelpers(text, prepared.table.entryPoints[d],
                                              prepared.shared.empty() ? nullptr : &prepared.shared));
    }
    prepared.joined = Join(prepared.table);
    return prepared;
}

class KeepChoiceCompile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(compiler_.Load()); }
    void TearDown() override { compiler_.Unload(); }

    // The entries whose module does not compile from `joined`, with the compiler's messages.
    std::string FailingModules(const std::string& joined, const std::vector<std::string>& entries) {
        std::string failing;
        for (const std::string& entry : entries) {
            std::vector<std::uint8_t> blob;
            std::string messages;
            const BuildLogCallback log = [&](const std::string& line) { messages += "\n    " + line; };
            const std::string source = WrapShaderSource(joined, {}, ScanChannelUsage(joined, {}, 8), entry);
            if (!CompileMicroModule(compiler_, log, source, L"micro_ubershader.hlsl", blob)) {
                failing += entry + messages + "\n";
            }
        }
        return failing;
    }

    DxcContext compiler_;
};

// Definitions of hash in the joined text, under its own or a private name.
std::size_t HashDefinitions(const std::string& joined) {
    const std::vector<HlslFunctionInfo> functions = ScanHlslFunctions(joined);
    return static_cast<std::size_t>(std::count_if(functions.begin(), functions.end(), [](const HlslFunctionInfo& f) {
        return f.name == "hash" || f.name.ends_with("_hash");
    }));
}

TEST_F(KeepChoiceCompile, EveryChoiceForOneHelperCompilesInEveryModule) {
    const Project project = ThreeModules(kHash + kCallsHash, kHash + kCallsHash, kHash + kCallsHash);
    const std::string key = "float hash(float2 p)";
    struct Case {
        std::vector<std::string> kept;
        std::size_t definitions;  // copies left in the joined text
        bool shared;
    };
    const Case cases[] = {
        // One copy kept: shared, wherever it stands; before its callers or not.
        {{"s0"}, 1, true},
        {{"s1"}, 1, true},
        {{"p0"}, 1, true},
        // Several kept: the module whose copy was not kept still calls it, so it stays.
        {{"s0", "s1"}, 3, false},
        {{"s1", "p0"}, 3, false},
        {{"p0", "s0"}, 3, false},
        {{"s0", "s1", "p0"}, 3, false},
        // Unresolved, or only ids that name no copy: every copy stays.
        {{}, 3, false},
        {{"s9"}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kept));
        const PreparedModules prepared = PrepareAsTheBuildDoes(project, {{key, c.kept}});
        EXPECT_EQ(FailingModules(prepared.joined, prepared.table.entryPoints), "") << prepared.joined;
        EXPECT_EQ(HashDefinitions(prepared.joined), c.definitions) << prepared.joined;
        EXPECT_EQ(prepared.shared, c.shared ? std::set<std::string>{"hash"} : std::set<std::string>{});
    }
}

TEST_F(KeepChoiceCompile, ChoicesThatCannotBeMadeAsChosenFallBackToCopiesThatCompile) {
    const std::string macroHash = "#define VEC float2\n#define K 17.0\nfloat hash(VEC p) { return frac(p.x * K); }\n";
    const std::string defaultHash = "float hash(float2 p, float k = 3.0) { return frac(p.x * k); }\n";
    const std::string otherParameterName = "float hash(float2 q) { return frac(q.y * 3.0); }\n";
    struct Case {
        const char* what;
        Project project;
        KeepEntrypointMap keep;
        std::size_t definitions;
        std::set<std::string> shared;
    };
    const Case cases[] = {
        {"a copy its module never calls is cut even when two are kept",
         ThreeModules(kHash + kCallsHash, kHash + kCallsHash, kHash + kIgnoresHash),
         {{"float hash(float2 p)", {"s0", "s1"}}}, 2, {}},
        {"a declaration ahead would name a macro that is not defined there yet",
         ThreeModules(macroHash + kCallsHash, macroHash + kCallsHash, kIgnoresHash),
         {{"float hash(VEC p)", {"s1"}}}, 2, {}},
        {"a declaration ahead may not repeat a default argument",
         ThreeModules(defaultHash + kCallsHash, defaultHash + kCallsHash, kIgnoresHash),
         {{"float hash(float2 p, float k = 3.0)", {"s1"}}}, 2, {}},
        {"another module defines the shared name with other parameter names",
         ThreeModules(kHash + kCallsHash, kHash + kCallsHash, otherParameterName + kCallsHash),
         {{"float hash(float2 p)", {"s0"}}}, 3, {}},
        {"the same choice without that other module is shared",
         ThreeModules(kHash + kCallsHash, kHash + kCallsHash, kIgnoresHash),
         {{"float hash(float2 p)", {"s1"}}}, 1, {"hash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PreparedModules prepared = PrepareAsTheBuildDoes(c.project, c.keep);
        EXPECT_EQ(FailingModules(prepared.joined, prepared.table.entryPoints), "") << prepared.joined;
        EXPECT_EQ(HashDefinitions(prepared.joined), c.definitions) << prepared.joined;
        EXPECT_EQ(prepared.shared, c.shared);
    }
}

// Helpers right after a directive line or behind a qualifier are helpers like
// any other: unresolved they become private copies that do not clash, and a
// copy cut out of its module takes its qualifier along.
TEST_F(KeepChoiceCompile, HelpersAfterDirectivesAndQualifiersJoinAndCompile) {
    const std::string key = "float hash(float2 p)";
    const std::string afterEndif = "#ifndef SCALE\n#define SCALE 1.0\n#endif\n" + kHash;
    const std::string staticHash = "static " + kHash;
    struct Case {
        const char* what;
        Project project;
        KeepEntrypointMap keep;
        std::size_t definitions;
        std::set<std::string> shared;
        std::size_t statics;  // "static" words left in the joined text
    };
    const Case cases[] = {
        {"after #endif, unresolved", ThreeModules(afterEndif + kCallsHash, afterEndif + kCallsHash, kIgnoresHash),
         {}, 2, {}, 0},
        {"after #endif, one copy kept", ThreeModules(afterEndif + kCallsHash, afterEndif + kCallsHash, kIgnoresHash),
         {{key, {"s1"}}}, 1, {"hash"}, 0},
        {"static copies, unresolved", ThreeModules(staticHash + kCallsHash, staticHash + kCallsHash, kIgnoresHash),
         {}, 2, {}, 2},
        {"static copies, the first kept", ThreeModules(staticHash + kCallsHash, staticHash + kCallsHash, kIgnoresHash),
         {{key, {"s0"}}}, 1, {"hash"}, 1},
        {"a static copy kept behind a caller is not declared ahead",
         ThreeModules(staticHash + kCallsHash, staticHash + kCallsHash, kIgnoresHash), {{key, {"s1"}}}, 2, {}, 2},
        {"a static and a plain copy are one helper",
         ThreeModules(staticHash + kCallsHash, kHash + kCallsHash, kIgnoresHash), {{key, {"s1"}}}, 1, {"hash"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PreparedModules prepared = PrepareAsTheBuildDoes(c.project, c.keep);
        EXPECT_EQ(FailingModules(prepared.joined, prepared.table.entryPoints), "") << prepared.joined;
        EXPECT_EQ(HashDefinitions(prepared.joined), c.definitions) << prepared.joined;
        EXPECT_EQ(prepared.shared, c.shared);
        std::size_t statics = 0;
        for (std::size_t at = prepared.joined.find("static"); at != std::string::npos;
             at = prepared.joined.find("static", at + 1)) {
            ++statics;
        }
        EXPECT_EQ(statics, c.statics) << prepared.joined;
    }
}

// The two ways a choice used to break the joined text, rebuilt by hand on the
// same modules: both fail to compile, which is what the choices above avoid.
TEST_F(KeepChoiceCompile, TheFixtureCatchesCallsAheadOfTheKeptCopyAndCallsToCutCopies) {
    const Project project = ThreeModules(kHash + kCallsHash, kHash + kCallsHash, kHash + kCallsHash);

    // Keeping only s1 without a declaration ahead: s0 calls hash before s1 defines it.
    PreparedModules keepS1 = PrepareAsTheBuildDoes(project, {{"float hash(float2 p)", {"s1"}}});
    std::string& first = keepS1.table.sources.front();
    ASSERT_TRUE(first.starts_with("float hash(float2 p); ")) << first;
    first.erase(0, std::string("float hash(float2 p); ").size());
    EXPECT_NE(FailingModules(Join(keepS1.table), {"s0"}), "");

    // Keeping s0 and s1 and cutting p0's copy anyway: p0 calls a name no module defines.
    MicroModuleTable table;
    std::string error;
    ASSERT_TRUE(BuildMicroModuleTable(project, false, table, error));
    const ModuleFunctionOccurrence p0Copy = IndexModuleFunctions(table).at("float hash(float2 p)").back();
    ASSERT_EQ(p0Copy.entryPoint, "p0");
    table.sources[p0Copy.moduleIndex].erase(p0Copy.start, p0Copy.bodyClose + 1 - p0Copy.start);
    for (std::size_t d = 0; d < table.sources.size(); ++d) {
        table.sources[d] = MinifyHlsl(RenameModuleHelpers(table.sources[d], table.entryPoints[d]));
    }
    EXPECT_NE(FailingModules(Join(table), {"p0"}), "");
}

}  // namespace
