// ThemeColors.h: the interface theme record (39 colours, 7 font scales, 3
// opacities and a background image path), named themes, the built-in set,
// the theme's field group of the IDE object, and the JSON form of a theme as
// "ui_settings.json" stores it.
#pragma once

#include "platform/D3D12Api.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using ThemeColor = std::array<float, 4>;  // R, G, B, A; never clamped

struct ThemeColors {
    ThemeColor LinesAccentColorDim{0.00f, 0.40f, 0.45f, 0.60f};
    ThemeColor ControlBackground{0.05f, 0.08f, 0.10f, 1.00f};
    ThemeColor ControlFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor IconColor{0.00f, 1.00f, 1.00f, 1.00f};
    ThemeColor ButtonIconColor{0.00f, 1.00f, 1.00f, 1.00f};
    ThemeColor ButtonLabelColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor ButtonBackgroundColor{0.08f, 0.12f, 0.15f, 1.00f};
    ThemeColor PanelBackground{0.04f, 0.06f, 0.08f, 0.95f};
    ThemeColor WindowBackground{0.02f, 0.03f, 0.04f, 1.00f};
    ThemeColor TrackerHeadingBackground{0.08f, 0.12f, 0.15f, 1.00f};
    ThemeColor TrackerHeadingFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor TrackerAccentBeatBackground{0.00f, 0.59f, 1.00f, 0.47f};
    ThemeColor TrackerAccentBeatFontColor{1.00f, 0.80f, 0.20f, 1.00f};
    ThemeColor TrackerBeatBackground{0.00f, 0.00f, 0.00f, 0.31f};
    ThemeColor TrackerBeatFontColor{0.60f, 0.60f, 0.60f, 1.00f};
    ThemeColor LabelFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor PanelTitleFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor PanelTitleBackground{0.02f, 0.03f, 0.04f, 1.00f};
    ThemeColor ActiveTabFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor ActiveTabBackground{0.00f, 0.60f, 0.65f, 1.00f};
    ThemeColor PassiveTabFontColor{0.55f, 0.65f, 0.65f, 1.00f};
    ThemeColor PassiveTabBackground{0.06f, 0.08f, 0.10f, 1.00f};
    ThemeColor ActivePanelTitleColor{0.00f, 0.50f, 0.55f, 1.00f};
    ThemeColor ActivePanelBackground{0.04f, 0.06f, 0.08f, 0.95f};
    ThemeColor PassivePanelTitleColor{0.02f, 0.03f, 0.04f, 1.00f};
    ThemeColor PassivePanelBackground{0.04f, 0.06f, 0.08f, 0.95f};
    ThemeColor LogoFontColor{0.00f, 0.90f, 0.90f, 1.00f};
    ThemeColor ConsoleFontColor{0.85f, 0.95f, 0.95f, 1.00f};
    ThemeColor ConsoleBackground{0.02f, 0.03f, 0.04f, 1.00f};
    ThemeColor StatusFontColor{0.40f, 0.45f, 0.45f, 1.00f};
    ThemeColor PerfOverlayFontColor{0.40f, 0.45f, 0.45f, 1.00f};
    ThemeColor PerfOverlayBackground{0.00f, 0.00f, 0.00f, 0.69f};
    ThemeColor PerfOverlayBorder{0.00f, 0.78f, 0.78f, 0.82f};
    ThemeColor PerfOverlayBarBackground{0.14f, 0.14f, 0.14f, 0.86f};
    ThemeColor PerfOverlayBarBorder{0.63f, 0.63f, 0.63f, 0.86f};
    ThemeColor PerfOverlayBarText{0.94f, 0.94f, 0.94f, 1.00f};
    ThemeColor PerfOverlayVramOk{0.24f, 0.86f, 0.39f, 1.00f};
    ThemeColor PerfOverlayVramWarn{0.94f, 0.80f, 0.27f, 1.00f};
    ThemeColor PerfOverlayVramCritical{0.96f, 0.35f, 0.35f, 1.00f};
    float ControlFontScale = 1.0f;
    float MenuFontScale = 1.0f;
    float NumericFontScale = 1.0f;
    float CodeFontScale = 1.0f;
    float ConsoleFontScale = 1.0f;
    float LogoFontScale = 1.0f;
    float StatusFontScale = 1.0f;
    float ControlOpacity = 1.0f;
    float PanelOpacity = 0.92f;
    float PanelHeadingOpacity = 0.96f;
    std::string BackgroundImage;
};

struct UiTheme {
    std::string name;  // never empty; compared byte for byte
    ThemeColors colors;
};

// The theme's field group of the IDE object.
struct ThemeState {
    ThemeColors active;
    std::vector<UiTheme> themes;
    std::string activeName = "Voltwave";
    bool editorOpenRequest = false;
    std::array<char, 128> editorNameBuffer{};
    ComRef<ID3D12Resource> backgroundTexture;
    std::uint64_t backgroundTextureId = 0;  // GPU handle of heap slot 126
    std::int32_t backgroundWidth = 0;
    std::int32_t backgroundHeight = 0;
    std::string backgroundPath;
};

// The seven built-in themes, in menu order ("Voltwave" first).
std::vector<UiTheme> BuiltInThemes();

// JSON form: each colour an array [R, G, B, A], scales and opacities numbers,
// "BackgroundImage" a string. The reader leaves whatever is absent or
// mistyped as it was and clamps scales to [0.5, 2] and opacities to [0, 1].
ThemeColor ReadThemeColor(const nlohmann::json& value, ThemeColor color);
void ReadThemeColors(ThemeColors& colors, const nlohmann::json& object);
nlohmann::json WriteThemeColor(const ThemeColor& color);
nlohmann::json WriteThemeColors(const ThemeColors& colors);
