// WorkbenchWindowsStandin.cpp: stands in for the workbench's windows until
// they land: each is an empty window with its own title, so the dock layout
// finds it.
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/WorkbenchStandins.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

namespace {

void EmptyWindow(const char* title) {
    workbench_standin::Calls().windows.emplace_back(title);
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    ImGui::Begin(title);
    ImGui::End();
}

}  // namespace

void QuorvalinIDE::DrawDemoMetadata() { EmptyWindow("Demo: Metadata"); }
void QuorvalinIDE::DrawSceneLibrary() {
    EmptyWindow(view.mode == EditorMode::Demo ? "Demo: Scene Library" : "Scene: Library");
}
void QuorvalinIDE::DrawPostStack() { EmptyWindow("Scene: Post Stack"); }
void QuorvalinIDE::DrawTexturesAndChannels() { EmptyWindow("Scene: Textures & Channels"); }
void QuorvalinIDE::DrawFxPanels() {
    EmptyWindow("FX: Library");
    EmptyWindow("FX: Source");
    EmptyWindow("FX: Chain");
}

}  // namespace Quorvalin
