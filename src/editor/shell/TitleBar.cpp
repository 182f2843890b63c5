// TitleBar.cpp: the title band across the top of the IDE window: the
// application icon, the demo's title in the centre, minimise and close.
// The band is no drag region: the window's hit test reports it as client.
#include "editor/shell/TitleBar.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/IdeWindow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Quorvalin {

// Band height comes from TitleBandHeight. Each button is 8 scaled pixels shorter than the band,
// but never narrower than the menu font size. Buttons are centred vertically: close sits 3s in
// from the right edge and minimise 4s left of close. Example with s = 1, f = 16, a band of 32 and
// a viewport at (0,0) of width 800: buttonSide 24, buttonTop 4, closeLeft 773, minimiseLeft 745,
// iconSide min(26, 28) = 26, icon at (3, 3).
TitleBarGeometry ComputeTitleBarGeometry(ImVec2 position, ImVec2 size, float s, float f) {
    TitleBarGeometry g;
    g.bandHeight = TitleBandHeight(s, f);
    g.bandMin = position;
    g.bandMax = ImVec2(position.x + size.x, position.y + g.bandHeight);
    // The floor at f keeps the buttons at least one font size tall when a small DPI scale or font
    // leaves a thin band.
    g.buttonSide = std::max(g.bandHeight - 8.0f * s, f);
    g.buttonTop = position.y + (g.bandHeight - g.buttonSide) / 2.0f;
    g.closeLeft = position.x + size.x - 3.0f * s - g.buttonSide;
    g.minimiseLeft = g.closeLeft - 4.0f * s - g.buttonSide;
    // The icon is two pixels larger than a button but always leaves at least two pixels above and
    // below it inside the band.
    g.iconSide = std::min(g.buttonSide + 2.0f, g.bandHeight - 4.0f);
    g.iconPosition = ImVec2(position.x + 3.0f * s, position.y + (g.bandHeight - g.iconSide) / 2.0f);
    return g;
}

// The title is centred across the whole viewport width, not only the space between icon and
// buttons. Example: viewport x 0, width 800, text width 101 gives (800 - 101) / 2 = 349.5, floored
// to 349; flooring keeps the text on whole pixels.
ImVec2 TitleTextPosition(ImVec2 viewportPosition, ImVec2 viewportSize, float bandHeight, ImVec2 textSize) {
    return ImVec2(std::floor(viewportPosition.x + (viewportSize.x - textSize.x) / 2.0f),
                  std::floor(viewportPosition.y + (bandHeight - textSize.y) / 2.0f + 1.0f));
}

// Each button gets a fill (hover colour or normal background) and a one-pixel border in the dim
// accent. Then it gets either two stroked diagonals for the close glyph or one glyph from a font.
void DrawTitleBarButton(const TitleBarContext& context, float x, float y, float size, std::uint32_t codepoint,
                        bool hovered) {
    const ThemeColors& colors = context.ide.theme.active;
    ImDrawList* list = context.list;
    const ImVec2 min(x, y);
    const ImVec2 max(x + size, y + size);
    list->AddRectFilled(min, max, PackedColor(hovered ? colors.ActivePanelBackground : colors.ButtonBackgroundColor));
    list->AddRect(min, max, PackedColor(colors.LinesAccentColorDim), 0.0f, 0, 1.0f);
    const ImU32 glyphColor = PackedColor(colors.ButtonIconColor);
    if (codepoint == kCloseGlyph) {
        // Inset and stroke width scale with the button. For size 24: d = max(6.72, 3) = 6.72 and t
        // = max(floor(2.16), 1.6) = 2, so the cross spans from x+6.72 to x+17.28.
        const float d = std::max(0.28f * size, 3.0f);
        const float t = std::max(std::floor(0.09f * size), 1.6f);
        list->AddLine(ImVec2(x + d, y + d), ImVec2(x + size - d, y + size - d), glyphColor, t);
        list->AddLine(ImVec2(x + d, y + size - d), ImVec2(x + size - d, y + d), glyphColor, t);
        return;
    }
    // Without a menu font the current font is used, and the glyph is never drawn smaller than the
    // current font size.
    ImFont* font = context.ide.fonts.menu != nullptr ? context.ide.fonts.menu : ImGui::GetFont();
    const float glyphSize = std::max(std::floor(0.7f * size), ImGui::GetFontSize());
    const std::string text = CodepointToUtf8(codepoint);
    ImVec2 position;
    ImGuiCompat::GlyphMetrics glyph;
    // When per-glyph metrics are available, the glyph's own ink box is centred, offset by its
    // x0/y0 bearings. Otherwise the whole measured text box is centred, which includes the font's
    // line spacing.
    if (ImGuiCompat::GlyphAtSize(font, codepoint, glyphSize, glyph)) {
        position = ImVec2(x + (size - glyph.Width()) / 2.0f - glyph.x0, y + (size - glyph.Height()) / 2.0f - glyph.y0);
    } else {
        const ImVec2 measured = font->CalcTextSizeA(glyphSize, FLT_MAX, 0.0f, text.c_str());
        position = ImVec2(x + (size - measured.x) / 2.0f, y + (size - measured.y) / 2.0f);
    }
    // Every glyph moves one pixel down; the minimise glyph alone gets a further pixel down and two
    // pixels left.
    position.y += 1.0f;
    if (codepoint == kMinimiseGlyph) {
        position.y += 1.0f;
        position.x -= 2.0f;
    }
    list->AddText(font, glyphSize, ImVec2(std::floor(position.x), std::floor(position.y)), glyphColor, text.c_str());
}

// The title bar is drawn into the current window's draw list, clipped to the band: fill, bottom
// line, the two buttons with their hover and click handling, the application icon, then the
// centred title.
void QuorvalinIDE::DrawTitleBar() {
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    if (viewport == nullptr) {
        return;
    }
    const float s = ui.dpiScale;
    const float f = MenuFontSize();
    const TitleBarGeometry g = ComputeTitleBarGeometry(viewport->Pos, viewport->Size, s, f);
    // Both early returns come before PushClipRect, so no clip rectangle is left pushed without its
    // pop.
    if (g.bandHeight <= 4.0f) {
        return;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(g.bandMin, g.bandMax, false);
    const float headingAlpha = std::clamp(theme.active.PanelHeadingOpacity, 0.0f, 1.0f);
    list->AddRectFilled(g.bandMin, g.bandMax, PackedColor(theme.active.PanelTitleBackground, headingAlpha));
    list->AddLine(ImVec2(g.bandMin.x, g.bandMin.y + g.bandHeight - 1.0f),
                  ImVec2(g.bandMax.x, g.bandMin.y + g.bandHeight - 1.0f), PackedColor(theme.active.LinesAccentColorDim),
                  1.0f);

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Hit ranges are half-open, so the pixel just right of or below a button counts as outside.
    // The 4s gap means minimise and close never both report the mouse.
    auto inside = [&mouse, &g](float left) {
        return mouse.x >= left && mouse.x < left + g.buttonSide && mouse.y >= g.buttonTop &&
               mouse.y < g.buttonTop + g.buttonSide;
    };
    const bool overMinimise = inside(g.minimiseLeft);
    const bool overClose = inside(g.closeLeft);
    // The press is read every frame before the buttons are drawn, whether or not the mouse is over
    // a button or a window handle exists.
    const bool pressed = platform::LeftButtonPressedSinceLastQuery();
    const TitleBarContext context{*this, list};
    DrawTitleBarButton(context, g.minimiseLeft, g.buttonTop, g.buttonSide, kMinimiseGlyph, overMinimise);
    DrawTitleBarButton(context, g.closeLeft, g.buttonTop, g.buttonSide, kCloseGlyph, overClose);
    // Clicks act only with a real window handle; minimise is tested first, and at most one of the
    // two hover flags can be true.
    if (identity.window != HWND{} && pressed) {
        if (overMinimise) {
            platform::MinimizeWindow(identity.window);
        } else if (overClose) {
            platform::PostCloseRequest(identity.window);
        }
    }

    // The icon is drawn only once its texture exists.
    if (gpu.appIcon.texture) {
        list->AddImage(ImGuiCompat::TextureIdFromGpuHandle(gpu.appIcon.textureId), g.iconPosition,
                       ImVec2(g.iconPosition.x + g.iconSide, g.iconPosition.y + g.iconSide));
    }

    // An empty demo title falls back to the project name, which is "untitled" when no project is
    // open.
    const std::string title = identity.demoTitle.empty() ? GetProjectDisplayName() : identity.demoTitle;
    ImFont* font = fonts.menu != nullptr ? fonts.menu : ImGui::GetFont();
    // The menu font is measured at its own size rather than the current font size, so measurement
    // and drawing use the same size.
    const float fontSize = fonts.menu != nullptr ? ImGuiCompat::FontOwnSize(fonts.menu) : ImGui::GetFontSize();
    const ImVec2 textSize = font->CalcTextSizeA(fontSize, FLT_MAX, 0.0f, title.c_str());
    list->AddText(font, fontSize, TitleTextPosition(viewport->Pos, viewport->Size, g.bandHeight, textSize),
                  PackedColor(theme.active.PanelTitleFontColor), title.c_str());
    // Matches the PushClipRect above; every path that reaches the push also reaches this pop.
    list->PopClipRect();
}

}  // namespace Quorvalin
