// Shader source assembly: every generated text compared whole, byte for byte.
#include "shader/ShaderSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The raw string starts with a line feed and ends with "};" plus a line feed, 172 bytes in all.
const std::string kConstantBlock = R"hlsl(
cbuffer Constants : register(b0) {
    float iTime;
    float2 iResolution;
    float iBeat;
    float iBar;
    float fBeat;
    float fBarBeat;
    float fBarBeat16;
};
)hlsl";

// The default block declares channels 0 to 7 as Texture2D on registers t0 to t7, one line each,
// with no leading line feed.
const std::string kDefaultTextures = R"hlsl(Texture2D iChannel0 : register(t0);
Texture2D iChannel1 : register(t1);
Texture2D iChannel2 : register(t2);
Texture2D iChannel3 : register(t3);
Texture2D iChannel4 : register(t4);
Texture2D iChannel5 : register(t5);
Texture2D iChannel6 : register(t6);
Texture2D iChannel7 : register(t7);
)hlsl";

// The head clamps the pixel to between 0 and resolution minus 1 and clamps t to [0, 1]. It then
// loads the same pixel from channels 0 and 1 into colA and colB.
const std::string kTransitionHead = R"hlsl(
float4 main(float2 fragCoord, float2 iResolution, float iTime) {
    int2 dims = max(int2(iResolution) - int2(1, 1), int2(0, 0));
    int2 pixel = clamp(int2(fragCoord), int2(0, 0), dims);
    float t = saturate(iTime);
    float4 colA = iChannel0.Load(int3(pixel, 0));
    float4 colB = iChannel1.Load(int3(pixel, 0));
)hlsl";

// Crossfade, fade_in, fade_out and any unknown name end with this plain blend.
const std::string kLerpBody = R"hlsl(
    return lerp(colA, colB, t);
}
)hlsl";

TEST(ShaderSource, ConstantBlockIsExact) {
    EXPECT_EQ(ShaderConstantsPreamble(), kConstantBlock);
    // The byte count also catches whitespace changes that are hard to see in the text.
    EXPECT_EQ(ShaderConstantsPreamble().size(), 172u);
}

// The vertex shader scales uv by iResolution into pixel coordinates: uv (0.5, 0.5) at 1920x1080
// gives fragCoord (960, 540).
TEST(ShaderSource, VertexShaderIsExact) {
    const std::string expected = kConstantBlock + R"hlsl(
struct VSInput {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct PSInput {
    float4 pos : SV_POSITION;
    float2 fragCoord : TEXCOORD0;
};

PSInput main(VSInput input) {
    PSInput output;
    output.pos = float4(input.pos, 1.0);
    output.fragCoord = input.uv * iResolution;
    return output;
}
)hlsl";
    EXPECT_EQ(FullscreenVertexShaderSource(), expected);
    EXPECT_EQ(FullscreenVertexShaderSource().size(), 492u);
}

// Channels outside 0 to 7 are ignored, and the first entry for a channel wins. Its type string is
// copied as is, and undeclared channels fall back to Texture2D. The prefix is used verbatim, so
// "tex" gives tex0 to tex7.
TEST(ShaderSource, TextureDeclarationsAlwaysDeclareEightChannels) {
    struct Case {
        const char* what;
        std::vector<ChannelTextureDecl> channels;
        const char* prefix;
        std::string expected;
    };
    const Case cases[] = {
        {"empty list", {}, "iChannel", kDefaultTextures},
        {"out-of-range channels ignored", {{8, "TextureCube"}, {-1, "Texture3D"}}, "iChannel", kDefaultTextures},
        {"first entry of a channel wins, type copied verbatim",
         {{2, "TextureCube"}, {2, "Texture3D"}, {7, "Texture3D"}, {0, "Texture2D<float>"}},
         "tex",
         "Texture2D<float> tex0 : register(t0);\n"
         "Texture2D tex1 : register(t1);\n"
         "TextureCube tex2 : register(t2);\n"
         "Texture2D tex3 : register(t3);\n"
         "Texture2D tex4 : register(t4);\n"
         "Texture2D tex5 : register(t5);\n"
         "Texture2D tex6 : register(t6);\n"
         "Texture3D tex7 : register(t7);\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendTextureDeclarations(c.channels, c.prefix), c.expected) << c.what;
    }
}

// Each sampler is the prefix plus its index, on the register s with the same index.
TEST(ShaderSource, SamplerDeclarations) {
    EXPECT_EQ(AppendSamplerDeclarations("s"),
              "SamplerState s0 : register(s0);\n"
              "SamplerState s1 : register(s1);\n"
              "SamplerState s2 : register(s2);\n"
              "SamplerState s3 : register(s3);\n"
              "SamplerState s4 : register(s4);\n"
              "SamplerState s5 : register(s5);\n"
              "SamplerState s6 : register(s6);\n"
              "SamplerState s7 : register(s7);\n");
}

TEST(ShaderSource, PreviewFormIsExact) {
    const std::string code = "float4 shade(float2 p, float2 r, float t) { return 1; }";
    const std::string expected = kConstantBlock +
                                 "TextureCube iChannel0 : register(t0);\n" +
                                 kDefaultTextures.substr(kDefaultTextures.find('\n') + 1) + R"hlsl(
SamplerState iSampler0 : register(s0);
SamplerState iSampler1 : register(s1);
SamplerState iSampler2 : register(s2);
SamplerState iSampler3 : register(s3);
SamplerState iSampler4 : register(s4);
SamplerState iSampler5 : register(s5);
SamplerState iSampler6 : register(s6);
SamplerState iSampler7 : register(s7);


struct PSInput {
    float4 pos : SV_POSITION;
    float2 fragCoord : TEXCOORD0;
};

#line 1 "user_preview.hlsl"
float4 shade(float2 p, float2 r, float t) { return 1; }

float4 PSMain(PSInput input) : SV_TARGET {
    float2 fragCoord = input.fragCoord;
    return shade(fragCoord, iResolution, iTime);

}
)hlsl";
    EXPECT_EQ(BuildPreviewSource(code, {{0, "TextureCube"}}, "shade"), expected);
}

// The fragment form has no PSInput or wrapper function, and the user code is appended as is,
// without a trailing line feed.
TEST(ShaderSource, FragmentFormIsExact) {
    const std::string expected = kConstantBlock + kDefaultTextures + R"hlsl(
SamplerState iChannelSampler0 : register(s0);
SamplerState iChannelSampler1 : register(s1);
SamplerState iChannelSampler2 : register(s2);
SamplerState iChannelSampler3 : register(s3);
SamplerState iChannelSampler4 : register(s4);
SamplerState iChannelSampler5 : register(s5);
SamplerState iChannelSampler6 : register(s6);
SamplerState iChannelSampler7 : register(s7);

#line 1 "user_fragment.hlsl"
[numthreads(8, 8, 1)] void CSMain() {})hlsl";
    EXPECT_EQ(BuildFragmentSource("[numthreads(8, 8, 1)] void CSMain() {}", {}), expected);
}

// Name lookup ignores letter case but does not trim blanks. Crossfade, fade_in and fade_out share
// one blob. Unknown and empty names give an empty path.
TEST(ShaderSource, TransitionBlobPaths) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"crossfade", "assets/shaders/transition_fade_a_b.cso"},
        {"CrossFade", "assets/shaders/transition_fade_a_b.cso"},
        {"fade_in", "assets/shaders/transition_fade_a_b.cso"},
        {"FADE_OUT", "assets/shaders/transition_fade_a_b.cso"},
        {"Dip_To_Black", "assets/shaders/transition_dip_to_black.cso"},
        {"glitch", "assets/shaders/transition_glitch.cso"},
        {"pixelate", "assets/shaders/transition_pixelate.cso"},
        {"wipe", ""},
        {"", ""},
        {"crossfade ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransitionShaderPath(c.name), c.path) << c.name;
    }
}

// Names are matched without regard to case, and an unknown name falls back to the plain blend
// body.
TEST(ShaderSource, TransitionSourcesAreExact) {
    EXPECT_EQ(kTransitionHead.size(), 321u);
    // Dip to black: t = 0.25 gives lerp(colA, black, 0.5) and t = 0.75 gives lerp(black, colB,
    // 0.5).
    const std::string dip = R"hlsl(
    return (t < 0.5) ? lerp(colA, float4(0,0,0,1), t*2.0) : lerp(float4(0,0,0,1), colB, (t-0.5)*2.0);
}
)hlsl";
    // At t = 0 and t = 1, sin(t * 3.14159) is almost 0, so the sideways shift nearly vanishes at
    // both ends.
    const std::string glitch = R"hlsl(
    float2 uv = (float2(pixel) + 0.5) / iResolution;
    float offset = iTime * 10.0;
    float noise = frac(sin(dot(float2(floor(uv.y * 20.0) + offset, offset), float2(12.9898, 78.233))) * 43758.5453);
    float disp = (noise - 0.5) * 0.1 * sin(t * 3.14159);
    float2 uv2 = uv + float2(disp, 0);
    colA = iChannel0.Sample(iSampler0, uv2);
    colB = iChannel1.Sample(iSampler1, uv2);
    return lerp(colA, colB, t);
}
)hlsl";
    // Pixelate uses n = 50 * (1 - sin(t * pi)) + 1, so t = 0 gives 51 cells per axis and t = 0.5
    // gives a single cell.
    const std::string pixelate = R"hlsl(
    float2 uv = (float2(pixel) + 0.5) / iResolution;
    float p = sin(t * 3.14159);
    float n = 50.0 * (1.0 - p) + 1.0;
    float2 uvP = floor(uv * n) / n;
    colA = iChannel0.Sample(iSampler0, uvP);
    colB = iChannel1.Sample(iSampler1, uvP);
    return lerp(colA, colB, t);
}
)hlsl";
    const struct {
        const char* name;
        const std::string& body;
    } cases[] = {
        {"crossfade", kLerpBody}, {"Fade_In", kLerpBody}, {"fade_out", kLerpBody}, {"unknown", kLerpBody},
        {"DIP_TO_BLACK", dip},    {"glitch", glitch},     {"Pixelate", pixelate},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TransitionShaderSource(c.name), kTransitionHead + c.body) << c.name;
    }
}

}  // namespace
