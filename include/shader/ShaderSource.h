// ShaderSource.h: the generated HLSL text around user shader code.
//
// Every pixel shader the system compiles is user code wrapped in these texts:
// the constant block, the eight texture and sampler declarations, a #line
// directive that makes compiler messages count from the user's first line and,
// for the preview form, the PSMain entry point. The texts are an output format
// (user shaders, presets and precompiled blobs rely on their names and
// registers), so they are fixed to the byte. Pure functions; no compiling here.
#pragma once

#include "shader/ShaderTypes.h"

#include <string>
#include <string_view>
#include <vector>

// The constant block at register b0 (172 characters, starting with a line
// feed): iTime, iResolution, iBeat, iBar, fBeat, fBarBeat, fBarBeat16.
std::string ShaderConstantsPreamble();

// The built-in full-screen vertex shader (492 characters), entry "main",
// compiled for "vs_6_0"; it hands pixel coordinates to the pixel shader.
std::string FullscreenVertexShaderSource();

// Eight texture declarations, "<type> <prefix>N : register(tN);\n" for N = 0
// to 7. The type of channel N is that of the first entry for N in `channels`,
// else "Texture2D"; entries outside 0 to 7 are ignored.
std::string AppendTextureDeclarations(const std::vector<ChannelTextureDecl>& channels,
                                      std::string_view prefix);

// Eight sampler declarations, "SamplerState <prefix>N : register(sN);\n".
std::string AppendSamplerDeclarations(std::string_view prefix);

// The preview form: a complete pixel shader whose entry point PSMain calls the
// user function `entry`(fragCoord, iResolution, iTime). User lines are counted
// in "user_preview.hlsl".
std::string BuildPreviewSource(std::string_view code, const std::vector<ChannelTextureDecl>& channels,
                               std::string_view entry);

// The fragment form: the declarations followed by the user code, with no entry
// point added (samplers are named iChannelSampler0 to 7). User lines are
// counted in "user_fragment.hlsl".
std::string BuildFragmentSource(std::string_view code, const std::vector<ChannelTextureDecl>& channels);

// The project-relative path of a transition's precompiled blob, or an empty
// text for an unknown transition. Names are matched without regard to ASCII case.
std::string TransitionShaderPath(std::string_view name);

// The HLSL source of a transition's pixel function `main`, to be wrapped by the
// preview form with entry "main" and channels 0 and 1 as Texture2D. Unknown
// names get the crossfade body.
std::string TransitionShaderSource(std::string_view name);
