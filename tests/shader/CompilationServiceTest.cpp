// The compilation service: wrapping, the fixed preview entry point, user line
// numbers, the silent missing-library behaviour and independence of services.
#include "shader/CompilationService.h"

#include "ShaderTestSupport.h"
#include "shader/DxcContext.h"
#include "shader/ShaderSource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

using Quorvalin::DxcCompilationService;
using Quorvalin::ICompilationService;
using shader_test::BytecodeStage;
using shader_test::DeclaresEntryPoint;
using shader_test::DiagnosticText;
using standin::ShaderStage;

namespace {

// The code uses iBeat without declaring it, so it compiles only inside the preview wrapper, whose
// constant block declares iBeat.
const std::string kScene =
    "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    return float4(fragCoord / iResolution, iBeat, 1.0);\n"
    "}\n";

// The library folder points at an empty folder only while the service is constructed. The calls
// fail after the folder is restored, so the library must be looked up during construction.
TEST(CompilationService, MissingLibraryGivesEmptyResults) {
    testing_support::TempFolder empty;
    std::unique_ptr<ICompilationService> service;
    {
        shader_test::ScopedLibraryFolder folder(empty.path());
        service = std::make_unique<DxcCompilationService>();
    }
    const CompileResult preview = service->CompilePreview(kScene, {}, false, "mainImage", L"scene.hlsl", false);
    const CompileResult fragment =
        service->CompileFragment("[numthreads(1,1,1)] void main() {}", "main", "cs_6_0", L"compute.hlsl", true, {});
    // Both calls fail without a word: no bytecode and no diagnostics. This differs from
    // DxcContext, which reports "not initialized".
    for (const CompileResult* result : {&preview, &fragment}) {
        EXPECT_FALSE(result->success);
        EXPECT_TRUE(result->bytecode.empty());
        EXPECT_TRUE(result->diagnostics.empty());
    }
}

// Even with optimizing on, the wrapper's PSMain is the only exported entry and the stage is pixel.
// The user's mainImage is just a function that PSMain calls.
TEST(CompilationService, PreviewAlwaysCompilesPSMainCallingTheUserEntry) {
    DxcCompilationService service;
    const CompileResult result = service.CompilePreview(kScene, {}, true, "mainImage", L"scene.hlsl", false);
    ASSERT_TRUE(result.success) << DiagnosticText(result);
    EXPECT_EQ(BytecodeStage(result), ShaderStage::Pixel);
    EXPECT_TRUE(DeclaresEntryPoint(result, "PSMain"));
    EXPECT_FALSE(DeclaresEntryPoint(result, "mainImage"));
}

TEST(CompilationService, UndeclaredChannelsAreTexture2DInBothForms) {
    DxcCompilationService service;
    // Channel 7 is used as a 2D texture although only channel 2 was declared
    // (as a cube); a wrong declaration would not compile.
    const std::vector<ChannelTextureDecl> channels = {{2, "TextureCube"}};
    // The preview form names its samplers iSampler0 to iSampler7, while the fragment form below
    // uses iChannelSampler0 to iChannelSampler7.
    const CompileResult preview = service.CompilePreview(
        "float4 main(float2 p, float2 r, float t) {\n"
        "    return iChannel7.Sample(iSampler7, p / r) + iChannel2.Sample(iSampler2, float3(p, t));\n"
        "}\n",
        channels, false, "main", L"scene.hlsl", false);
    EXPECT_TRUE(preview.success) << DiagnosticText(preview);
    const CompileResult fragment = service.CompileFragment(
        "RWTexture2D<float4> Output : register(u0);\n"
        "[numthreads(8, 8, 1)] void Effect(uint3 id : SV_DispatchThreadID) {\n"
        "    Output[id.xy] = iChannel7.SampleLevel(iChannelSampler7, float2(id.xy) / 64.0, 0);\n"
        "}\n",
        "Effect", "cs_6_0", L"compute.hlsl", true, {});
    EXPECT_TRUE(fragment.success) << DiagnosticText(fragment);
    EXPECT_EQ(BytecodeStage(fragment), ShaderStage::Compute);
}

// Errors report the user's own line, counted from 1, and the wrapper's file name, not the wide
// name passed in. Preview code counts as user_preview.hlsl and fragment code as
// user_fragment.hlsl.
TEST(CompilationService, ErrorsCountUserLines) {
    DxcCompilationService service;
    const std::string errorOnLine3 =
        "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "    float2 uv = fragCoord / iResolution;\n"
        "    return float4(uvv, 0, 1);\n"
        "}\n";
    const std::string errorOnLine1 = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return q; }\n";
    const struct {
        const char* what;
        bool preview;
        const std::string& code;
        const char* file;
        int line;
    } cases[] = {
        {"preview, line 3", true, errorOnLine3, "user_preview.hlsl", 3},
        {"preview, line 1", true, errorOnLine1, "user_preview.hlsl", 1},
        {"fragment, line 3", false, errorOnLine3, "user_fragment.hlsl", 3},
        {"fragment, line 1", false, errorOnLine1, "user_fragment.hlsl", 1},
    };
    for (const auto& c : cases) {
        // Preview calls wrap main behind PSMain. Fragment calls compile main directly as ps_6_0
        // with no channel declarations.
        const CompileResult result =
            c.preview ? service.CompilePreview(c.code, {}, false, "main", L"scene.hlsl", false)
                      : service.CompileFragment(c.code, "main", "ps_6_0", L"ubershader.hlsl", false, {});
        EXPECT_FALSE(result.success) << c.what;
        ASSERT_FALSE(result.diagnostics.empty()) << c.what;
        const ShaderDiagnostic& d = result.diagnostics[0];
        EXPECT_TRUE(d.isError) << c.what;
        EXPECT_EQ(d.file, c.file) << c.what << "\n" << DiagnosticText(result);
        EXPECT_EQ(d.line, c.line) << c.what << "\n" << DiagnosticText(result);
    }
}

// The wrapper itself compiles cleanly, so empty code yields exactly one diagnostic: the call to
// the absent 'main'.
TEST(CompilationService, EmptyPreviewCodeFailsOnlyForTheMissingFunction) {
    DxcCompilationService service;
    const CompileResult result = service.CompilePreview("", {}, false, "main", L"scene.hlsl", false);
    EXPECT_FALSE(result.success);
    ASSERT_EQ(result.diagnostics.size(), 1u) << DiagnosticText(result);
    EXPECT_EQ(result.diagnostics[0].file, "user_preview.hlsl");
    EXPECT_NE(result.diagnostics[0].message.find("'main'"), std::string::npos) << DiagnosticText(result);
}

TEST(CompilationService, ServicesAndContextsCompileIndependently) {
    auto first = std::make_unique<DxcCompilationService>();
    auto second = std::make_unique<DxcCompilationService>();
    DxcContext own;
    ASSERT_TRUE(own.Load());
    EXPECT_TRUE(first->CompilePreview(kScene, {}, false, "mainImage", L"a.hlsl", false).success);
    first.reset();  // deleting one service leaves the others working
    EXPECT_TRUE(second->CompilePreview(kScene, {}, false, "mainImage", L"b.hlsl", false).success);
    second.reset();
    // A context built by hand, fed BuildPreviewSource and PSMain, gives the same result as the
    // service, and still works after both services are gone.
    EXPECT_TRUE(own.Compile(BuildPreviewSource(kScene, {}, "mainImage"), "PSMain", "ps_6_0", L"c.hlsl", false)
                    .success);
    own.Unload();
}

}  // namespace
