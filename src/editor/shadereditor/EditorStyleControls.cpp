// EditorStyleControls.cpp: the palette and code-font-size combos on the
// Shader Editor's heading line, and the code font other editor windows use.
// Neither choice is saved.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/CodeFonts.h"

#include <algorithm>
#include <array>

namespace Quorvalin {

namespace {

// Pairs a combo label with the factory of its palette. The array order gives the index stored in
// paletteChoice.
struct PaletteChoice {
    const char* name;
    EditorPalette (*make)();
};
const std::array<PaletteChoice, 4> kPaletteChoices = {{
    {"Dark (Enhanced)", &EnhancedDarkEditorPalette},
    {"Dark", &DarkEditorPalette},
    {"Light", &LightEditorPalette},
    {"Retro Blue", &RetroBlueEditorPalette},
}};
const std::array<const char*, kCodeFontSizeCount> kCodeFontSizeNames = {"XS", "S", "M", "L", "XL"};

}  // namespace

void QuorvalinIDE::DrawEditorStyleControls() {
    EditorState& state = editorState;
    // Leaves room on the right for both combos (340 + 110 wide), one item gap and a 10-pixel
    // margin.
    const float x = ImGui::GetWindowWidth() - (ImGui::GetStyle().ItemSpacing.x + 450.0f) - 10.0f;
    ImGui::SameLine();
    // When the heading text already reaches past that spot, the combos move to a new line rather
    // than overlap it.
    if (ImGui::GetCursorPosX() > x) {
        ImGui::NewLine();
    }
    ImGui::SetCursorPosX(std::max(x, ImGui::GetCursorPosX()));

    // Rebuilt each frame because Combo takes a plain array of label pointers.
    std::array<const char*, kPaletteChoices.size()> paletteNames{};
    for (std::size_t i = 0; i < kPaletteChoices.size(); ++i) {
        paletteNames[i] = kPaletteChoices[i].name;
    }
    // A stored index out of range is shown as the nearest valid palette; state changes only when
    // the user picks one.
    int palette = std::clamp(state.paletteChoice, 0, static_cast<int>(kPaletteChoices.size()) - 1);
    ImGui::SetNextItemWidth(340.0f);
    if (ImGui::Combo("##Theme", &palette, paletteNames.data(), static_cast<int>(paletteNames.size()))) {
        state.paletteChoice = palette;
        const EditorPalette chosen = kPaletteChoices[static_cast<std::size_t>(palette)].make();
        // All four code editors get the same palette, so the palette choice is never per editor.
        for (CodeEditor* editor : {&editors.shader, &editors.snippet, &editors.tutorial, &editors.ubershader}) {
            editor->SetPalette(chosen);
        }
        // Runs after the four palettes are replaced.
        ApplyEditorOpacity();
    }

    ImGui::SameLine();
    int size = ClampCodeFontIndex(state.codeFontSizeIndex);
    ImGui::SetNextItemWidth(110.0f);
    // The pick is clamped before being stored, like the palette index.
    if (ImGui::Combo("##CodeFontSize", &size, kCodeFontSizeNames.data(), kCodeFontSizeCount)) {
        state.codeFontSizeIndex = ClampCodeFontIndex(size);
    }
}

// The font `step` sizes from the chosen one, clamped to XS to XL: at XL, step +1 stays XL. A
// missing font gives fonts.code.
ImFont* QuorvalinIDE::CodeFontForStep(int step) const {
    return CodeFontAtStep(fonts.codeBySize, fonts.code, editorState.codeFontSizeIndex, step);
}

}  // namespace Quorvalin
