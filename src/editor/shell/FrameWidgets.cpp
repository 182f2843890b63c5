// FrameWidgets.cpp: key names and chord texts, code points as UTF-8, packed
// theme colours, the icon button and the stats overlay.
#include "editor/shell/FrameWidgets.h"

#include "core/Utf8Append.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Quorvalin {

using ImGuiCompat::Key;

std::string CodepointToUtf8(std::uint32_t c) {
    std::string text;
    // The encoding itself is done by AppendUtf8 on an empty string.
    AppendUtf8(text, c);
    return text;
}

// ThemeColor indices 0 to 3 are read as red, green, blue and alpha.
ImU32 PackedColor(const ThemeColor& color) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color[0], color[1], color[2], color[3]));
}

// The colour's own alpha, index 3, is ignored in favour of `alpha`.
ImU32 PackedColor(const ThemeColor& color, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color[0], color[1], color[2], alpha));
}

// [SECTION] Keys --------------------------------------------------------------------

namespace {

struct SpecialName {
    Key key;
    const char* text;
};
// Left and right variants share one word, so a chord reads the same whichever side is held.
// KeyDisplayName returns the first match.
constexpr SpecialName kSpecialNames[] = {
    {Key::Tab, "Tab"},          {Key::Backspace, "Backspace"},  {Key::Space, "Space"},
    {Key::Enter, "Enter"},      {Key::LeftCtrl, "Ctrl"},        {Key::RightCtrl, "Ctrl"},
    {Key::LeftShift, "Shift"},  {Key::RightShift, "Shift"},     {Key::LeftAlt, "Alt"},
    {Key::RightAlt, "Alt"},     {Key::LeftSuper, "Super"},      {Key::RightSuper, "Super"},
    {Key::KeypadEnter, "Numpad Enter"},
};

// KeyChordText uses this so that pressing a modifier shows its name alone rather than, say,
// "Ctrl+Ctrl".
bool IsModifierKey(Key key) {
    switch (key) {
    case Key::LeftCtrl: case Key::RightCtrl: case Key::LeftShift: case Key::RightShift:
    case Key::LeftAlt: case Key::RightAlt: case Key::LeftSuper: case Key::RightSuper:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::vector<Shortcut> TriggeredShortcuts(const ImGuiCompat::Modifiers& m, const std::function<bool(Key)>& pressed) {
    // Each row pairs a key with a predicate over the held modifiers. The predicates are
    // captureless lambdas, so they convert to plain function pointers and the table can be static.
    struct Row {
        Key key;
        bool (*allowed)(const ImGuiCompat::Modifiers&);
        Shortcut shortcut;
    };
    // Alt+D and Alt+V accept any other modifiers. Alt+F accepts Alt alone. Ctrl+O and Ctrl+S allow
    // Shift but not Alt or Super. Ctrl+Shift+K also allows Alt and Super.
    static const Row kRows[] = {
        {Key::D, [](const ImGuiCompat::Modifiers& h) { return h.alt; }, Shortcut::ToggleStats},
        {Key::F, [](const ImGuiCompat::Modifiers& h) { return h.alt && !h.ctrl && !h.shift && !h.super; },
         Shortcut::ToggleFullscreenPreview},
        {Key::V, [](const ImGuiCompat::Modifiers& h) { return h.alt; }, Shortcut::ToggleVsync},
        {Key::O, [](const ImGuiCompat::Modifiers& h) { return h.ctrl && !h.alt && !h.super; }, Shortcut::OpenProject},
        {Key::S, [](const ImGuiCompat::Modifiers& h) { return h.ctrl && !h.alt && !h.super; }, Shortcut::SaveProject},
        {Key::K, [](const ImGuiCompat::Modifiers& h) { return h.ctrl && h.shift; }, Shortcut::ToggleKeyHistory},
    };
    std::vector<Shortcut> fired;
    for (const Row& row : kRows) {
        // The predicate is tested first, so `pressed` is queried only for keys whose modifiers
        // match; with no modifier held it is never called. Several shortcuts can fire in one
        // frame, in table order.
        if (row.allowed(m) && pressed(row.key)) {
            fired.push_back(row.shortcut);
        }
    }
    return fired;
}

std::string KeyDisplayName(Key key) {
    for (const SpecialName& special : kSpecialNames) {
        if (special.key == key) {
            return special.text;
        }
    }
    // Keys not in the table fall back to the library's name, which may be empty.
    return ImGuiCompat::KeyName(key);
}

std::string KeyChordText(Key key, const ImGuiCompat::Modifiers& held) {
    const std::string name = KeyDisplayName(key);
    // For a key named "S" with Ctrl and Shift held, the result is "Ctrl+Shift+S". Pressing
    // LeftShift with Ctrl held gives just "Shift".
    if (name.empty() || IsModifierKey(key)) {
        return name;
    }
    std::string chord;
    if (held.ctrl) chord += "Ctrl+";
    if (held.shift) chord += "Shift+";
    if (held.alt) chord += "Alt+";
    if (held.super) chord += "Super+";
    return chord + name;
}

// [SECTION] Icon button ---------------------------------------------------------------

namespace {

// `cell` is the icon's slot width, `contentWidth` adds the spacing and the label, and `total` adds
// the frame padding on both sides.
struct IconButtonMetrics {
    std::string icon;
    std::string label;
    ImVec2 iconSize;
    ImVec2 labelSize;
    float cell = 0.0f;
    float spacing = 0.0f;
    float contentWidth = 0.0f;
    float total = 0.0f;
    bool hasGlyph = false;
    ImGuiCompat::GlyphMetrics glyph;
};

IconButtonMetrics MeasureIconButton(std::uint32_t codepoint, const char* label) {
    IconButtonMetrics m;
    m.icon = CodepointToUtf8(codepoint);
    m.label = label != nullptr ? label : "";
    m.iconSize = ImGui::CalcTextSize(m.icon.c_str());
    m.labelSize = m.label.empty() ? ImVec2(0.0f, 0.0f) : ImGui::CalcTextSize(m.label.c_str());
    m.hasGlyph = ImGuiCompat::GlyphAtSize(ImGui::GetFont(), codepoint, ImGui::GetFontSize(), m.glyph);
    // The glyph's advance is used only when the glyph was found and its advance is positive;
    // otherwise the icon's text width is used.
    const float advance = m.hasGlyph && m.glyph.advance > 0.0f ? m.glyph.advance : m.iconSize.x;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Example: with a padding of 4, an icon width of 14 and an advance of 16, the cell is max(22,
    // 16) = 22. A label 40 wide with a spacing of 4 then gives a content width of 66 and a total
    // of 74.
    m.cell = std::max(2.0f * style.FramePadding.x + m.iconSize.x, advance);
    m.spacing = m.label.empty() ? 0.0f : style.ItemInnerSpacing.x;
    m.contentWidth = m.cell + m.spacing + m.labelSize.x;
    m.total = 2.0f * style.FramePadding.x + m.contentWidth;
    return m;
}

}  // namespace

float PanelIconButtonContentWidth(std::uint32_t codepoint, const char* label) {
    // This runs the same measurement as PanelIconButton, so callers can reserve the button's width
    // before drawing it.
    return MeasureIconButton(codepoint, label).total;
}

bool PanelIconButton(const char* name, std::uint32_t codepoint, const char* label, const char* tooltip,
                     ImVec2 size) {
    // The "##" prefix keeps the name out of sight while still using it as the ID. Two buttons with
    // the same name under the same ID stack share an ID.
    const std::string id = std::string("##") + name;
    const IconButtonMetrics m = MeasureIconButton(codepoint, label);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The width never drops below the measured total. This holds even when an explicit size.x or
    // the current item width is smaller.
    const float width = size.x > 0.0f ? std::max(m.total, size.x) : std::max(m.total, ImGui::CalcItemWidth());
    const float height = size.y > 0.0f ? size.y : ImGui::GetFrameHeight();

    // The invisible button handles only the interaction; the frame, icon and label are drawn by
    // hand on the window's draw list.
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, height));
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Held wins over hovered, which wins over the plain button colour.
    const ImGuiCol fill = held ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    list->AddRectFilled(min, max, ImGui::GetColorU32(fill), style.FrameRounding);
    if (style.FrameBorderSize > 0.0f) {
        list->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, style.FrameBorderSize);
    }

    // The viewport's scale is used, falling back to InterfaceDpiScale. The negated test also
    // catches zero, negative values and NaN, which all become 1.
    float dpi = ImGuiCompat::ViewportDpiScale(ImGui::GetMainViewport(), InterfaceDpiScale());
    if (!(dpi > 0.0f)) {
        dpi = 1.0f;
    }
    // The content is centred in the frame, then shifted left by 6 pixels times the DPI scale.
    const float x0 = (width - m.contentWidth) / 2.0f + min.x - 6.0f * dpi;
    float x = x0;
    float y = (height - m.iconSize.y) / 2.0f + min.y;
    if (m.hasGlyph) {
        // With glyph metrics, the icon is centred by its ink box. The glyph's x0 and y0 offsets
        // are subtracted because AddText positions the glyph's origin, not its ink.
        y = (height - m.glyph.Height()) / 2.0f + min.y - m.glyph.y0;
        x = (m.cell - m.glyph.Width()) / 2.0f + x0 - m.glyph.x0;
    }
    // Positions are floored to whole pixels.
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(std::floor(x), std::floor(y)),
                  ImGui::GetColorU32(ImGuiCol_CheckMark), m.icon.c_str());
    if (!m.label.empty()) {
        // The label starts after the cell and the spacing and is centred vertically on its own
        // height. It is drawn in the label colour rather than the icon's check-mark colour.
        list->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                      ImVec2(std::floor(x0 + m.cell + m.spacing), std::floor((height - m.labelSize.y) / 2.0f + min.y)),
                      ImGuiCompat::ButtonLabelColor(), m.label.c_str());
    }
    // A null or empty tooltip shows nothing.
    if (hovered && tooltip != nullptr && tooltip[0] != '\0') {
        ImGui::SetTooltip("%s", tooltip);
    }
    return clicked;
}

namespace {
// This file-scope value starts at 1 until SetInterfaceDpiScale changes it.
float g_interfaceDpiScale = 1.0f;
}

void SetInterfaceDpiScale(float scale) {
    g_interfaceDpiScale = scale;
}

float InterfaceDpiScale() {
    return g_interfaceDpiScale;
}

// [SECTION] Stats overlay -------------------------------------------------------------

OverlayLayout MakeOverlayLayout(float s, const ThemeColors& theme) {
    OverlayLayout layout;
    // Every size scales by `s`, so at 1.5 the panel is 480 wide with a 21-high bar. The warn and
    // critical percentages keep their defaults of 70 and 90.
    layout.padX = 8.0f * s;
    layout.padY = 6.0f * s;
    layout.panelWidth = 320.0f * s;
    layout.barHeight = 14.0f * s;
    layout.gap = 6.0f * s;
    layout.rounding = 4.0f * s;
    layout.background = PackedColor(theme.PerfOverlayBackground);
    layout.border = PackedColor(theme.PerfOverlayBorder);
    layout.barBackground = PackedColor(theme.PerfOverlayBarBackground);
    layout.barBorder = PackedColor(theme.PerfOverlayBarBorder);
    layout.barText = PackedColor(theme.PerfOverlayBarText);
    layout.vramOk = PackedColor(theme.PerfOverlayVramOk);
    layout.vramWarn = PackedColor(theme.PerfOverlayVramWarn);
    layout.vramCritical = PackedColor(theme.PerfOverlayVramCritical);
    return layout;
}

namespace {

// The printf format attribute lets GCC and Clang check the arguments against the format string.
// The format is parameter 2 and the variadic arguments start at 3.
std::string Formatted(std::size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string Formatted(std::size_t limit, const char* format, ...) {
    // Output longer than limit - 1 characters is cut off by vsnprintf, which still writes the
    // terminating zero.
    std::vector<char> buffer(limit);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return buffer.data();
}

}  // namespace

std::vector<std::string> StatsOverlayLines(const StatsRecord& stats) {
    std::vector<std::string> lines;
    // There are five lines, or six with the Post FX compute line. For example, an fps of 59.94
    // prints as "FPS: 59.9".
    lines.push_back(Formatted(128, "FPS: %.1f", static_cast<double>(stats.fps)));
    lines.push_back(Formatted(128, "Frame: %.2f ms", static_cast<double>(stats.frameMilliseconds)));
    lines.push_back(Formatted(128, "Preview: %ux%u", stats.previewWidth, stats.previewHeight));
    lines.push_back(Formatted(128, "Mode: %s", stats.modeName.c_str()));
    if (stats.postFx) {
        lines.push_back(Formatted(128, "Compute: %d active", stats.activeCompute));
    }
    lines.push_back("Alt+D stats | Alt+V vsync");
    return lines;
}

std::string StatsOverlayBarLabel(const StatsRecord& stats) {
    // "%%" prints a literal percent sign. Used 45.678%, 3.5 GiB of 8 gives "VRAM 45.7%  (3.50 /
    // 8.00 GB)".
    return Formatted(96, "VRAM %.1f%%  (%.2f / %.2f GB)", stats.usedPercent, stats.usedGiB, stats.budgetGiB);
}

ImU32 VramBarColor(const OverlayLayout& layout, double percent) {
    // Both thresholds are strict, so exactly 70 is already warn and exactly 90 is critical.
    if (percent < layout.warnPercent) return layout.vramOk;
    if (percent < layout.criticalPercent) return layout.vramWarn;
    return layout.vramCritical;
}

void DrawStatsOverlay(ImDrawList* list, ImVec2 p, const StatsRecord& stats, const OverlayLayout& layout,
                      ImU32 textColor) {
    // Without a draw list, nothing is drawn.
    if (list == nullptr) {
        return;
    }
    const float lineStep = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
    const std::vector<std::string> lines = StatsOverlayLines(stats);
    const float rows = stats.postFx ? 7.0f : 6.0f;
    // The height reserves one line step more than there are text lines, plus padding at the top
    // and bottom, the bar and the gap. For example, with a line step of 17 and no Post FX: 6 x 17
    // + 12 + 14 + 6 = 134.
    const float panelHeight = rows * lineStep + 2.0f * layout.padY + layout.barHeight + layout.gap;
    const ImVec2 panelMax(p.x + layout.panelWidth, p.y + panelHeight);
    list->AddRectFilled(p, panelMax, layout.background, layout.rounding);
    list->AddRect(p, panelMax, layout.border, layout.rounding, 0, 1.0f);

    float y = p.y + layout.padY;
    for (const std::string& line : lines) {
        list->AddText(ImVec2(p.x + layout.padX, y), textColor, line.c_str());
        y += lineStep;
    }

    const float barLeft = p.x + layout.padX;
    const float barRight = p.x + layout.panelWidth - layout.padX;
    // The bar sits padY above the panel's bottom edge, below the last text line.
    const float barBottom = p.y + panelHeight - layout.padY;
    const float barTop = barBottom - layout.barHeight;
    list->AddRectFilled(ImVec2(barLeft, barTop), ImVec2(barRight, barBottom), layout.barBackground, 3.0f);
    // The fill fraction is clamped to 0..1 so the bar neither overflows nor runs backwards. The
    // colour still uses the unclamped percent. A fill of zero width is skipped.
    const double fraction = std::clamp(stats.usedPercent / 100.0, 0.0, 1.0);
    const float filled = static_cast<float>(fraction) * (barRight - barLeft);
    if (filled > 0.0f) {
        list->AddRectFilled(ImVec2(barLeft, barTop), ImVec2(barLeft + filled, barBottom),
                            VramBarColor(layout, stats.usedPercent), 3.0f);
    }
    list->AddRect(ImVec2(barLeft, barTop), ImVec2(barRight, barBottom), layout.barBorder, 3.0f, 0, 1.0f);

    const std::string label = StatsOverlayBarLabel(stats);
    const ImVec2 labelSize = ImGui::CalcTextSize(label.c_str());
    // The label is centred in the bar; one wider than the bar starts left of the bar's left edge.
    list->AddText(ImVec2(barLeft + (barRight - barLeft - labelSize.x) / 2.0f,
                         barTop + (layout.barHeight - labelSize.y) / 2.0f),
                  layout.barText, label.c_str());
}

}  // namespace Quorvalin
