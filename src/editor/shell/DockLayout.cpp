// DockLayout.cpp: each editor mode's default dock layout applied to the
// host window, and the windows each mode draws every frame.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/DockPlan.h"
#include "platform/ImGuiCompat.h"

namespace Quorvalin {

namespace {

// The final return is reached only for a value outside the four enumerators.
ImGuiDir ToImGuiDir(DockDirection direction) {
    switch (direction) {
    case DockDirection::Left: return ImGuiDir_Left;
    case DockDirection::Right: return ImGuiDir_Right;
    case DockDirection::Up: return ImGuiDir_Up;
    case DockDirection::Down: return ImGuiDir_Down;
    }
    return ImGuiDir_Up;
}

}  // namespace

// Called inside the host window, after the tab bar: the rest of its content
// region is where the dockspace's node lies.
void QuorvalinIDE::BuildDefaultDockLayout(int mode) {
    // The mode is a plain int here, and DockPlanForMode maps 0 to Demo, 2 to Post FX and every
    // other value to Scene.
    const DockPlan& plan = DockPlanForMode(mode);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The region starts at the cursor and spans what is left of the content area, so node and
    // window rectangles come out in screen coordinates.
    const DockRect region{min.x, min.y, avail.x, avail.y};

    // Splits are copied field by field, and only the direction needs converting to the library's
    // enum.
    std::vector<ImGuiCompat::DockSplit> splits;
    for (const DockPlanSplit& split : plan.splits) {
        splits.push_back({split.node, ToImGuiDir(split.direction), split.ratio, split.side, split.rest});
    }
    // Window rectangles are computed from the same region as the splits. The title pointers handed
    // on are the c_str of strings in `placed`, which lives until this method returns.
    const std::vector<PlacedWindow> placed = PlaceDockPlan(plan, region);
    std::vector<ImGuiCompat::DockedWindow> windows;
    for (const PlacedWindow& window : placed) {
        windows.push_back({window.node, window.title.c_str(), ImVec2(window.rect.x, window.rect.y),
                           ImVec2(window.rect.width, window.rect.height)});
    }
    ImGuiCompat::ApplyDockLayout("MainDockspace", ImGui::GetMainViewport()->Size, splits, windows);
}

void QuorvalinIDE::DrawModeLayout() {
    // The fullscreen preview replaces the whole mode layout, so no docked window is drawn that
    // frame.
    if (previewFlags.fullscreenPreview) {
        DrawPreviewFullscreen();
        return;
    }
    switch (view.mode) {
    case EditorMode::Demo: DrawDemoLayout(); break;
    case EditorMode::Scene: DrawSceneLayout(); break;
    case EditorMode::PostFx: DrawPostFxLayout(); break;
    // Any other mode draws no windows.
    default: break;
    }
}

// All three mode layouts draw the Preview window and the Scene Library window, or Preview alone
// for Post FX, each once per frame.
void QuorvalinIDE::DrawDemoLayout() {
    DrawDemoMetadata();
    DrawPlaylist();
    DrawAudioLibrary();
    DrawSceneLibrary();
    DrawRuntimeLog();
    DrawPreviewWindow();
}

void QuorvalinIDE::DrawSceneLayout() {
    DrawSceneLibrary();
    DrawSnippets();
    DrawPostStack();
    DrawTexturesAndChannels();
    DrawPaletteGenerator();
    DrawShaderEditor();
    DrawDiagnostics();
    DrawPreviewWindow();
}

void QuorvalinIDE::DrawPostFxLayout() {
    DrawFxPanels();
    DrawPaletteGenerator();
    DrawShaderEditor();
    DrawDiagnostics();
    DrawPreviewWindow();
}

}  // namespace Quorvalin
