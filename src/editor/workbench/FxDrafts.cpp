// FxDrafts.cpp: the Post FX panels' rules: templates, compute defaults,
// history limits and warning, parameter labels and kind names.
#include "editor/workbench/FxDrafts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace Quorvalin {

namespace {

// Returns the sample of iChannel0 at the pixel's normalized coordinate, so a new pass shows its
// input image unchanged until it is edited.
constexpr const char* kEmptyPostFxCode =
    "float4 main(float2 fragCoord, float2 iResolution, float iTime) {\n"
    "    float2 uv = fragCoord / iResolution;\n"
    "    return iChannel0.Sample(iSampler0, uv);\n"
    "}\n";

// Reads t0 and writes u0, with four float parameters, time, inverse size and frame in b0. Threads
// past the output's size return early, so a dispatch rounded up to whole 8 x 8 groups writes
// nothing outside the texture.
constexpr const char* kEmptyComputeCode =
    "cbuffer Params : register(b0)\n"
    "{\n"
    "    float param0;\n"
    "    float param1;\n"
    "    float param2;\n"
    "    float param3;\n"
    "    float time;\n"
    "    float invWidth;\n"
    "    float invHeight;\n"
    "    uint frame;\n"
    "};\n"
    "\n"
    "Texture2D<float4> inputTexture : register(t0);\n"
    "RWTexture2D<float4> outputTexture : register(u0);\n"
    "\n"
    "[numthreads(8, 8, 1)]\n"
    "void main(uint3 threadID : SV_DispatchThreadID)\n"
    "{\n"
    "    uint width;\n"
    "    uint height;\n"
    "    outputTexture.GetDimensions(width, height);\n"
    "    if (threadID.x >= width || threadID.y >= height)\n"
    "        return;\n"
    "\n"
    "    int2 coord = int2(threadID.xy);\n"
    "    // Add your compute shader logic here\n"
    "    outputTexture[coord] = inputTexture[coord];\n"
    "}\n";

// A plain substring search, so matching is case-sensitive; ParameterLabelsFor lowers the name
// before calling it.
bool ContainsAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.find(word) != std::string::npos; });
}

}  // namespace

std::string ToLowerCopy(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        // The cast to unsigned char keeps bytes above 127 out of tolower's undefined negative
        // range.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

PostFxPass EmptyPostFxEffect() { return PostFxPass("New FX", kEmptyPostFxCode); }

ComputeEffect NewComputeEffect(std::string name, std::string code) {
    ComputeEffect effect;
    effect.name = std::move(name);
    effect.code = std::move(code);
    effect.type = ComputeEffectKind::Custom;
    effect.enabled = true;
    effect.param0 = effect.param1 = effect.param2 = effect.param3 = 0.0f;
    // The 8 x 8 x 1 group size matches the [numthreads(8, 8, 1)] of kEmptyComputeCode.
    effect.threadGroupX = 8;
    effect.threadGroupY = 8;
    effect.threadGroupZ = 1;
    effect.historyCount = 0;
    effect.entryPoint = "main";
    return effect;
}

ComputeEffect EmptyComputeEffect() { return NewComputeEffect("New Compute", kEmptyComputeCode); }

// For example, 12 becomes 8 and -3 becomes 0.
int ClampHistoryCount(int requested) { return std::clamp(requested, 0, kMaxHistoryFrames); }

std::optional<HistoryWarning> DeepHistoryWarning(const std::vector<ComputeEffect>& effects) {
    HistoryWarning warning;
    for (const ComputeEffect& effect : effects) {
        // Only enabled effects deeper than two frames count; for example, enabled depths 3, 5 and
        // 1 give count 2 and deepest 5.
        if (effect.enabled && effect.historyCount > 2) {
            ++warning.count;
            warning.deepest = std::max(warning.deepest, effect.historyCount);
        }
    }
    // A single deep effect is tolerated; the warning starts with the second one.
    if (warning.count < 2) {
        return std::nullopt;
    }
    return warning;
}

std::string HistoryWarningText(const HistoryWarning& warning) {
    char text[160];
    // snprintf cuts the text to fit the 160-byte buffer and always ends it with a null byte.
    std::snprintf(text, sizeof(text),
                  "Warning: %d active compute effects use historyCount > 2 (max %d). This may reduce playback "
                  "performance.",
                  warning.count, warning.deepest);
    return text;
}

ParameterLabels ParameterLabelsFor(const std::string& effectName) {
    const std::string name = ToLowerCopy(effectName);
    ParameterLabels labels{{"Param 0", "Param 1", "Param 2", "Param 3"}, {1.0f, 1.0f, 2.0f, 1.0f}};
    // The temporal words are tested first, so "Temporal Blur" gets Decay, Blend and Boost. The
    // maxima stay 1, 1, 2, 1 in every case.
    if (ContainsAny(name, {"temporal", "trail", "accum"})) {
        labels.names = {"Decay", "Blend", "Boost", "Param 3"};
    } else if (ContainsAny(name, {"denoise", "bilateral", "blur"})) {
        labels.names = {"Radius", "Strength", "Threshold", "Param 3"};
    }
    return labels;
}

const char* ComputeKindName(int type) {
    switch (type) {
        case ComputeEffectKind::Temporal: return "Temporal";
        case ComputeEffectKind::Denoise: return "Denoise";
        case ComputeEffectKind::PostProcess: return "PostProcess";
        default: return "Custom";
    }
}

std::string PostStackLine(const PostFxPass& pass) {
    return (pass.enabled ? "" : "(Disabled) ") + pass.name;
}

std::string PostStackLine(const ComputeEffect& effect) {
    // For example, a disabled Denoise effect named "Soft" gives "[Denoise] (Disabled) Soft".
    return std::string("[") + ComputeKindName(effect.type) + "] " + (effect.enabled ? "" : "(Disabled) ") +
           effect.name;
}

}  // namespace Quorvalin
