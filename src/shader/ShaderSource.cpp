// ShaderSource.cpp: the generated HLSL texts around user code, the built-in
// vertex shader and the transition shaders. Every text here is fixed to the
// byte; tests compare them whole.
#include "shader/ShaderSource.h"

#include "core/AsciiText.h"

#include <array>
#include <cstddef>

namespace {

// Slot count for the declaration loops: every generated shader declares textures t0 to t7 and
// samplers s0 to s7, whether the code uses them or not.
constexpr int kChannelCount = 8;

// Leads the vertex shader and both pixel wrappers; its field order fixes the layout of register b0
// that they read.
constexpr std::string_view kConstantBlock =
    "\n"
    "cbuffer Constants : register(b0) {\n"
    "    float iTime;\n"
    "    float2 iResolution;\n"
    "    float iBeat;\n"
    "    float iBar;\n"
    "    float fBeat;\n"
    "    float fBarBeat;\n"
    "    float fBarBeat16;\n"
    "};\n";

// Passes the position through with w = 1 and scales the 0..1 coordinate by iResolution, so
// fragCoord is in pixels: on a 1920x1080 target, uv (0.5, 0.5) becomes (960, 540).
constexpr std::string_view kVertexShaderBody =
    "\n"
    "struct VSInput {\n"
    "    float3 pos : POSITION;\n"
    "    float2 uv : TEXCOORD0;\n"
    "};\n"
    "\n"
    "struct PSInput {\n"
    "    float4 pos : SV_POSITION;\n"
    "    float2 fragCoord : TEXCOORD0;\n"
    "};\n"
    "\n"
    "PSInput main(VSInput input) {\n"
    "    PSInput output;\n"
    "    output.pos = float4(input.pos, 1.0);\n"
    "    output.fragCoord = input.uv * iResolution;\n"
    "    return output;\n"
    "}\n";

// Repeats the vertex shader's output struct field for field, so the preview pixel stage matches
// what the vertex stage writes.
constexpr std::string_view kPreviewInputStruct =
    "\n\nstruct PSInput {\n    float4 pos : SV_POSITION;\n    float2 fragCoord : TEXCOORD0;\n};\n\n";

// [SECTION] Transitions

constexpr std::string_view kTransitionHead =
    "\n"
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    int2 dims = max(int2(iResolution) - int2(1, 1), int2(0, 0));\n"
    "    int2 pixel = clamp(int2(fragCoord), int2(0, 0), dims);\n"
    "    float t = saturate(iTime);\n"
    "    float4 colA = iChannel0.Load(int3(pixel, 0));\n"
    "    float4 colB = iChannel1.Load(int3(pixel, 0));\n";

// Plain blend by t; the three fades use it, and unknown names fall back to it.
constexpr std::string_view kLerpBody =
    "\n"
    "    return lerp(colA, colB, t);\n"
    "}\n";

// Works in two halves: A fades to opaque black while t < 0.5, then black fades to B, so at t =
// 0.25 and at t = 0.75 the colour is half black.
constexpr std::string_view kDipToBlackBody =
    "\n"
    "    return (t < 0.5) ? lerp(colA, float4(0,0,0,1), t*2.0) : lerp(float4(0,0,0,1), colB, (t-0.5)*2.0);\n"
    "}\n";

// Shifts each of 20 horizontal bands sideways by a pseudo-random amount scaled by sin(t*pi): at
// most 0.05 of the width at t = 0.5 and none at either end. Both scenes are then sampled at the
// shifted coordinate.
constexpr std::string_view kGlitchBody =
    "\n"
    "    float2 uv = (float2(pixel) + 0.5) / iResolution;\n"
    "    float offset = iTime * 10.0;\n"
    "    float noise = frac(sin(dot(float2(floor(uv.y * 20.0) + offset, offset), float2(12.9898, 78.233))) * 43758.5453);\n"
    "    float disp = (noise - 0.5) * 0.1 * sin(t * 3.14159);\n"
    "    float2 uv2 = uv + float2(disp, 0);\n"
    "    colA = iChannel0.Sample(iSampler0, uv2);\n"
    "    colB = iChannel1.Sample(iSampler1, uv2);\n"
    "    return lerp(colA, colB, t);\n"
    "}\n";

// Snaps coordinates to an n by n grid with n = 50*(1 - sin(t*pi)) + 1, giving about 51 cells per
// side at t = 0 or 1 and a single cell at t = 0.5.
constexpr std::string_view kPixelateBody =
    "\n"
    "    float2 uv = (float2(pixel) + 0.5) / iResolution;\n"
    "    float p = sin(t * 3.14159);\n"
    "    float n = 50.0 * (1.0 - p) + 1.0;\n"
    "    float2 uvP = floor(uv * n) / n;\n"
    "    colA = iChannel0.Sample(iSampler0, uvP);\n"
    "    colB = iChannel1.Sample(iSampler1, uvP);\n"
    "    return lerp(colA, colB, t);\n"
    "}\n";

struct TransitionShader {
    std::string_view name;  // lower case
    std::string_view blobPath;
    std::string_view body;
};

// The three fades share one shader body and so one blob; they differ only in
// which scenes the scheduler feeds to the two inputs.
constexpr std::array<TransitionShader, 6> kTransitionShaders = {{
    {"crossfade", "assets/shaders/transition_fade_a_b.cso", kLerpBody},
    {"fade_in", "assets/shaders/transition_fade_a_b.cso", kLerpBody},
    {"fade_out", "assets/shaders/transition_fade_a_b.cso", kLerpBody},
    {"dip_to_black", "assets/shaders/transition_dip_to_black.cso", kDipToBlackBody},
    {"glitch", "assets/shaders/transition_glitch.cso", kGlitchBody},
    {"pixelate", "assets/shaders/transition_pixelate.cso", kPixelateBody},
}};

// Lowers the name once and compares it with each entry in turn, so "Dip_To_Black" finds
// dip_to_black; unknown or empty names give nullptr.
const TransitionShader* FindTransition(std::string_view name) {
    const std::string lower = AsciiLower(name);
    for (const TransitionShader& shader : kTransitionShaders) {
        if (shader.name == lower) {
            return &shader;
        }
    }
    return nullptr;
}

}  // namespace

// [SECTION] Wrappers

std::string ShaderConstantsPreamble() {
    return std::string(kConstantBlock);
}

std::string FullscreenVertexShaderSource() {
    std::string text(kConstantBlock);
    text += kVertexShaderBody;
    return text;
}

// Slot n defaults to Texture2D, and the first channels entry with channel n sets its type; entries
// outside 0..7 are never used. An entry for channel 2 of type TextureCube with prefix "iChannel"
// gives "TextureCube iChannel2 : register(t2);".
std::string AppendTextureDeclarations(const std::vector<ChannelTextureDecl>& channels,
                                      std::string_view prefix) {
    std::string text;
    for (int n = 0; n < kChannelCount; ++n) {
        std::string_view type = "Texture2D";
        for (const ChannelTextureDecl& decl : channels) {
            if (decl.channel == n) {
                type = decl.type;
                break;  // the first entry for a channel wins
            }
        }
        const std::string number = std::to_string(n);
        text.append(type).append(" ").append(prefix).append(number);
        text.append(" : register(t").append(number).append(");\n");
    }
    return text;
}

std::string AppendSamplerDeclarations(std::string_view prefix) {
    std::string text;
    for (int n = 0; n < kChannelCount; ++n) {
        const std::string number = std::to_string(n);
        text.append("SamplerState ").append(prefix).append(number);
        text.append(" : register(s").append(number).append(");\n");
    }
    return text;
}

// Order matters: constants, textures, samplers and PSInput come before the user code that uses
// them. PSMain comes after it, so entry is already declared; entry must take (fragCoord,
// iResolution, iTime) and return the colour.
std::string BuildPreviewSource(std::string_view code, const std::vector<ChannelTextureDecl>& channels,
                               std::string_view entry) {
    std::string text(kConstantBlock);
    text += AppendTextureDeclarations(channels, "iChannel");
    text += "\n";
    text += AppendSamplerDeclarations("iSampler");
    text += kPreviewInputStruct;
    // Messages about the user code then count lines from 1 in user_preview.hlsl rather than inside
    // the generated prelude.
    text += "#line 1 \"user_preview.hlsl\"\n";
    text += code;
    text += "\n\nfloat4 PSMain(PSInput input) : SV_TARGET {\n";
    text += "    float2 fragCoord = input.fragCoord;\n";
    text.append("    return ").append(entry).append("(fragCoord, iResolution, iTime);\n");
    text += "\n}\n";
    return text;
}

// Unlike the preview, samplers are named iChannelSampler0 to 7, and neither an entry point nor an
// input struct is added, so the code must supply its own.
std::string BuildFragmentSource(std::string_view code, const std::vector<ChannelTextureDecl>& channels) {
    std::string text(kConstantBlock);
    text += AppendTextureDeclarations(channels, "iChannel");
    text += "\n";
    text += AppendSamplerDeclarations("iChannelSampler");
    text += "\n";
    text += "#line 1 \"user_fragment.hlsl\"\n";
    text += code;
    return text;
}

std::string TransitionShaderPath(std::string_view name) {
    const TransitionShader* shader = FindTransition(name);
    return shader ? std::string(shader->blobPath) : std::string();
}

// An unknown name still gets a whole crossfade text, head plus kLerpBody, whereas
// TransitionShaderPath gives an empty path for it.
std::string TransitionShaderSource(std::string_view name) {
    const TransitionShader* shader = FindTransition(name);
    std::string text(kTransitionHead);
    text += shader ? shader->body : kLerpBody;
    return text;
}
