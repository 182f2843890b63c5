// Minified shader text still compiles: directives keep their lines,
// comments between tokens leave them apart, and a line comment continued by
// a backslash stays a comment.
#include "build/HlslText.h"
#include "shader/CompilationService.h"
#include "shader/DxcContext.h"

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

// A line comment ending in a backslash continues onto the next line, so "above" is part of the
// comment. The minified text must drop it and compile to the same bytecode with both LF and CRLF
// line ends.
TEST(MinifiedCompile, ABackslashContinuedLineCommentGivesTheSameCode) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string shader = std::string("float4 Tint(float4 c){return c;}//\\") + lineEnd + "above" + lineEnd +
                                   "float4 main(float4 pos:SV_Position):SV_Target{return Tint(pos);}" + lineEnd;
        const std::string minified = MinifyHlsl(shader);
        EXPECT_EQ(minified.find("above"), std::string::npos) << minified;

        DxcContext compiler;
        ASSERT_TRUE(compiler.Load());
        const CompileResult original = compiler.Compile(shader, "main", "ps_6_0", L"tint.hlsl", true);
        const CompileResult small = compiler.Compile(minified, "main", "ps_6_0", L"tint.hlsl", true);
        ASSERT_TRUE(original.success);
        ASSERT_TRUE(small.success) << minified;
        EXPECT_EQ(small.bytecode, original.bytecode);
    }
}

}  // namespace
