// DiagnosticsPanel.cpp: the "Diagnostics" window: the messages of the last
// compile, a Copy button, and a click on a message moving the Shader
// Editor's cursor to its line.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/DiagnosticsText.h"
#include "editor/shell/FrameWidgets.h"

#include <cstdio>

namespace Quorvalin {

void QuorvalinIDE::DrawDiagnostics() {
    // ImGui requires End even when Begin returns false (window collapsed or clipped).
    if (!ImGui::Begin("Diagnostics")) {
        ImGui::End();
        return;
    }
    const std::vector<EditorDiagnostic>& messages = editorState.diagnostics;
    if (messages.empty()) {
        ImGui::TextDisabled("No errors or warnings.");
        // The success line appears only when the last compile reported OK, not merely because the
        // message list is empty.
        if (editorState.compileStatus == CompileStatus::OK) {
            ImGui::TextColored(ToImVec4(theme.active.ButtonIconColor), "Compilation Successful.");
        }
        ImGui::End();
        return;
    }

    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(theme.active.ActivePanelTitleColor));
    PushCodeFont();
    // The count is drawn in the code font, then the font is popped before the label.
    ImGui::Text("%d", static_cast<int>(messages.size()));
    PopCodeFont();
    ImGui::SameLine();
    ImGui::TextUnformatted("Errors Found:");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    if (ImGui::Button("Copy##Diagnostics")) {
        ImGui::SetClipboardText(DiagnosticsClipboardText(messages).c_str());
    }
    ImGui::Separator();

    int clicked = -1;
    for (int i = 0; i < static_cast<int>(messages.size()); ++i) {
        const EditorDiagnostic& message = messages[static_cast<std::size_t>(i)];
        char id[32];
        // The visible label is empty; the index after "##" gives every row its own ImGui ID.
        std::snprintf(id, sizeof id, "##DiagSelect_%d", i);
        const float rowX = ImGui::GetCursorPosX();
        // AllowItemOverlap lets the text drawn next sit on the full-width selectable while the row
        // stays clickable.
        if (ImGui::Selectable(id, false, ImGuiSelectableFlags_AllowItemOverlap)) {
            clicked = i;
        }
        // The row's text is drawn over the selectable, from its start.
        ImGui::SameLine(rowX, 0.0f);
        ImGui::TextUnformatted("Line ");
        // SameLine(0, 0) joins the pieces without spacing, so the line and column numbers can
        // switch to the code font mid-row.
        ImGui::SameLine(0.0f, 0.0f);
        PushCodeFont();
        ImGui::Text("%d", message.line);
        PopCodeFont();
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(", Col ");
        ImGui::SameLine(0.0f, 0.0f);
        PushCodeFont();
        ImGui::Text("%d", message.column);
        PopCodeFont();
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::TextUnformatted(": ");
        ImGui::SameLine(0.0f, 0.0f);
        // TextUnformatted, so '%' in compiler text is not read as a format.
        ImGui::TextUnformatted(message.text.c_str());
    }
    // The click is acted on after every row is drawn, so the cursor moves once per frame.
    if (clicked >= 0) {
        const EditorPosition target = DiagnosticTargetPosition(messages[static_cast<std::size_t>(clicked)],
                                                               editorState.editorText,
                                                               editors.shader.GetLineCount());
        editors.shader.SetCursorPosition(target);
        // Start and end are the same position, so any selection collapses to the cursor.
        editors.shader.SetSelection(target, target, EditorSelectionMode::Normal);
    }
    ImGui::End();
}

}  // namespace Quorvalin
