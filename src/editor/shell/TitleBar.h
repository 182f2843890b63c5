// TitleBar.h: the custom title bar's geometry as numbers tests can check,
// and its square buttons (minimise glyph, close cross).
#pragma once

#include "editor/shell/IconGlyphs.h"
#include "platform/ImGuiCompat.h"

#include <cstdint>

namespace Quorvalin {

class QuorvalinIDE;

inline constexpr std::uint32_t kMinimiseGlyph = kIconDown;
inline constexpr std::uint32_t kCloseGlyph = kIconClose;  // drawn as a cross

struct TitleBarGeometry {
    float bandHeight = 0.0f;  // H
    ImVec2 bandMin;
    ImVec2 bandMax;
    float buttonSide = 0.0f;  // B
    float buttonTop = 0.0f;
    float closeLeft = 0.0f;
    float minimiseLeft = 0.0f;
    float iconSide = 0.0f;
    ImVec2 iconPosition;
};

// The band, buttons and icon for a viewport at `position` of `size`, DPI
// scale `s` and menu font size `f`.
TitleBarGeometry ComputeTitleBarGeometry(ImVec2 position, ImVec2 size, float s, float f);
// Where a title of `textSize` goes: centred, one pixel low, floored.
ImVec2 TitleTextPosition(ImVec2 viewportPosition, ImVec2 viewportSize, float bandHeight, ImVec2 textSize);

struct TitleBarContext {
    const QuorvalinIDE& ide;
    ImDrawList* list;
};
// One square button: background (hovered colour when hovered), border, and
// the cross for kCloseGlyph or that glyph of the menu font.
void DrawTitleBarButton(const TitleBarContext& context, float x, float y, float size, std::uint32_t codepoint,
                        bool hovered);

}  // namespace Quorvalin
