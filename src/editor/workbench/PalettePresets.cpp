// PalettePresets.cpp: built-in palettes, presets.json, the generated HLSL
// function and the gradient colours (see PalettePresets.h).
#include "editor/workbench/PalettePresets.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

using nlohmann::json;

const std::vector<PalettePreset>& BuiltInPalettePresets() {
    // Built once on first use and never changed. Callers such as the window copy from it rather
    // than edit it.
    static const std::vector<PalettePreset> presets = {
        {"Sunset", {0.5f, 0.38f, 0.26f}, {0.5f, 0.35f, 0.25f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.12f, 0.25f}},
        {"Neon", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.33f, 0.67f}},
        {"Ocean", {0.3f, 0.45f, 0.6f}, {0.25f, 0.35f, 0.4f}, {1.0f, 1.0f, 1.0f}, {0.2f, 0.25f, 0.35f}},
        {"Forest", {0.28f, 0.45f, 0.25f}, {0.2f, 0.3f, 0.2f}, {1.0f, 1.0f, 1.0f}, {0.08f, 0.18f, 0.24f}},
        {"Candy", {0.6f, 0.4f, 0.58f}, {0.4f, 0.35f, 0.42f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.2f, 0.4f}},
        {"Ice", {0.6f, 0.72f, 0.78f}, {0.2f, 0.25f, 0.3f}, {1.0f, 1.0f, 1.0f}, {0.18f, 0.28f, 0.38f}},
        {"Fire", {0.52f, 0.28f, 0.12f}, {0.5f, 0.35f, 0.12f}, {1.1f, 1.0f, 0.9f}, {0.0f, 0.05f, 0.1f}},
        {"Grayscale", {0.5f, 0.5f, 0.5f}, {0.45f, 0.45f, 0.45f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    };
    return presets;
}

namespace {

// The vector is left unchanged unless the key holds an array of exactly three elements.
// Non-numeric components keep their old value: [0.2, "x", 0.4] over {0.5, 0.5, 0.5} gives {0.2,
// 0.5, 0.4}.
void ReadVector(const json& object, const char* key, PaletteVector& vector) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != 3) {
        return;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const json& component = (*it)[i];
        if (component.is_number()) {
            // Integers and floating-point numbers are both read as double, then narrowed to float.
            vector[i] = static_cast<float>(component.get<double>());
        }
    }
}

// Each component is widened to double, so the JSON holds the float's exact value written as a
// double.
json VectorJson(const PaletteVector& vector) {
    return json::array({static_cast<double>(vector[0]), static_cast<double>(vector[1]),
                        static_cast<double>(vector[2])});
}

}  // namespace

std::optional<std::vector<PalettePreset>> ParsePalettePresets(std::string_view text) {
    // With exceptions off, a parse error gives a discarded value. That value is not an object, so
    // bad text returns nothing instead of throwing.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (!root.is_object()) {
        return std::nullopt;
    }
    const auto list = root.find("presets");
    if (list == root.end() || !list->is_array()) {
        return std::nullopt;
    }
    std::vector<PalettePreset> presets;
    for (const json& element : *list) {
        // Entries that are not objects are skipped silently; the rest of the array is still read.
        if (!element.is_object()) {
            continue;
        }
        PalettePreset preset;
        const auto name = element.find("name");
        // A missing or non-string name becomes "Preset", so several unnamed entries all end up
        // with that same name.
        preset.name = name != element.end() && name->is_string() ? name->get<std::string>()
                                                                 : std::string("Preset");
        // Only an explicit empty string drops the entry.
        if (preset.name.empty()) {
            continue;
        }
        ReadVector(element, "a", preset.a);
        ReadVector(element, "b", preset.b);
        ReadVector(element, "c", preset.c);
        ReadVector(element, "d", preset.d);
        presets.push_back(std::move(preset));
    }
    // Can be an empty list, which LoadPalettePresets treats differently from nothing.
    return presets;
}

std::string PalettePresetsToJson(const std::vector<PalettePreset>& presets) {
    json list = json::array();
    for (const PalettePreset& preset : presets) {
        list.push_back(json{{"name", preset.name},
                            {"a", VectorJson(preset.a)},
                            {"b", VectorJson(preset.b)},
                            {"c", VectorJson(preset.c)},
                            {"d", VectorJson(preset.d)}});
    }
    // ParsePalettePresets does not read the "version" field back.
    const json root{{"presets", std::move(list)}, {"version", 1}};
    // Indents by two spaces. error_handler_t::replace substitutes invalid UTF-8 in names, so dump
    // does not throw.
    return root.dump(2, ' ', false, json::error_handler_t::replace);
}

std::string FormatPaletteFunction(std::string_view functionName, const PaletteVector& a,
                                  const PaletteVector& b, const PaletteVector& c,
                                  const PaletteVector& d) {
    // An empty name falls back to "PaletteGenerated". Any other name is used unchanged as the HLSL
    // identifier.
    const std::string name = functionName.empty() ? std::string("PaletteGenerated")
                                                  : std::string(functionName);
    // Each "%.6ff" prints a number followed by a literal f, so 0.5 becomes the HLSL literal
    // "0.500000f".
    char text[1024];
    // snprintf cuts the text at 1023 bytes but returns the length the full text would have had,
    // hence the min below. A 2000-byte name gives a length over 1024, yet only 1023 bytes are
    // copied.
    const int length = std::snprintf(
        text, sizeof(text),
        "float3 %s(float t)\n{\n"
        "    const float3 a = float3(%.6ff, %.6ff, %.6ff);\n"
        "    const float3 b = float3(%.6ff, %.6ff, %.6ff);\n"
        "    const float3 c = float3(%.6ff, %.6ff, %.6ff);\n"
        "    const float3 d = float3(%.6ff, %.6ff, %.6ff);\n"
        "    return a + b * cos(6.2831853f * (c * t + d));\n}\n",
        name.c_str(), double(a[0]), double(a[1]), double(a[2]), double(b[0]), double(b[1]),
        double(b[2]), double(c[0]), double(c[1]), double(c[2]), double(d[0]), double(d[1]),
        double(d[2]));
    // A negative result means an encoding error, and an empty string is returned.
    if (length < 0) {
        return std::string();
    }
    return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof(text) - 1));
}

PaletteVector PaletteColorAt(const PaletteVector& a, const PaletteVector& b,
                             const PaletteVector& c, const PaletteVector& d, float t) {
    PaletteVector color{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Uses the same formula as the generated HLSL, with 2π written as a float literal.
        // Grayscale (a 0.5, b 0.45, c 1, d 0) gives 0.95 at t = 0 and 0.05 at t = 0.5.
        const float value = a[i] + b[i] * std::cos(6.2831855f * (c[i] * t + d[i]));
        // The preview is clamped to [0, 1] per channel. The generated HLSL function returns the
        // value unclamped.
        color[i] = std::clamp(value, 0.0f, 1.0f);
    }
    return color;
}
