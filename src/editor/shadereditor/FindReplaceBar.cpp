// FindReplaceBar.cpp: the Shader Editor's find and replace bar, toggled by
// the left Ctrl key with F: Next selects the next plain, case-sensitive
// occurrence after the cursor (wrapping), Replace All rewrites the text.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shadereditor/FindReplace.h"
#include "editor/shadereditor/ShaderEditorKeys.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>

namespace Quorvalin {

namespace {

// Selects the next occurrence of `find` after the view's cursor, if any.
void SelectNextMatch(CodeEditor& view, std::string_view find) {
    // The flat text, the lines and the cursor are read together, and the byte offsets below assume
    // one line-break byte between lines.
    const std::string text = view.GetText();
    const std::vector<std::string> lines = view.GetTextLines();
    const EditorPosition cursor = view.GetCursorPosition();
    std::size_t cursorOffset = 0;
    // The bound on lines.size() keeps a cursor line past the last line from reading out of range.
    for (int line = 0; line < cursor.line && line < static_cast<int>(lines.size()); ++line) {
        cursorOffset += lines[static_cast<std::size_t>(line)].size() + 1;
    }
    cursorOffset += static_cast<std::size_t>(view.IndexOfPosition(cursor));
    const std::size_t match = FindNextMatch(text, find, cursorOffset);
    if (match == std::string_view::npos) {
        return;
    }
    // The first line whose end offset reaches the match.
    std::size_t lineStart = 0;
    int line = 0;
    while (line + 1 < static_cast<int>(lines.size()) &&
           lineStart + lines[static_cast<std::size_t>(line)].size() < match) {
        lineStart += lines[static_cast<std::size_t>(line)].size() + 1;
        ++line;
    }
    // Byte indices go back through ColumnOfIndex to get editor columns. Both ends are placed on
    // the match's starting line.
    const int index = static_cast<int>(match - lineStart);
    const EditorPosition start{line, view.ColumnOfIndex(line, index)};
    const EditorPosition end{line, view.ColumnOfIndex(line, index + static_cast<int>(find.size()))};
    // The cursor is put at the match start, so the next Next searches from start + 1 and moves on
    // to the following occurrence.
    view.SetCursorPosition(start);
    view.SetSelection(start, end, EditorSelectionMode::Normal);
}

}  // namespace

void QuorvalinIDE::DrawFindReplaceBar() {
    EditorState& state = editorState;
    // Passing false ignores the window's focus. Of the keys, only toggleFindBar is used here, and
    // it does not depend on focus.
    const bool toggle = ReadShaderEditorKeys(false).toggleFindBar;  // focused or not
    if (toggle) {
        state.findBarOpen = !state.findBarOpen;
    }
    if (!state.findBarOpen) {
        return;
    }
    ImVec4 background = ToImVec4(theme.active.ControlBackground);
    background.w = std::clamp(theme.active.ControlOpacity, 0.0f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, background);
    ImGuiCompat::BeginChild("SearchBar", ImVec2(0.0f, ImGui::GetTextLineHeightWithSpacing() * 3.5f), true, 0);

    ImGui::TextUnformatted("Find:");
    ImGui::SameLine();
    // The width leaves 130 pixels beside the input for the 120-pixel button and the spacing.
    const float inputWidth = ImGui::GetContentRegionAvail().x - 130.0f;
    ImGui::SetNextItemWidth(inputWidth);
    // Focus goes to the input only on the frame the shortcut opens the bar. A toggle that closes
    // the bar has already returned above.
    if (toggle) {
        ImGui::SetKeyboardFocusHere();
    }
    // InputText edits the fixed-size findText buffer in place. The searches read it up to its
    // first NUL.
    ImGui::InputText("##Search", state.findText.data(), state.findText.size());
    ImGui::SameLine();
    // The first-byte check skips an empty search. The buffer is passed as a C string, so the
    // search text ends at the NUL.
    if (PanelIconButton("FindNext", kIconFind, "Next", "Find next", ImVec2(120.0f, 0.0f)) &&
        state.findText[0] != '\0') {
        SelectNextMatch(editors.shader, state.findText.data());
    }

    ImGui::TextUnformatted("Replace:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(inputWidth);
    ImGui::InputText("##Replace", state.replaceText.data(), state.replaceText.size());
    ImGui::SameLine();
    if (PanelIconButton("ReplaceAll", kIconRefresh, "Replace All", "Replace all", ImVec2(120.0f, 0.0f)) &&
        state.findText[0] != '\0') {
        std::string text = editors.shader.GetText();
        // The editor view and the edited item change only when at least one match was replaced.
        // The dirty flag set to true marks the compile status Dirty.
        if (ReplaceAllMatches(text, state.findText.data(), state.replaceText.data()) > 0) {
            editors.shader.SetText(text);
            ApplyEditedText(text, true);
        }
    }

    // Closing clears the flag for the next frame. This frame still reaches EndChild and
    // PopStyleColor, which balance the pushes above.
    if (PanelIconButton("CloseSearch", kIconClose, "Close", "Close search", ImVec2(120.0f, 0.0f))) {
        state.findBarOpen = false;
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace Quorvalin
