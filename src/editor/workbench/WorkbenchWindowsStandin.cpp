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

void QuorvalinIDE::DrawTransportWindow() { EmptyWindow("Transport"); }
void QuorvalinIDE::DrawPlaylist() { EmptyWindow("Demo: Playlist"); }
void QuorvalinIDE::DrawAudioLibrary() { EmptyWindow("Audio Library"); }
void QuorvalinIDE::DrawRuntimeLog() { EmptyWindow("Demo: Runtime Log"); }

}  // namespace Quorvalin
