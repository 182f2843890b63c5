// Minified shader text still compiles: directives keep their lines and
// comments between tokens leave them apart.
#include "build/HlslText.h"
#include "shader/CompilationService.h"

#include <gtest/gtest.h>

namespace {

TEST(MinifiedCompile, DirectivesAndCommentsBetweenTokensSurviveMinifying) {
    const std::string scene =
        "#define SCALE 2.0 // how far the rings spread\n"
        "#define RING(d) \\\n"
        "    sin((d) * SCALE)\n"
        "#if 1\n"
        "float/**/wave(float d) { return/*x*/RING(d); }\n"
        "#endif\n"
        "float4 mainImage(float2 fragCoord, float2 iResolution, float iTime) {\n"
        "    float d = length(fragCoord / iResolution - 0.5); /* distance */\n"
        "    return float4(wave(d + iTime), 0.0, 0.0, 1.0);\n"
        "}\n";
    const std::string minified = MinifyHlsl(scene);

    Quorvalin::DxcCompilationService service;
    const CompileResult result = service.CompilePreview(minified, {}, false, "mainImage", L"scene.hlsl", true);
    std::string messages;
    for (const ShaderDiagnostic& d : result.diagnostics) {
        messages += d.message + "\n";
    }
    EXPECT_TRUE(result.success) << minified << "\n" << messages;
}

}  // namespace
