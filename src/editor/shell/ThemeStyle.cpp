// ThemeStyle.cpp: the style metrics and the active theme's colours applied
// to the interface library and to the code editors' background alpha.
#include "editor/shell/ThemeStyle.h"

#include "editor/codeeditor/CodeEditor.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <initializer_list>

namespace Quorvalin {

namespace {

using ImGuiCompat::StyleColor;

// Which alpha a row uses: the colour's own, or one of the clamped opacities.
enum class Alpha { Own, Control, Panel, Heading, CollapsedHeading };

struct StyleRow {
    std::initializer_list<StyleColor> slots;
    ThemeColor ThemeColors::*source;  // null: `fixed`
    Alpha alpha;
    ThemeColor fixed;
};

using T = ThemeColors;
using S = StyleColor;

const StyleRow kStyleRows[] = {
    {{S::Text}, &T::LabelFontColor, Alpha::Own, {}},
    {{S::TextDisabled}, &T::StatusFontColor, Alpha::Own, {}},
    {{S::WindowBg}, &T::WindowBackground, Alpha::Panel, {}},
    {{S::ChildBg, S::TableRowBgAlt}, &T::PanelBackground, Alpha::Panel, {}},
    {{S::PopupBg, S::FrameBg}, &T::ControlBackground, Alpha::Control, {}},
    {{S::Border, S::ScrollbarGrab, S::Separator, S::ResizeGrip, S::TableBorderStrong, S::TableBorderLight},
     &T::LinesAccentColorDim, Alpha::Own, {}},
    {{S::BorderShadow}, nullptr, Alpha::Own, {0.0f, 0.0f, 0.0f, 0.0f}},
    {{S::FrameBgHovered}, &T::ActivePanelBackground, Alpha::Control, {}},
    {{S::FrameBgActive}, &T::ActivePanelTitleColor, Alpha::Control, {}},
    {{S::TitleBg}, &T::PassivePanelTitleColor, Alpha::Heading, {}},
    {{S::TitleBgActive, S::ButtonActive, S::HeaderActive}, &T::ActivePanelTitleColor, Alpha::Heading, {}},
    {{S::TitleBgCollapsed}, &T::PassivePanelTitleColor, Alpha::CollapsedHeading, {}},
    {{S::MenuBarBg, S::Header}, &T::PanelTitleBackground, Alpha::Heading, {}},
    {{S::ScrollbarBg}, &T::PanelBackground, Alpha::Own, {}},
    {{S::ScrollbarGrabHovered, S::SeparatorHovered, S::ResizeGripHovered, S::NavCursor},
     &T::ActivePanelTitleColor, Alpha::Own, {}},
    {{S::ScrollbarGrabActive, S::SeparatorActive, S::ResizeGripActive, S::TextSelectedBg},
     &T::ActiveTabBackground, Alpha::Own, {}},
    {{S::CheckMark, S::SliderGrabActive, S::PlotLinesHovered, S::PlotHistogramHovered}, &T::ButtonIconColor,
     Alpha::Own, {}},
    {{S::SliderGrab, S::PlotLines, S::PlotHistogram, S::DragDropTarget}, &T::IconColor, Alpha::Own, {}},
    {{S::Button}, &T::ButtonBackgroundColor, Alpha::Panel, {}},
    {{S::ButtonHovered, S::HeaderHovered}, &T::ActivePanelBackground, Alpha::Panel, {}},
    {{S::TabHovered}, &T::ActivePanelBackground, Alpha::Heading, {}},
    {{S::Tab, S::TabDimmed}, &T::PassiveTabBackground, Alpha::Heading, {}},
    {{S::TabSelected, S::TabDimmedSelected}, &T::ActiveTabBackground, Alpha::Heading, {}},
    {{S::TableHeaderBg}, &T::TrackerHeadingBackground, Alpha::Heading, {}},
    {{S::TableRowBg}, &T::TrackerBeatBackground, Alpha::Panel, {}},
    {{S::TextLink}, &T::ButtonLabelColor, Alpha::Own, {}},
    {{S::NavWindowingHighlight}, &T::ControlFontColor, Alpha::Own, {}},
    {{S::NavWindowingDimBg}, nullptr, Alpha::Own, {0.8f, 0.8f, 0.8f, 0.2f}},
    {{S::ModalWindowDimBg}, nullptr, Alpha::Own, {0.0f, 0.0f, 0.0f, 0.6f}},
};

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

}  // namespace

void ApplyThemeColorsToStyle(const ThemeColors& theme, ImGuiStyle& style) {
    const float control = Clamp01(theme.ControlOpacity);
    const float panel = Clamp01(theme.PanelOpacity);
    const float heading = Clamp01(theme.PanelHeadingOpacity);
    for (const StyleRow& row : kStyleRows) {
        const ThemeColor color = row.source != nullptr ? theme.*row.source : row.fixed;
        float alpha = color[3];
        switch (row.alpha) {
        case Alpha::Own: break;
        case Alpha::Control: alpha = control; break;
        case Alpha::Panel: alpha = panel; break;
        case Alpha::Heading: alpha = heading; break;
        case Alpha::CollapsedHeading: alpha = 0.9f * heading; break;
        }
        for (const StyleColor slot : row.slots) {
            const int index = ImGuiCompat::StyleColorIndex(slot);
            if (index >= 0) {
                style.Colors[index] = ImVec4(color[0], color[1], color[2], alpha);
            }
        }
    }
}

void ApplyIdeStyleMetrics(ImGuiStyle& style) {
    style.WindowPadding = ImVec2(8.0f, 8.0f);
    style.FramePadding = ImVec2(5.0f, 3.0f);
    style.ItemSpacing = ImVec2(6.0f, 4.0f);
    for (float* rounding : {&style.WindowRounding, &style.ChildRounding, &style.PopupRounding,
                            &style.FrameRounding, &style.ScrollbarRounding, &style.GrabRounding,
                            &style.TabRounding}) {
        *rounding = 0.0f;
    }
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;
}

void SetEditorBackgroundAlpha(float alpha, CodeEditor& editor) {
    EditorPalette palette = editor.GetPalette();
    ImVec4 background = ImGui::ColorConvertU32ToFloat4(palette[EditorColorSlot::Background]);
    background.w = alpha;
    // Saturated, times 255, rounded half up.
    palette[EditorColorSlot::Background] = ImGui::ColorConvertFloat4ToU32(background);
    editor.SetPalette(palette);
}

void QuorvalinIDE::InitStyle() {
    if (ImGui::GetCurrentContext() != nullptr) {
        ApplyIdeStyleMetrics(ImGui::GetStyle());
    }
    ApplyTheme();
}

void QuorvalinIDE::ApplyTheme() {
    if (ImGui::GetCurrentContext() != nullptr) {
        ApplyThemeColorsToStyle(theme.active, ImGui::GetStyle());
    }
    ApplyEditorOpacity();
    LoadThemeBackgroundImage();
}

void QuorvalinIDE::ApplyEditorOpacity() {
    const float alpha = std::clamp(theme.active.ControlOpacity, 0.0f, 1.0f);
    SetEditorBackgroundAlpha(alpha, editors.shader);
    SetEditorBackgroundAlpha(alpha, editors.snippet);
}

}  // namespace Quorvalin
