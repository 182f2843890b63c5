// PalettePresetsTest.cpp: the palette generator's pure parts: the generated
// HLSL function, presets.json read and written, the shipped presets file and
// the gradient's colours.
#include "editor/workbench/PaletteGradient.h"
#include "editor/workbench/PalettePresets.h"

#include "support/ImGuiHarness.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Searches BuiltInPalettePresets() by name and throws when the name is missing, so a renamed
// preset fails the test loudly instead of matching nothing.
const PalettePreset& BuiltIn(const std::string& name) {
    for (const PalettePreset& preset : BuiltInPalettePresets()) {
        if (preset.name == name) return preset;
    }
    throw std::runtime_error("no built-in preset " + name);
}

TEST(FormatPaletteFunction, WritesTheStartStateUnderTheDefaultName) {
    // A default-constructed preset holds the start values a = b = 0.5, c = 1 and d = (0, 0.33,
    // 0.67); the empty name makes the function PaletteGenerated.
    const PalettePreset start;  // the generator's start values
    const std::string text = FormatPaletteFunction("", start.a, start.b, start.c, start.d);
    EXPECT_EQ(text,
              "float3 PaletteGenerated(float t)\n"
              "{\n"
              "    const float3 a = float3(0.500000f, 0.500000f, 0.500000f);\n"
              "    const float3 b = float3(0.500000f, 0.500000f, 0.500000f);\n"
              "    const float3 c = float3(1.000000f, 1.000000f, 1.000000f);\n"
              "    const float3 d = float3(0.000000f, 0.330000f, 0.670000f);\n"
              "    return a + b * cos(6.2831853f * (c * t + d));\n"
              "}\n");
    // Pins the exact byte count, including the final newline.
    EXPECT_EQ(text.size(), 335u);
}

// Fire's twelve coefficients are each printed with six decimals, under the name that was passed
// in.
TEST(FormatPaletteFunction, WritesFireUnderItsName) {
    const PalettePreset& fire = BuiltIn("Fire");
    EXPECT_EQ(FormatPaletteFunction("FirePalette", fire.a, fire.b, fire.c, fire.d),
              "float3 FirePalette(float t)\n"
              "{\n"
              "    const float3 a = float3(0.520000f, 0.280000f, 0.120000f);\n"
              "    const float3 b = float3(0.500000f, 0.350000f, 0.120000f);\n"
              "    const float3 c = float3(1.100000f, 1.000000f, 0.900000f);\n"
              "    const float3 d = float3(0.000000f, 0.050000f, 0.100000f);\n"
              "    return a + b * cos(6.2831853f * (c * t + d));\n"
              "}\n");
}

// A 400-character name and components of 1e38 would print far more than this, since each one
// writes dozens of digits in fixed notation, so the output is cut at 1023 bytes instead of
// growing.
TEST(FormatPaletteFunction, StopsAt1023Bytes) {
    const PaletteVector huge{1e38f, 1e38f, 1e38f};
    const std::string text = FormatPaletteFunction(std::string(400, 'n'), huge, huge, huge, huge);
    EXPECT_EQ(text.size(), 1023u);
}

// Empty or broken text, a top-level array, a non-array "presets" or a missing one all give no
// value. An array whose entries are a number, a string and an empty-named object parses to an
// empty list, because bad entries are skipped.
TEST(ParsePalettePresets, RefusesTextWithoutAPresetsArray) {
    for (const char* text : {"", "{", "[]", "{\"presets\": {}}", "{\"version\": 1}"}) {
        EXPECT_FALSE(ParsePalettePresets(text).has_value()) << text;
    }
    const auto none = ParsePalettePresets("{\"presets\": [1, \"x\", {\"name\": \"\"}]}");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// A vector is kept only when it has exactly three entries; otherwise the default is used. Within a
// three-entry array, a non-number replaces just that component, so Mixed gets 0.5 from
// defaults.a[1]. A missing or non-string name becomes "Preset".
TEST(ParsePalettePresets, FillsWhatIsMissingOrMisshapenWithDefaults) {
    const PalettePreset defaults;
    const struct {
        const char* element;
        PalettePreset preset;
    } cases[] = {
        {R"({"name": "NoC", "a": [0.1, 0.2, 0.3], "b": [1, 1, 1], "d": [0, 0, 0]})",
         {"NoC", {0.1f, 0.2f, 0.3f}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}}},
        {R"({"name": "Mixed", "a": [1, "x", 0]})", {"Mixed", {1, 0.5f, 0}, defaults.b, defaults.c, defaults.d}},
        {R"({"name": "Two", "a": [0.9, 0.9]})", {"Two", defaults.a, defaults.b, defaults.c, defaults.d}},
        {R"({"name": "Four", "b": [1, 2, 3, 4], "c": "fast"})", {"Four", defaults.a, defaults.b, defaults.c, defaults.d}},
        {R"({"a": [0, 0, 0]})", {"Preset", {0, 0, 0}, defaults.b, defaults.c, defaults.d}},
        {R"({"name": 12})", {"Preset", defaults.a, defaults.b, defaults.c, defaults.d}},
    };
    for (const auto& c : cases) {
        const auto presets = ParsePalettePresets(std::string("{\"presets\": [") + c.element + "]}");
        ASSERT_TRUE(presets.has_value()) << c.element;
        ASSERT_EQ(presets->size(), 1u) << c.element;
        EXPECT_EQ(presets->front(), c.preset) << c.element;
    }
}

// Floats are written widened to double, so 0.33f appears as 0.33000001311302185 and 1 appears as
// 1.0. Keys come out in alphabetical order with two-space indentation, "name" is last in a preset,
// and "version": 1 follows "presets".
TEST(PalettePresetsToJson, WidensFloatsAndRoundTripsTheBuiltIns) {
    const std::string one = PalettePresetsToJson({PalettePreset{"N", {0.33f, 1, 0}, {}, {}, {}}});
    EXPECT_EQ(one.rfind("{\n  \"presets\": [\n    {\n      \"a\": [\n        0.33000001311302185,\n        1.0,\n", 0),
              0u);
    EXPECT_NE(one.find("\n      \"name\": \"N\"\n    }\n  ],\n  \"version\": 1\n}"), std::string::npos);
    EXPECT_EQ(PalettePresetsToJson({}), "{\n  \"presets\": [],\n  \"version\": 1\n}");

    // Parsing the serialized built-ins gives back exactly the built-ins.
    const auto back = ParsePalettePresets(PalettePresetsToJson(BuiltInPalettePresets()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, BuiltInPalettePresets());
    // 0xFF never occurs in UTF-8; a name holding it must still serialize without throwing.
    ASSERT_NO_THROW(PalettePresetsToJson({PalettePreset{"\xFF", {}, {}, {}, {}}}));
}

// The shipped asset must equal the serializer's output byte for byte, so it has to be rewritten
// whenever the built-ins or the format change.
TEST(PalettePresets, ShippedFileIsTheBuiltInsAsWritten) {
    const std::string shipped =
        testing_support::ReadFile(QUORVALIN_EDITOR_ASSETS "/presets/palette/presets.json");
    EXPECT_EQ(shipped, PalettePresetsToJson(BuiltInPalettePresets()));
}

TEST(PaletteColorAt, GradientStripsOfBuiltInsAndClamping) {
    const struct {
        std::string preset;
        int strip;
        PaletteVector color;
    } cases[] = {
        {"Grayscale", 0, {0.95f, 0.95f, 0.95f}},
        {"Grayscale", 48, {0.05f, 0.05f, 0.05f}},
        {"Sunset", 0, {1.0f, 0.635140f, 0.26f}},
        {"Sunset", 48, {0.0f, 0.124860f, 0.26f}},
        {"Neon", 0, {1.0f, 0.259123f, 0.259123f}},
        {"Neon", 48, {0.0f, 0.740877f, 0.740877f}},
    };
    for (const auto& c : cases) {
        const PalettePreset& p = BuiltIn(c.preset);
        const PaletteVector color =
            PaletteColorAt(p.a, p.b, p.c, p.d, static_cast<float>(c.strip) / kPaletteGradientStrips);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(color[i], c.color[i], 1e-4f) << c.preset << " strip " << c.strip << " channel " << i;
        }
    }
    // At t = 0 the colour is a + b·cos(2π·d): channel 0 is 1 + 1·cos 0 = 2, clamped to 1; channel
    // 1 is 0 + 1·cos π = −1, clamped to 0; channel 2 is 0.5 + 0 = 0.5.
    const PaletteVector over = PaletteColorAt({1, 0, 0.5f}, {1, 1, 0}, {1, 1, 1}, {0, 0.5f, 0}, 0.0f);
    EXPECT_EQ(over, (PaletteVector{1.0f, 0.0f, 0.5f}));  // 2 and -1 clamp
}

TEST(DrawPaletteGradient, FillsNinetySixStripsAndAnOutline) {
    testing_support::ImGuiHarness ui;
    const PalettePreset& gray = BuiltIn("Grayscale");
    ui.Frame([&] {
        // The box runs from 100 to 292, 192 px wide, which gives 96 strips of 2 px each; it is 86
        // − 50 = 36 px high.
        DrawPaletteGradient(ImGui::GetWindowDrawList(), ImVec2(100, 50), ImVec2(292, 86), gray.a, gray.b,
                            gray.c, gray.d);
    });
    const ImDrawList* list = testing_support::ImGuiHarness::DrawListOf("Harness");
    ASSERT_NE(list, nullptr);
    const ImU32 first = ImGui::ColorConvertFloat4ToU32(ImVec4(0.95f, 0.95f, 0.95f, 1.0f));
    const auto quads = testing_support::ImGuiHarness::QuadsOfColor(*list, first);
    ASSERT_FALSE(quads.empty());
    EXPECT_FLOAT_EQ(quads.front().min.x, 100.0f);
    EXPECT_FLOAT_EQ(quads.front().max.x, 102.0f);
    EXPECT_FLOAT_EQ(quads.front().Height(), 36.0f);
    const ImU32 middle = ImGui::ColorConvertFloat4ToU32(ImVec4(0.05f, 0.05f, 0.05f, 1.0f));
    const auto middleQuads = testing_support::ImGuiHarness::QuadsOfColor(*list, middle);
    // Strip 48 starts at x = 100 + 48·2 = 196 and has the 0.05 grey of t = 0.5.
    EXPECT_TRUE(std::any_of(middleQuads.begin(), middleQuads.end(),
                            [](const testing_support::ScreenRect& r) { return r.min.x == 196.0f; }));
    // The outline is drawn in the style's border colour.
    EXPECT_GT(testing_support::ImGuiHarness::BoundsOfColor(*list, ImGui::GetColorU32(ImGuiCol_Border)).count, 0);
}

}  // namespace
