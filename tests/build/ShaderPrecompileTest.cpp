// The build's shader precompile: which shaders the full and micro players
// get, the files, pack entries and precompiled paths, every micro fallback,
// and a real compile of everything generated for a small project.
#include "build/ShaderPrecompile.h"

#include "core/UbershaderPack.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::TempFolder;

namespace {

// Scene and pass return different colours, so their sources differ.
const std::string kScene = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(1, 0, 0, 1); }";
const std::string kPass = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(0, 1, 0, 1); }";

// The arguments of one Compile call, kept so tests can check order, entry point, profile and
// source text.
struct CompileCall {
    std::string source;
    std::string entry;
    std::string profile;
    std::wstring name;
};

// Records every compile; `fails` decides which ones fail.
class RecordingCompiler final : public ShaderCompilerSeam {
public:
    bool loadResult = true;
    std::function<bool(const CompileCall&)> fails = [](const CompileCall&) { return false; };
    std::vector<CompileCall> calls;
    int unloads = 0;

    bool Load() override { return loadResult; }
    CompileResult Compile(const std::string& source, const std::string& entry, const std::string& profile,
                          const std::wstring& sourceName, bool optimize) override {
        // Every compile the precompile step makes must request optimization.
        EXPECT_TRUE(optimize);
        calls.push_back({source, entry, profile, sourceName});
        CompileResult result;
        // The call is recorded before `fails` runs, so failed compiles appear in `calls` too.
        if (fails(calls.back())) {
            result.diagnostics.push_back({"x.hlsl:1:1: error: scripted failure", "x.hlsl", 1, 1, true});
            return result;
        }
        // The first byte is the 1-based call number, so a staged file shows which compile wrote
        // it.
        result.bytecode = {static_cast<std::uint8_t>(calls.size()), 0xAB};
        result.success = true;
        return result;
    }
    // Counted so tests can check the compiler is unloaded exactly once.
    void Unload() override { ++unloads; }
};

// Scene 0 binds a cube texture on channel 2, has a disabled pass with a stale precompiled path and
// an enabled pass; scene 1 follows; three track rows use two transition stems and one unknown
// stem.
Project SmallProject() {
    Project project;
    project.scenes.emplace_back("Intro", kScene);
    ChannelBinding cube;
    cube.channel = 2;
    cube.enabled = true;
    cube.type = TextureType::TextureCube;
    project.scenes[0].bindings.push_back(cube);
    project.scenes[0].postfx.emplace_back("Off", kPass);
    project.scenes[0].postfx[0].enabled = false;
    project.scenes[0].postfx[0].precompiled = "stale.cso";
    project.scenes[0].postfx.emplace_back("Glow", kPass);
    project.scenes.emplace_back("Outro", kScene);
    for (const char* stem : {"crossfade", "fade_in", "no_such_transition"}) {
        TrackEntry row;
        row.scene = 1;
        row.transStem = stem;
        project.track.rows.push_back(row);
    }
    return project;
}

struct StageRun {
    TempFolder stage;
    ExtraFileList extras;
    std::vector<std::string> log;
    PrecompileOutcome outcome;
    // Runs the precompile into this run's own stage folder, appending extras, log lines and
    // outcome to its members.
    bool Do(Project& project, bool micro, ShaderCompilerSeam& compiler, const KeepEntrypointMap& keep = {}) {
        return PrecompileShaders(project, stage.path(), extras, micro, keep, compiler,
                                 [this](const std::string& line) { log.push_back(line); }, outcome);
    }
    // Absolute staged path of a pack entry, matching the first half of an extras pair.
    std::string Path(const std::string& entry) const { return PathToUtf8(stage.path() / entry); }
};

TEST(ShaderPrecompile, FullBuildCompilesEachShaderOnceIntoItsFile) {
    Project project = SmallProject();
    RecordingCompiler compiler;
    StageRun run;
    ASSERT_TRUE(run.Do(project, false, compiler));
    EXPECT_EQ(compiler.unloads, 1);

    // Crossfade and fade_in share one transition file, and the unknown stem and the disabled pass
    // get no file.
    const ExtraFileList expectedExtras = {
        {run.Path("assets/shaders/vertex.cso"), "assets/shaders/vertex.cso"},
        {run.Path("assets/shaders/transition_fade_a_b.cso"), "assets/shaders/transition_fade_a_b.cso"},
        {run.Path("assets/shaders/scene_0.cso"), "assets/shaders/scene_0.cso"},
        {run.Path("assets/shaders/scene_0_fx_1.cso"), "assets/shaders/scene_0_fx_1.cso"},
        {run.Path("assets/shaders/scene_1.cso"), "assets/shaders/scene_1.cso"},
    };
    EXPECT_EQ(run.extras, expectedExtras);
    EXPECT_EQ(project.scenes[0].precompiled, "assets/shaders/scene_0.cso");
    // The disabled pass's stale path is cleared and no file is written for it.
    EXPECT_EQ(project.scenes[0].postfx[0].precompiled, "");
    EXPECT_EQ(project.scenes[0].postfx[1].precompiled, "assets/shaders/scene_0_fx_1.cso");
    EXPECT_FALSE(std::filesystem::exists(run.stage / "assets/shaders/scene_0_fx_0.cso"));

    // vertex, crossfade, fade_in (same file), two scenes, one enabled pass.
    ASSERT_EQ(compiler.calls.size(), 6u);
    EXPECT_EQ(compiler.calls[0].entry, "main");
    EXPECT_EQ(compiler.calls[0].profile, "vs_6_0");
    EXPECT_EQ(compiler.calls[0].name, L"vertex.hlsl");
    EXPECT_EQ(compiler.calls[1].name, L"transition.hlsl");
    EXPECT_EQ(compiler.calls[3].name, L"scene.hlsl");
    // Call 3 is scene 0, whose generated source declares the cube binding on channel 2.
    EXPECT_NE(compiler.calls[3].source.find("TextureCube iChannel2"), std::string::npos);
    EXPECT_EQ(compiler.calls[5].name, L"scene.hlsl");
    EXPECT_EQ(compiler.calls[4].name, L"postfx.hlsl");
    // Call 2 is crossfade and call 3 is fade_in; both write the shared transition file and the
    // later one wins, giving first byte 0x03.
    EXPECT_EQ(testing_support::ReadFile(run.stage / "assets/shaders/transition_fade_a_b.cso"), "\x03\xAB");

    // Only the opening eight lines are compared; later scenes add more lines.
    const std::vector<std::string> head(run.log.begin(), run.log.begin() + 8);
    const std::vector<std::string> expected = {
        "Precompiling vertex shader",
        "Precompiling used transitions",
        "Precompiling scene and post FX shaders",
        "Scene 0: Intro",
        "  Compiling scene shader -> assets/shaders/scene_0.cso",
        "  Packed scene shader: assets/shaders/scene_0.cso",
        "  Compiling post FX [1] Glow -> assets/shaders/scene_0_fx_1.cso",
        "  Packed post FX shader: assets/shaders/scene_0_fx_1.cso",
    };
    EXPECT_EQ(head, expected);
}

TEST(ShaderPrecompile, FullBuildFailuresNameWhatFailed) {
    struct Case {
        std::wstring failing;
        std::string line;
    } cases[] = {
        {L"vertex.hlsl", "Error: Vertex shader precompile failed."},
        {L"transition.hlsl", "Error: Transition shader precompile failed."},
        {L"scene.hlsl", "Error: Scene shader precompile failed: Intro"},
        {L"postfx.hlsl", "Error: Post FX precompile failed: Glow"},
    };
    for (const Case& c : cases) {
        Project project = SmallProject();
        RecordingCompiler compiler;
        // Only the compile with this source name fails, and the last log line names that shader;
        // the compiler is still unloaded once.
        compiler.fails = [&](const CompileCall& call) { return call.name == c.failing; };
        StageRun run;
        EXPECT_FALSE(run.Do(project, false, compiler));
        EXPECT_EQ(run.log.back(), c.line);
        EXPECT_EQ(compiler.unloads, 1);
    }
    Project project = SmallProject();
    RecordingCompiler missing;
    missing.loadResult = false;
    StageRun run;
    EXPECT_FALSE(run.Do(project, false, missing));
    // When the compiler cannot load, the only line is the DXC error.
    EXPECT_EQ(run.log, std::vector<std::string>{
                           "Error: DXC not available. Cannot precompile shaders for self-contained build."});
}

TEST(ShaderPrecompile, MicroBuildLogsTheTableAndFallsBackPerModule) {
    Project project = SmallProject();
    RecordingCompiler compiler;
    // Every combined compile fails; module-local fails for s1; the placeholder works.
    compiler.fails = [](const CompileCall& call) {
        return call.name == L"micro_ubershader.hlsl" ||
               (call.name == L"micro_ubershader_module.hlsl" && call.entry == "PSMain" &&
                call.source.find("return s1(") != std::string::npos);
    };
    StageRun run;
    // A micro build clears scene precompiled paths, as checked below.
    project.scenes[0].precompiled = "old.cso";
    ASSERT_TRUE(run.Do(project, true, compiler));
    EXPECT_EQ(run.outcome.placeholderModules, 1);
    EXPECT_EQ(project.scenes[0].precompiled, "");

    // Whole-line search of the log.
    auto has = [&](const std::string& line) {
        return std::find(run.log.begin(), run.log.end(), line) != run.log.end();
    };
    EXPECT_EQ(run.log[0], "Micro ubershader strategy: ON (single shared shader source for micro build)");
    EXPECT_TRUE(has("Micro module table (moduleId -> runtime entrypoint):"));
    EXPECT_TRUE(has("  [0] -> t0"));
    EXPECT_TRUE(has("  scene[1] -> module 4"));
    // A disabled pass maps to module -1.
    EXPECT_TRUE(has("    postfx[0] -> module -1"));
    EXPECT_TRUE(has("  transition[3] -> module 1"));
    EXPECT_TRUE(has("  transition[1] -> module -1"));
    EXPECT_TRUE(has("Warning: Combined ubershader compile failed at s1. Retrying module-local compile."));
    EXPECT_TRUE(has("Info: Module-local fallback compile succeeded at s0."));
    EXPECT_TRUE(has("Warning: Module-local compile failed at s1. Using placeholder shader module."));
    EXPECT_TRUE(has("Info: Placeholder shader module emitted for s1."));
    EXPECT_TRUE(has("x.hlsl:1:1: error: scripted failure"));

    const std::string pack = testing_support::ReadFile(run.stage / "assets/shaders/ubershader.bin");
    std::vector<ByteSpan> blobs;
    std::string error;
    ASSERT_TRUE(ReadUbershaderPack(ByteSpan(reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size()), blobs,
                                   error))
        << error;
    // Five blobs are packed even though s1 is a placeholder.
    EXPECT_EQ(blobs.size(), 5u);  // t0, t1, s0, p0, s1
    // The ubershader pack is added as the last extra.
    EXPECT_EQ(run.extras.back(),
              std::make_pair(run.Path("assets/shaders/ubershader.bin"), std::string("assets/shaders/ubershader.bin")));
}

TEST(ShaderPrecompile, MicroBuildFailsWhenEvenThePlaceholderFails) {
    Project project = SmallProject();
    RecordingCompiler compiler;
    // Every ps_6_0 compile fails, placeholder included, so the first module, t0, stops the build
    // and no pack file is written.
    compiler.fails = [](const CompileCall& call) { return call.profile == "ps_6_0"; };
    StageRun run;
    EXPECT_FALSE(run.Do(project, true, compiler));
    EXPECT_EQ(run.log.back(), "Error: Placeholder module compile also failed at t0.");
    EXPECT_FALSE(std::filesystem::exists(run.stage / "assets/shaders/ubershader.bin"));

    RecordingCompiler clean;
    StageRun quiet;
    Project again = SmallProject();
    ASSERT_TRUE(quiet.Do(again, true, clean));
    // With no failures a micro build logs no lines starting with Warning or Info.
    for (const std::string& line : quiet.log) {
        EXPECT_NE(line.rfind("Warning", 0), 0u) << line;
        EXPECT_NE(line.rfind("Info", 0), 0u) << line;
    }
}

TEST(ShaderPrecompile, RealCompilerAcceptsEverythingGenerated) {
    // Runs both modes against the real DXC compiler, expecting no warnings and a non-empty file
    // for every staged extra.
    for (bool micro : {false, true}) {
        Project project = SmallProject();
        DxcShaderCompiler compiler;
        StageRun run;
        ASSERT_TRUE(run.Do(project, micro, compiler)) << (run.log.empty() ? "" : run.log.back());
        EXPECT_EQ(std::count_if(run.log.begin(), run.log.end(),
                                [](const std::string& line) { return line.rfind("Warning", 0) == 0; }),
                  0);
        for (const auto& [file, entry] : run.extras) {
            EXPECT_GT(std::filesystem::file_size(file), 0u) << entry;
        }
    }
}

}  // namespace
