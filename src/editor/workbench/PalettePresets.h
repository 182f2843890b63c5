// PalettePresets.h: cosine palettes, colour(t) = a + b * cos(2 pi (c t + d)):
// the preset record, the eight built-in presets, the presets.json format, the
// generated HLSL function and the colours of the preview gradient. Pure
// functions; the preset file itself is PalettePresetFile's job.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using PaletteVector = std::array<float, 3>;

struct PalettePreset {
    std::string name;
    PaletteVector a{0.5f, 0.5f, 0.5f};
    PaletteVector b{0.5f, 0.5f, 0.5f};
    PaletteVector c{1.0f, 1.0f, 1.0f};
    PaletteVector d{0.0f, 0.33f, 0.67f};

    friend bool operator==(const PalettePreset&, const PalettePreset&) = default;
};

// Sunset, Neon, Ocean, Forest, Candy, Ice, Fire, Grayscale.
const std::vector<PalettePreset>& BuiltInPalettePresets();

// Reads presets.json. Nothing when the text is not JSON or not an object with
// a "presets" array; else the presets read, maybe none. An element that is
// not an object, or whose name is empty, is left out; a missing (or
// non-string) name is "Preset"; a vector is read only from an array of
// exactly three elements, and only its numbers replace the defaults. Never
// throws.
std::optional<std::vector<PalettePreset>> ParsePalettePresets(std::string_view text);

// The presets.json text: {"presets": [...], "version": 1}, indented by two
// blanks, floats widened to double; never throws.
std::string PalettePresetsToJson(const std::vector<PalettePreset>& presets);

// The palette as an HLSL function "float3 <name>(float t)"; an empty name is
// "PaletteGenerated". At most 1023 bytes.
std::string FormatPaletteFunction(std::string_view functionName, const PaletteVector& a,
                                  const PaletteVector& b, const PaletteVector& c,
                                  const PaletteVector& d);

// The preview gradient is this many strips of equal width.
inline constexpr int kPaletteGradientStrips = 96;

// The colour at t, each channel clamped to [0, 1].
PaletteVector PaletteColorAt(const PaletteVector& a, const PaletteVector& b,
                             const PaletteVector& c, const PaletteVector& d, float t);
