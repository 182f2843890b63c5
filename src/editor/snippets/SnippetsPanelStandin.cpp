// SnippetsPanelStandin.cpp: stands in for the Snippets panel until it
// lands: an empty window with its own title.
#include "editor/shell/QuorvalinIDE.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

void QuorvalinIDE::DrawSnippets() {
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::Begin("Scene: Snippets");
        ImGui::End();
    }
}

}  // namespace Quorvalin
