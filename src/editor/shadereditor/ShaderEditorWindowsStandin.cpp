// ShaderEditorWindowsStandin.cpp: stands in for the Shader Editor and
// Diagnostics windows until they land: empty windows with their own titles,
// and the code font of the size step.
#include "editor/shell/QuorvalinIDE.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>

namespace Quorvalin {

namespace {

void EmptyWindow(const char* title) {
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::Begin(title);
        ImGui::End();
    }
}

}  // namespace

ImFont* QuorvalinIDE::CodeFontForStep(int step) {
    const int index = std::clamp(editorState.codeFontSizeIndex + step, 0, 4);
    ImFont* font = fonts.codeBySize[static_cast<std::size_t>(index)];
    return font != nullptr ? font : fonts.code;
}

void QuorvalinIDE::DrawShaderEditor() { EmptyWindow("Shader Editor"); }
void QuorvalinIDE::DrawShaderCodeEditor() {}
void QuorvalinIDE::DrawDiagnostics() { EmptyWindow("Diagnostics"); }

}  // namespace Quorvalin
