// Entry assurance, channel scan and wrapping of micro build shader modules,
// compared as whole texts.
#include "build/ShaderWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kSignature = "(float2 fragCoord, float2 iResolution, float iTime)";

std::string Forwarder(const std::string& entry, const std::string& target) {
    return "\nfloat4 " + entry + kSignature + "{ return " + target + "(fragCoord, iResolution, iTime); }\n";
}

std::string Magenta(const std::string& entry) {
    return "\nfloat4 " + entry + kSignature + "{ return float4(1.0, 0.0, 1.0, 1.0); }\n";
}

// HasEntryDefinition accepts float4, half4 or fixed4, then exactly one space, the exact name, then
// "(" or " (". Tabs, doubled spaces, newlines, two spaces before the parenthesis, other return
// types, longer names (s01) and prefixed names (xs0) are all rejected. Text before the type, as in
// "x; ", does not matter.
TEST(EntryDefinition, RecognisesOnlyTheExactSpacings) {
    struct Case { const char* text; bool found; };
    for (const Case& c : {Case{"float4 s0(float2 p)", true}, Case{"x; float4 s0 (float2 p)", true},
                          Case{"half4 s0(", true}, Case{"fixed4 s0 (", true},
                          Case{"float4\ts0(", false}, Case{"float4  s0(", false}, Case{"float4\ns0(", false},
                          Case{"float4 s0  (", false}, Case{"float3 s0(", false}, Case{"float4 s01(", false},
                          Case{"float4 xs0(", false}, Case{"", false}}) {
        // The quoted text in the failure message shows which case failed, since the loop has no
        // other label.
        EXPECT_EQ(HasEntryDefinition(c.text, "s0"), c.found) << '"' << c.text << '"';
    }
}

// Only one definition is renamed, even when several match. Calls to the old name are never
// touched.
TEST(EntryDefinition, RenameChangesOnlyTheFirstDefinitionInTypeOrder) {
    // float4 is searched before half4, and "name(" before "name (".
    struct Case { const char* text; const char* renamed; };
    for (const Case& c : {
             // The later "main(p)" follows "= ", not a type and a space, so it is a call and stays
             // as it is. "main2(" does not match "main(", so it stays too.
             Case{"float4 main(float2 p){ return main2(p); } float4 c = main(p);",
                  "float4 s0(float2 p){ return main2(p); } float4 c = main(p);"},
             Case{"half4 main(a){} float4 main(b){}", "half4 main(a){} float4 s0(b){}"},
             Case{"float4 main (a){} float4 main(b){}", "float4 main (a){} float4 s0(b){}"},
             Case{"fixed4 main (a){}", "fixed4 s0 (a){}"},
         }) {
        // RenameEntryDefinition edits the string in place, so each case works on its own copy.
        std::string text = c.text;
        EXPECT_TRUE(RenameEntryDefinition("s0", text, "main")) << c.text;
        EXPECT_EQ(text, c.renamed);
    }
    // Neither the tab spacing nor the longer name mainImage counts as a definition of "main". The
    // rename reports false and leaves the text byte for byte unchanged.
    std::string text = "float4\tmain(a){} float4 mainImage(b){}";
    EXPECT_FALSE(RenameEntryDefinition("s0", text, "main"));
    EXPECT_EQ(text, "float4\tmain(a){} float4 mainImage(b){}");
}

// From the cases, EnsureEntryFunction goes through these steps in turn. A "main" with exact
// spacing is renamed and nothing is appended. An existing entry is left alone. A known name gets a
// forwarder. Otherwise the first float4 function, spaced any way, gets one. Otherwise a magenta
// entry is appended.
TEST(EntryDefinition, EnsureEntryFunction) {
    struct Case { const char* what; std::string source; std::string expected; };
    const std::string userMain = "float4 main" + kSignature + "{ return 1; }";
    // "float4 c = float4(...)" is a variable, so the float4 scan skips it and reaches shade, whose
    // spacing is " (". In "float4\ts0", the tab hides s0 from the entry check, and the scan then
    // finds s0 itself. A forwarder to itself is refused, so magenta is used. With render and scene
    // both present, scene is forwarded to, so scene comes first in the known-name order.
    const Case cases[] = {
        {"main is renamed, nothing appended", userMain, "float4 s0" + kSignature + "{ return 1; }"},
        {"main wins over known names", "float4 mainImage(float2 a){} " + userMain,
         "float4 mainImage(float2 a){} float4 s0" + kSignature + "{ return 1; }"},
        {"existing half4 entry", "half4 s0(float2 a, float2 b, float c){}", "half4 s0(float2 a, float2 b, float c){}"},
        {"known name gets a forwarder", "float4 mainImage(float2 a){}",
         "float4 mainImage(float2 a){}" + Forwarder("s0", "mainImage")},
        {"known names in their order", "float4 render(float2 a){} float4 scene(float2 a){}",
         "float4 render(float2 a){} float4 scene(float2 a){}" + Forwarder("s0", "scene")},
        {"first float4 function, whatever its parameters",
         "float3 pal(float t){ return t; }\nfloat4 c = float4(1, 0, 0, 1);\nfloat4 shade (float3 p, int k) {}",
         "float3 pal(float t){ return t; }\nfloat4 c = float4(1, 0, 0, 1);\nfloat4 shade (float3 p, int k) {}" +
             Forwarder("s0", "shade")},
        {"main after a tab is found by the float4 scan", "float4\tmain(float2 a){}",
         "float4\tmain(float2 a){}" + Forwarder("s0", "main")},
        {"never forwards the entry to itself", "float4\ts0(float2 a){}", "float4\ts0(float2 a){}" + Magenta("s0")},
        {"empty source", "", Magenta("s0")},
        {"no float4 function", "float3 pal(float t){ return t; }", "float3 pal(float t){ return t; }" + Magenta("s0")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnsureEntryFunction(c.source, "s0"), c.expected) << c.what;
    }
}

// The count is the highest channel index used, plus one. Both "iChannelN"/"iSamplerN" in the text
// and declaration indices count, and indices outside [0, limit) are ignored. With limit 8,
// "iChannel7 iChannel0" gives 8, while "iChannel9" and the declarations at -1, 8 and 12 give 0.
// With limit 4, both the text and the declaration at 5 are dropped.
TEST(ChannelUsage, HighestUsedChannelPlusOne) {
    struct Case { const char* text; std::vector<ChannelTextureDecl> decls; int limit; int count; };
    const Case cases[] = {
        {"iChannel3.Sample(s, uv)", {}, 8, 4},
        {"iSampler1", {}, 8, 2},
        {"float4 main() { return 0; }", {}, 8, 0},
        {"", {{5, "Texture2D"}}, 8, 6},
        {"iChannel6", {{5, "Texture2D"}}, 8, 7},
        {"", {{-1, "Texture2D"}, {8, "Texture2D"}, {12, "TextureCube"}}, 8, 0},
        {"iChannel7 iChannel0", {}, 8, 8},
        {"iChannel9", {}, 8, 0},
        {"iChannel10", {}, 8, 2},  // plain text: iChannel1 is in it
        {"iChannel5", {{5, "Texture2D"}}, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanChannelUsage(c.text, c.decls, c.limit), c.count) << '"' << c.text << "\" limit " << c.limit;
    }
}

// kTail is the text every wrapped shader ends with: the PSInput struct, then the user code where
// CODE stands, then PSMain calling the entry "s3" with the interpolated fragCoord.
const std::string kTail =
    "\n\nstruct PSInput {\n    float4 pos : SV_POSITION;\n    float2 fragCoord : TEXCOORD0;\n};\n\n"
    "CODE"
    "\n\nfloat4 PSMain(PSInput input) : SV_TARGET {\n"
    "    float2 fragCoord = input.fragCoord;\n"
    "    return s3(fragCoord, iResolution, iTime);\n"
    "\n}\n";

// With no channels, the preamble is followed by a single newline and then the tail. With two
// channels, each index gets one texture and one sampler register. An index missing from the
// declarations defaults to Texture2D. For a duplicated index (1 here), the first declaration,
// TextureCube, wins. A blank line separates the textures from the samplers.
TEST(WrapShader, ExactTexts) {
    const std::string preamble = ShaderConstantsPreamble();
    // Pinning the preamble's length and first line lets the expected texts below reuse it as a
    // whole.
    ASSERT_EQ(preamble.size(), 172u);
    ASSERT_EQ(preamble.substr(0, 36), "\ncbuffer Constants : register(b0) {\n");

    EXPECT_EQ(WrapShaderSource("CODE", {}, 0, "s3"), preamble + "\n" + kTail);

    EXPECT_EQ(WrapShaderSource("CODE", {{1, "TextureCube"}, {1, "Texture3D"}}, 2, "s3"),
              preamble +
                  "Texture2D iChannel0 : register(t0);\n"
                  "TextureCube iChannel1 : register(t1);\n"
                  "\n"
                  "SamplerState iSampler0 : register(s0);\n"
                  "SamplerState iSampler1 : register(s1);\n" +
                  kTail);
}

// A channel count of 12 declares only indices 0 to 7. A negative count wraps exactly like zero.
TEST(WrapShader, NeverDeclaresMoreThanEightChannels) {
    const std::string wrapped = WrapShaderSource("CODE", {}, 12, "s3");
    EXPECT_NE(wrapped.find("Texture2D iChannel7 : register(t7);\n"), std::string::npos);
    EXPECT_NE(wrapped.find("SamplerState iSampler7 : register(s7);\n"), std::string::npos);
    EXPECT_EQ(wrapped.find("iChannel8"), std::string::npos);
    EXPECT_EQ(wrapped.find("iSampler8"), std::string::npos);
    EXPECT_EQ(WrapShaderSource("CODE", {}, -3, "s3"), WrapShaderSource("CODE", {}, 0, "s3"));
}

// BuildWrappedShader scans the code for channels and passes the result on as the count. iChannel2
// gives 3, and a declaration at index 4 raises it to 5.
TEST(WrapShader, BuildWrappedShaderDeclaresTheChannelsTheCodeUses) {
    const std::string code = "float4 main(float2 p, float2 r, float t){ return iChannel2.Sample(iSampler2, p / r); }";
    EXPECT_EQ(BuildWrappedShader(code, {}, "main"), WrapShaderSource(code, {}, 3, "main"));
    EXPECT_EQ(BuildWrappedShader(code, {{4, "Texture3D"}}, "main"), WrapShaderSource(code, {{4, "Texture3D"}}, 5, "main"));
}

TEST(WrapShader, PlaceholderIsASolidMagentaMain) {
    // The placeholder uses the same "float4 main(" spacing and kSignature that EnsureEntryFunction
    // renames in place. Its exact length, 100, is pinned below.
    const std::string placeholder = PlaceholderShaderSource();
    EXPECT_EQ(placeholder,
              "float4 main(float2 fragCoord, float2 iResolution, float iTime){ return float4(1.0, 0.0, 1.0, 1.0); }");
    EXPECT_EQ(placeholder.size(), 100u);
}

}  // namespace
