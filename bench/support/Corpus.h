// Corpus.h: generated data like a demo's files, for the compression and pack
// benchmarks: HLSL source, project-style JSON and 16-bit stereo PCM audio.
// Deterministic (fixed seeds), so runs compare.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace bench_corpus {

// Shader source: functions built from a vocabulary of HLSL statements with
// varying names and constants, as a scene file looks.
inline std::string HlslText(std::size_t size, unsigned seed = 1) {
    static const std::array<const char*, 10> kStatements = {
        "    float3 col = lerp(base, tint, smoothstep(0.1, 0.7, d));\n",
        "    float2 p = (fragCoord * 2.0 - iResolution) / iResolution.y;\n",
        "    d = min(d, length(p - float2(sin(iTime * 0.7), cos(iTime * 1.3))) - 0.25);\n",
        "    col += 0.5 + 0.5 * cos(iTime + p.xyx + float3(0, 2, 4));\n",
        "    float4 tex = iChannel0.Sample(samplerLinear, uv);\n",
        "    for (int i = 0; i < 8; ++i) { p = abs(p) / dot(p, p) - 0.9; }\n",
        "    col = pow(saturate(col), 1.0 / 2.2);\n",
        "    return float4(col * tex.rgb, 1.0);\n",
        "    float n = frac(sin(dot(uv, float2(12.9898, 78.233))) * 43758.5453);\n",
        "    // soften the edge a little before mixing\n",
    };
    std::mt19937 rng(seed);
    std::string text;
    text.reserve(size + 256);
    int function = 0;
    while (text.size() < size) {
        text += "float3 effect" + std::to_string(function++) + "(float2 uv, float t)\n{\n";
        text += "    float d = " + std::to_string(rng() % 1000) + ".0 / 997.0;\n";
        for (int line = 3 + static_cast<int>(rng() % 9); line > 0; --line) {
            text += kStatements[rng() % kStatements.size()];
        }
        text += "}\n\n";
    }
    text.resize(size);
    return text;
}

// Project-style JSON: track rows and clip records with varying numbers.
inline std::string JsonText(std::size_t size, unsigned seed = 2) {
    static const std::array<const char*, 4> kTransitions = {"crossfade", "glitch", "", "fade_in"};
    std::mt19937 rng(seed);
    std::string text = "{\n    \"rows\": [\n";
    for (int row = 0; text.size() < size; ++row) {
        text += "        {\n            \"dur\": " + std::to_string((rng() % 16) / 4.0) +
                ",\n            \"id\": " + std::to_string(row) +
                ",\n            \"music\": -1,\n            \"offset\": 0.0,\n            \"oneshot\": " +
                std::to_string(static_cast<int>(rng() % 5) - 1) + ",\n            \"scene\": " +
                std::to_string(rng() % 40) + ",\n            \"stop\": false,\n            \"transStem\": \"" +
                kTransitions[rng() % kTransitions.size()] + "\"\n        },\n";
    }
    text.resize(size);
    return text;
}

// 16-bit stereo PCM at 44.1 kHz: a few detuned tones with an envelope and a
// little noise; it compresses poorly, as real audio does.
inline std::string PcmAudio(std::size_t size, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::string pcm(size & ~std::size_t{3}, '\0');
    const double rate = 44100.0;
    for (std::size_t frame = 0; frame * 4 + 3 < pcm.size(); ++frame) {
        const double t = static_cast<double>(frame) / rate;
        const double envelope = 0.5 + 0.5 * std::sin(t * 2.0);
        for (int channel = 0; channel < 2; ++channel) {
            const double tone = std::sin(t * 2 * 3.14159265 * (110.0 + channel)) * 0.5 +
                                std::sin(t * 2 * 3.14159265 * 220.7) * 0.25;
            const int noise = static_cast<int>(rng() % 64) - 32;
            const auto sample = static_cast<std::int16_t>(tone * envelope * 20000.0 + noise);
            pcm[frame * 4 + channel * 2] = static_cast<char>(sample & 0xFF);
            pcm[frame * 4 + channel * 2 + 1] = static_cast<char>((sample >> 8) & 0xFF);
        }
    }
    return pcm;
}

// `pcm` (44.1 kHz stereo 16-bit frames, as PcmAudio makes them) as a WAV file.
inline std::string WavFile(const std::string& pcm) {
    std::string wav;
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto size = static_cast<std::uint32_t>(pcm.size());
    wav += "RIFF";
    put(36 + size, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(2, 2);  // channels
    put(44100, 4);
    put(44100 * 4, 4);
    put(4, 2);  // bytes a frame
    put(16, 2);
    wav += "data";
    put(size, 4);
    return wav + pcm;
}

}  // namespace bench_corpus
