// DxcContext against the Linux compiler stand-in: loading (and the ways it
// fails), real compiles of the product's shaders, and what a compile reports.
#include "shader/DxcContext.h"

#include "ShaderTestSupport.h"
#include "platform/FileSystem.h"
#include "shader/ShaderSource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using shader_test::BytecodeStage;
using shader_test::DiagnosticText;
using shader_test::ScopedLibraryFolder;
using standin::ShaderStage;

namespace {

// A context loaded from the test program's folder and unloaded afterwards.
class LoadedContext : public ::testing::Test {
protected:
    // Load is asserted in SetUp, so if the library cannot load, the test body never runs.
    void SetUp() override { ASSERT_TRUE(context.Load()); }
    void TearDown() override { context.Unload(); }
    DxcContext context;
};

void ExpectNotInitialized(DxcContext& context) {
    const CompileResult result = context.Compile("float4 main() : SV_TARGET { return 0; }", "main", "ps_6_0",
                                                 L"sc\u00e8ne.hlsl", false);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.bytecode.empty());
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const ShaderDiagnostic& d = result.diagnostics[0];
    EXPECT_EQ(d.message, "Shader compiler is not initialized");
    EXPECT_EQ(d.file, "sc\xc3\xa8ne.hlsl");
    EXPECT_EQ(d.line, 0);
    EXPECT_EQ(d.column, 0);
    EXPECT_TRUE(d.isError);
}

// Both lists begin with -E main -T ps_6_0 -HV 2021. Optimizing adds -O3 and the three strip
// switches; otherwise -Od, -Zi and -Qembed_debug are added.
TEST(DxcArguments, ExactListsForBothOptimizeSettings) {
    EXPECT_EQ(BuildDxcArguments(true), (std::vector<std::wstring>{L"-E", L"main", L"-T", L"ps_6_0", L"-HV", L"2021",
                                                                   L"-O3", L"-Qstrip_debug", L"-Qstrip_reflect",
                                                                   L"-Qstrip_priv"}));
    EXPECT_EQ(BuildDxcArguments(false), (std::vector<std::wstring>{L"-E", L"main", L"-T", L"ps_6_0", L"-HV", L"2021",
                                                                    L"-Od", L"-Zi", L"-Qembed_debug"}));
}

// Characters take one to four UTF-8 bytes: ü takes 2, € takes 3 and U+1F600 takes 4, and an empty
// string stays empty.
TEST(WideText, ConvertsToUtf8) {
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(WideToUtf8(L"scene.hlsl"), "scene.hlsl");
    EXPECT_EQ(WideToUtf8(L"\u00fc\u20ac\U0001F600"), "\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80");
    // A lone surrogate is no character; it becomes U+FFFD, as on Windows.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"a"), "\xef\xbf\xbd" "a");
}

// A context that was never loaded behaves like one that failed or was unloaded.
TEST(DxcContextLoading, CompileBeforeLoadReportsNotInitialized) {
    DxcContext context;
    ExpectNotInitialized(context);
}

// In each of the three failures Load returns false and the context stays unusable. A later Load
// from the default folder then succeeds, and Unload returns the context to "not initialized".
TEST(DxcContextLoading, BrokenOrMissingLibraryLeavesContextUnusable) {
    testing_support::TempFolder empty;
    const struct {
        const char* what;
        std::filesystem::path folder;
    } cases[] = {
        {"no library in the folder", empty.path()},
        {"library without DxcCreateInstance", QUORVALIN_FAKE_NO_ENTRY_DIR},
        {"DxcCreateInstance refuses the objects", QUORVALIN_FAKE_REFUSING_DIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DxcContext context;
        {
            // The library folder is redirected only inside these braces, so the retry below finds
            // the working library again.
            ScopedLibraryFolder folder(c.folder);
            EXPECT_FALSE(context.Load());
        }
        ExpectNotInitialized(context);
        // A later Load starts from scratch and can succeed.
        EXPECT_TRUE(context.Load());
        EXPECT_TRUE(context.Compile(FullscreenVertexShaderSource(), "main", "vs_6_0", L"vertex.hlsl", false).success);
        context.Unload();
        ExpectNotInitialized(context);
    }
}

TEST(DxcContextLoading, CurrentFolderIsNeverSearched) {
    // A working compiler library in the current folder (as a project folder
    // could hold one) is not picked up when the library folder has none.
    testing_support::TempFolder empty;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder becomes the test program's folder, which holds a working library, since
    // the default Load succeeds from there.
    std::filesystem::current_path(platform::ExecutablePath().parent_path());
    DxcContext context;
    bool loaded = true;
    {
        ScopedLibraryFolder folder(empty.path());
        loaded = context.Load();
    }
    // The previous current folder is restored before the checks, so the tests that follow run from
    // where they started.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
    // Unload is called on a context whose Load failed, so it must also cope with that state.
    context.Unload();
}

// The scene relies on fBeat, iChannel0 and iSampler0 from the preview wrapper. The compute shader
// loads iChannel0 from the fragment wrapper, and twoInputs declares the transitions' channels 0
// and 1.
TEST_F(LoadedContext, CompilesTheProductsShaders) {
    const std::vector<ChannelTextureDecl> twoInputs = {{0, "Texture2D"}, {1, "Texture2D"}};
    const std::string scene =
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "    float2 uv = fragCoord / iResolution;\n"
        "    return iChannel0.Sample(iSampler0, uv) * float4(uv, 0.5 + 0.5 * sin(iTime + fBeat), 1.0);\n"
        "}\n";
    const std::string compute =
        "RWTexture2D<float4> Output : register(u0);\n"
        "[numthreads(8, 8, 1)]\n"
        "void CSMain(uint3 id : SV_DispatchThreadID) {\n"
        "    Output[id.xy] = iChannel0.Load(int3(id.xy, 0)) * iTime;\n"
        "}\n";
    const struct {
        const char* what;
        std::string source;
        const char* entry;
        const char* profile;
        bool optimize;
        ShaderStage stage;
    } cases[] = {
        {"vertex shader", FullscreenVertexShaderSource(), "main", "vs_6_0", false, ShaderStage::Vertex},
        {"vertex shader, optimized", FullscreenVertexShaderSource(), "main", "vs_6_0", true, ShaderStage::Vertex},
        {"scene, preview form", BuildPreviewSource(scene, {}, "main"), "PSMain", "ps_6_0", false, ShaderStage::Pixel},
        {"crossfade", BuildPreviewSource(TransitionShaderSource("crossfade"), twoInputs, "main"), "PSMain", "ps_6_0",
         true, ShaderStage::Pixel},
        {"dip_to_black", BuildPreviewSource(TransitionShaderSource("dip_to_black"), twoInputs, "main"), "PSMain",
         "ps_6_0", true, ShaderStage::Pixel},
        {"glitch", BuildPreviewSource(TransitionShaderSource("glitch"), twoInputs, "main"), "PSMain", "ps_6_0", true,
         ShaderStage::Pixel},
        {"pixelate", BuildPreviewSource(TransitionShaderSource("pixelate"), twoInputs, "main"), "PSMain", "ps_6_0",
         false, ShaderStage::Pixel},
        {"compute, fragment form", BuildFragmentSource(compute, {}), "CSMain", "cs_6_0", true, ShaderStage::Compute},
    };
    // Every case must succeed with no diagnostic at all, not even a warning, and with bytecode of
    // the expected stage.
    for (const auto& c : cases) {
        const CompileResult result = context.Compile(c.source, c.entry, c.profile, L"test.hlsl", c.optimize);
        EXPECT_TRUE(result.success) << c.what << "\n" << DiagnosticText(result);
        EXPECT_TRUE(result.diagnostics.empty()) << c.what << "\n" << DiagnosticText(result);
        EXPECT_EQ(BytecodeStage(result), c.stage) << c.what;
    }
}

TEST_F(LoadedContext, ShaderErrorGivesPositionAndNoBytecode) {
    // One error, one diagnostic: the error text's terminating zero byte must
    // not turn into a diagnostic of its own.
    const std::string source = "#line 1 \"user_fragment.hlsl\"\n"
                               "float4 main() : SV_TARGET {\n"
                               "    return float4(missing, 0, 0, 1);\n"
                               "}\n";
    const CompileResult result = context.Compile(source, "main", "ps_6_0", L"t.hlsl", false);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.bytecode.empty());
    ASSERT_EQ(result.diagnostics.size(), 1u) << DiagnosticText(result);
    const ShaderDiagnostic& d = result.diagnostics[0];
    EXPECT_EQ(d.file, "user_fragment.hlsl");
    EXPECT_EQ(d.line, 2);
    EXPECT_GT(d.column, 0);
    EXPECT_TRUE(d.isError);
    EXPECT_NE(d.message.find("missing"), std::string::npos) << d.message;
}

TEST_F(LoadedContext, WarningsKeepTheCompileSuccessful) {
    const std::string source = "#line 1 \"user_fragment.hlsl\"\n"
                               "[unknownattribute] float4 main() : SV_TARGET { return 0; }\n";
    const CompileResult result = context.Compile(source, "main", "ps_6_0", L"t.hlsl", false);
    EXPECT_TRUE(result.success) << DiagnosticText(result);
    EXPECT_EQ(BytecodeStage(result), ShaderStage::Pixel);
    ASSERT_EQ(result.diagnostics.size(), 1u) << DiagnosticText(result);
    EXPECT_FALSE(result.diagnostics[0].isError);
    EXPECT_EQ(result.diagnostics[0].file, "user_fragment.hlsl");
    EXPECT_EQ(result.diagnostics[0].line, 1);
    EXPECT_NE(result.diagnostics[0].message.find("warning"), std::string::npos);
}

// The source defines only CSMain but main is requested, so the first diagnostic is an error that
// mentions the entry point.
TEST_F(LoadedContext, MissingEntryPointIsAnError) {
    const CompileResult result =
        context.Compile(BuildFragmentSource("[numthreads(1, 1, 1)] void CSMain() {}", {}), "main", "cs_6_0",
                        L"compute.hlsl", true);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.bytecode.empty());
    ASSERT_FALSE(result.diagnostics.empty());
    EXPECT_TRUE(result.diagnostics[0].isError) << DiagnosticText(result);
    EXPECT_NE(result.diagnostics[0].message.find("entry point"), std::string::npos) << DiagnosticText(result);
}

TEST_F(LoadedContext, CompilerRefusesWhatMicrosoftsWouldRefuse) {
    // Shader model 5 is D3DCompile's business, not DXC's.
    const CompileResult result =
        context.Compile(FullscreenVertexShaderSource(), "main", "vs_5_0", L"vertex.hlsl", false);
    EXPECT_FALSE(result.success);
    // Asking for vs_5_0 gives exactly one error diagnostic, not a list of them.
    ASSERT_EQ(result.diagnostics.size(), 1u) << DiagnosticText(result);
    EXPECT_TRUE(result.diagnostics[0].isError);
}

TEST(DxcContextConcurrency, ContextsShareNothing) {
    // Two contexts on two threads, as the IDE and a build do; one unloading
    // does not disturb the other.
    DxcContext first;
    DxcContext second;
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    const std::string pixel = BuildPreviewSource(TransitionShaderSource("glitch"), {}, "main");
    bool firstOk = true;
    bool secondOk = true;
    // The worker captures by reference, and only it writes secondOk, which is read after join. The
    // && stops further compiles after the first failure.
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            secondOk = secondOk && second.Compile(pixel, "PSMain", "ps_6_0", L"transition.hlsl", true).success;
        }
    });
    for (int i = 0; i < 5; ++i) {
        firstOk = firstOk && first.Compile(FullscreenVertexShaderSource(), "main", "vs_6_0", L"v.hlsl", false).success;
    }
    worker.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);

    // Unloading the first context leaves the second able to compile, with optimizing now off.
    first.Unload();
    ExpectNotInitialized(first);
    EXPECT_TRUE(second.Compile(pixel, "PSMain", "ps_6_0", L"transition.hlsl", false).success);
    second.Unload();
}

}  // namespace
