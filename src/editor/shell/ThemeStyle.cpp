// ThemeStyle.cpp: the style metrics and the active theme's colours applied
// to the interface library and to the code editors' background alpha.
#include "editor/shell/QuorvalinIDE.h"

#include <imgui.h>

#include <algorithm>

namespace Quorvalin {

void SetEditorBackgroundAlpha(float alpha, CodeEditor& editor) {
    EditorPalette palette = editor.GetPalette();
    std::uint32_t& background = palette[EditorColorSlot::Background];
    ImVec4 color = ImGui::ColorConvertU32ToFloat4(background);
    color.w = alpha;
    background = ImGui::ColorConvertFloat4ToU32(color);  // saturated, x 255, rounded half up
    editor.SetPalette(palette);
}

void QuorvalinIDE::InitStyle() {}

void QuorvalinIDE::ApplyTheme() {}

void QuorvalinIDE::ApplyEditorOpacity() {
    const float alpha = std::clamp(theme.active.ControlOpacity, 0.0f, 1.0f);
    SetEditorBackgroundAlpha(alpha, editors.shader);
    SetEditorBackgroundAlpha(alpha, editors.snippet);
}

}  // namespace Quorvalin
