// InterfaceFrame.cpp: the IDE's interface frame, built once per frame in a
// fixed order: the library's new frame, the global shortcuts and the key
// history, the host window with its menu bar and mode tabs, the dock layout
// kept in step with the mode, the mode's windows and the floating ones, the
// stats overlay and the mode-change flash; and the small helpers the
// windows share (console, selection of the edited item, numeric font).
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IdeUiBackend.h"
#include "graphics/GpuDevice.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>

namespace Quorvalin {

namespace {

using ImGuiCompat::Key;

// Repeat is off, so a held key counts once, on the frame it goes down; the function also serves as
// the key test passed to TriggeredShortcuts.
bool Pressed(Key key) {
    return ImGuiCompat::IsKeyPressed(key, false);
}

// Indexed by EditorMode value: 0 Demo, 1 Scene, 2 PostFx.
constexpr const char* kModeTabs[] = {"Demo", "Scene", "Post FX"};

// Drops the oldest entries from the front until `limit` remain: 403 lines with a limit of 400 lose
// the first 3; at or under the limit nothing changes.
template <typename T>
void KeepNewest(std::vector<T>& items, std::size_t limit) {
    if (items.size() > limit) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(items.size() - limit));
    }
}

}  // namespace

// The menu font height plus 10 scaled pixels, never less than 14 scaled pixels: scale 1 with a 12
// px menu font gives 22; scale 2 with 24 px gives max(44, 28) = 44.
float TitleBandHeight(float dpiScale, float menuFontSize) {
    return std::max(menuFontSize + 10.0f * dpiScale, 14.0f * dpiScale);
}

// Falls back to the current font size when no menu font is set.
float QuorvalinIDE::MenuFontSize() const {
    return fonts.menu != nullptr ? ImGuiCompat::FontOwnSize(fonts.menu) : ImGui::GetFontSize();
}

// Does nothing until InitializeUi has succeeded; EndUiFrame must follow each call so the frame
// begun here is rendered.
void QuorvalinIDE::DrawFrame() {
    if (!ui.initialized || ui.context == nullptr) {
        return;
    }
    // 1-3: the library's frame, the export step, the interface clock.
    ImGui::SetCurrentContext(ui.context);
    BeginIdeUiBackendFrame(identity.window, frameDelta_);
    ImGui::NewFrame();
    SetInterfaceDpiScale(ui.dpiScale);
    StepPreviewExport();
    // Sampled after NewFrame, so it holds this frame's library time.
    about.uiTime = ImGui::GetTime();

    // 4-5: shortcuts (even while a text field has the focus) and key history.
    HandleShortcuts();
    RecordKeyHistory();

    // 6-7: background, then the host window between the title band and an
    // equal empty band at the bottom.
    LoadThemeBackgroundImage();
    DrawThemeBackground();
    const float d = ui.dpiScale;
    // The host window is inset 4 scaled pixels on each side and loses one band at the top and one
    // at the bottom.
    const float band = TitleBandHeight(d, MenuFontSize());
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + 4.0f * d, viewport->Pos.y + band));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x - 8.0f * d, viewport->Size.y - 2.0f * band));
    ImGuiCompat::SetNextWindowMainViewport();
    // Both style values are popped right after Begin because they only need to hold while the host
    // window begins; the windows docked inside keep the normal padding and rounding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // Zero alpha lets the theme background drawn just before show through the host window.
    ImGui::SetNextWindowBgAlpha(0.0f);
    constexpr ImGuiWindowFlags kHostFlags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoNavFocus | ImGuiCompat::kWindowFlagNoDocking;
    ImGui::Begin("MainDockspace", nullptr, kHostFlags);
    ImGui::PopStyleVar(2);

    // 8: menu bar, title bar and the theme editor.
    DrawMainMenuBar();
    DrawThemeEditor();

    // 9-13: the mode: Alt+Q/W/E, else a mode set since the last rebuild,
    // else the tab the user selected.
    int requested = -1;
    if (ImGui::GetIO().KeyAlt) {
        if (Pressed(Key::Q)) requested = EditorMode::Demo;
        else if (Pressed(Key::W)) requested = EditorMode::Scene;
        else if (Pressed(Key::E)) requested = EditorMode::PostFx;
    }
    // previousMode is the mode of the last layout build, so a mode changed elsewhere since then is
    // forced onto the tab bar like a shortcut.
    if (requested < 0 && view.mode != view.previousMode) {
        requested = view.mode;
    }
    int newMode = requested >= 0 ? requested : view.mode;
    if (ImGui::BeginTabBar("ModeTabBar", ImGuiTabBarFlags_None)) {
        for (int tab = 0; tab < 3; ++tab) {
            const ThemeColor& color = tab == view.mode ? theme.active.ActiveTabFontColor
                                                       : theme.active.PassiveTabFontColor;
            ImGui::PushStyleColor(ImGuiCol_Text, PackedColor(color));
            // SetSelected is given only to the forced tab, making the tab bar switch to it.
            const ImGuiTabItemFlags flags = tab == requested ? ImGuiTabItemFlags_SetSelected : 0;
            if (ImGui::BeginTabItem(kModeTabs[tab], nullptr, flags)) {
                // A tab the user opens counts only when no mode was forced; otherwise the forced
                // mode stands.
                if (requested < 0) {
                    newMode = tab;
                }
                ImGui::EndTabItem();
            }
            ImGui::PopStyleColor();
        }
        ImGui::EndTabBar();
    }
    // The cursor's Y after the tab bar, relative to the host window, is kept as the height of the
    // menu and tab area.
    titleBarHeight = ImGui::GetCursorPosY();
    ImGuiCompat::DockSpace("MainDockspace");
    // The mode changes only after the tabs are drawn, so this frame's tab colours still follow the
    // old mode.
    view.mode = newMode;

    // 14: the layout follows the mode; the transport is drawn in every mode.
    if (view.layoutBuilt && view.mode == view.previousMode) {
        ImGui::End();
        DrawTransportWindow();
    } else {
        // Kept because previousMode is overwritten below; a first build in the same mode as before
        // skips the reselection.
        const int before = view.previousMode;
        BuildDefaultDockLayout(view.mode);
        view.layoutBuilt = true;
        view.previousMode = view.mode;
        // Starts a 0.25 s coloured border that DrawStatsAndFlash fades out.
        view.modeFlash = 0.25f;
        // The host window is ended before the transport, so the transport is drawn as a window of
        // its own.
        ImGui::End();
        DrawTransportWindow();
        if (view.mode != before) {
            if (view.mode == EditorMode::PostFx) {
                // Entering Post FX with passes but none selected picks the first pass, so the
                // editor shows code rather than the placeholder.
                if (postFxDrafts.selectedPass < 0 && !postFxDrafts.passes.empty()) {
                    postFxDrafts.selectedPass = 0;
                }
                SelectPostEffect();
            } else if (view.mode == EditorMode::Demo || view.mode == EditorMode::Scene) {
                // Reloads the selected scene's code into the editor when entering Demo or Scene.
                SelectScene(content.selectedScene);
            }
        }
    }

    // 15-16: the mode's windows, then the floating ones.
    DrawModeLayout();
    if (about.open) {
        DrawAboutWindow();
    }
    if (build.buildSettingsOpen) {
        ShowBuildSettingsWindow();
    }
    DrawTutorialsWindow();

    // 17-19: overlays and the build's completion.
    DrawStatsAndFlash();
    // Runs last, so a build that finished during this frame clears buildRunning before the next
    // one.
    PollBuildCompletion();
}

void QuorvalinIDE::HandleShortcuts() {
    // Each shortcut reported this frame toggles its flag or runs its action once.
    for (const Shortcut shortcut : TriggeredShortcuts(ImGuiCompat::HeldModifiers(), Pressed)) {
        switch (shortcut) {
        case Shortcut::ToggleStats: editorState.statsOverlayShown = !editorState.statsOverlayShown; break;
        case Shortcut::ToggleFullscreenPreview:
            previewFlags.fullscreenPreview = !previewFlags.fullscreenPreview;
            break;
        case Shortcut::ToggleVsync: previewFlags.vsync = !previewFlags.vsync; break;
        case Shortcut::OpenProject: OpenProject(); break;
        case Shortcut::SaveProject: SaveCurrentProject(); break;
        case Shortcut::ToggleKeyHistory: console.keyHistoryOn = !console.keyHistoryOn; break;
        }
    }
}

void QuorvalinIDE::RecordKeyHistory() {
    // History is recorded only while turned on and only in Scene mode.
    if (!console.keyHistoryOn || view.mode != EditorMode::Scene) {
        return;
    }
    const ImGuiCompat::Modifiers m = ImGuiCompat::HeldModifiers();
    // Presses with Ctrl, Alt or Super held are skipped entirely, so Alt+W mode switches and Ctrl
    // shortcuts are not logged; Shift is kept as part of the chord.
    if (m.ctrl || m.alt || m.super) {
        return;
    }
    // Every key index is tested, so several keys pressed in one frame add several entries in key
    // order; keys whose chord text is empty are not added.
    for (std::size_t i = 0; i < ImGuiCompat::kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        if (!Pressed(key)) {
            continue;
        }
        std::string chord = KeyChordText(key, m);
        if (!chord.empty()) {
            console.keyHistory.push_back(std::move(chord));
        }
    }
    // Keeps only the newest 160 chords.
    KeepNewest(console.keyHistory, ConsoleState::kMaxKeyHistory);
}

void QuorvalinIDE::DrawStatsAndFlash() {
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    if (editorState.statsOverlayShown && viewport != nullptr) {
        StatsRecord stats;
        static const char* const kModeNames[] = {"Demo", "Scene", "PostFX"};
        // A mode outside 0-2 is labelled "Scene".
        stats.modeName = view.mode >= 0 && view.mode < 3 ? kModeNames[view.mode] : "Scene";
        stats.postFx = view.mode == EditorMode::PostFx;
        if (stats.postFx) {
            stats.activeCompute = static_cast<std::int32_t>(
                std::count_if(postFxDrafts.computeEffects.begin(), postFxDrafts.computeEffects.end(),
                              [](const ComputeEffect& effect) { return effect.enabled; }));
        }
        stats.fps = ImGui::GetIO().Framerate;
        // Derived from the frame rate: 60 fps gives 1000 / 60 = 16.67 ms; a rate of 0 gives 0
        // rather than dividing by zero.
        stats.frameMilliseconds = stats.fps > 0.0f ? 1000.0f / stats.fps : 0.0f;
        stats.previewWidth = gpu.previewTarget.width;
        stats.previewHeight = gpu.previewTarget.height;
        if (gpu.device != nullptr) {
            const VideoMemoryInfo memory = gpu.device->QueryVideoMemory();
            // Bytes to GiB (2^30 bytes); the percentage is only filled in when the budget is
            // non-zero.
            constexpr double kGiB = 1.0 / 1073741824.0;
            stats.usedGiB = static_cast<double>(memory.currentUsage) * kGiB;
            stats.budgetGiB = static_cast<double>(memory.budget) * kGiB;
            if (memory.budget != 0) {
                stats.usedPercent = static_cast<double>(memory.currentUsage) * 100.0 /
                                    static_cast<double>(memory.budget);
            }
        }
        // The overlay never scales below 1.
        const float scale = std::max(ImGuiCompat::ViewportDpiScale(viewport, ui.dpiScale), 1.0f);
        DrawStatsOverlay(ImGuiCompat::ForegroundDrawList(viewport),
                         ImVec2(viewport->WorkPos.x + 10.0f, viewport->WorkPos.y + 10.0f), stats,
                         MakeOverlayLayout(scale, theme.active), PackedColor(theme.active.PerfOverlayFontColor));
    }
    if (view.modeFlash > 0.0f && viewport != nullptr) {
        // The flash shrinks by each frame's time and stops at 0, so the 0.25 s set on a mode
        // change lasts about 15 frames at 60 fps.
        view.modeFlash = std::max(0.0f, view.modeFlash - ImGui::GetIO().DeltaTime);
        ImGuiCompat::ForegroundDrawList(viewport)->AddRect(
            viewport->WorkPos,
            ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y),
            ModeFlashColor(view.mode, view.modeFlash), 0.0f, 0, 3.0f);
    }
}

ImU32 ModeFlashColor(int mode, float flashSeconds) {
    // Alpha is seconds × 4 × 0.35: 0.35 at the 0.25 s start, fading linearly to 0; Scene keeps
    // this cyan, Demo turns blue and PostFx orange.
    ImVec4 color(0.0f, 0.75f, 0.75f, flashSeconds * 4.0f * 0.35f);
    if (mode == EditorMode::Demo) {
        color = ImVec4(0.2f, 0.6f, 1.0f, color.w);
    } else if (mode == EditorMode::PostFx) {
        color = ImVec4(1.0f, 0.6f, 0.2f, color.w);
    }
    return ImGui::ColorConvertFloat4ToU32(color);
}

void QuorvalinIDE::EndUiFrame() {
    if (!ui.initialized || ui.context == nullptr) {
        return;
    }
    // Closes the frame begun in DrawFrame; its draw data is what RenderIdeUiDrawData records.
    ImGui::Render();
}

// [SECTION] Shared helpers --------------------------------------------------------------

void QuorvalinIDE::AppendConsoleLine(const std::string& text) {
    // Only the newest 400 lines are kept.
    console.lines.push_back(text);
    KeepNewest(console.lines, ConsoleState::kMaxLines);
}

void QuorvalinIDE::SelectScene(int index) {
    // An index past the end is ignored; a negative one is accepted and sets both selections to it
    // with placeholder text.
    if (index >= static_cast<int>(content.scenes.size())) {
        return;
    }
    content.selectedScene = index;
    content.editedScene = index;
    editorState.editorText =
        index < 0 ? std::string("// No Active Scene") : content.scenes[static_cast<std::size_t>(index)].code;
    editors.shader.SetText(editorState.editorText);
    // Switching scene marks the text Clean, since it is the scene's stored code.
    editorState.compileStatus = CompileStatus::Clean;
}

void QuorvalinIDE::SelectPostEffect() {
    const int index = postFxDrafts.selectedPass;
    if (index >= 0 && index < static_cast<int>(postFxDrafts.passes.size())) {
        const PostFxPass& pass = postFxDrafts.passes[static_cast<std::size_t>(index)];
        editorState.editorText = pass.code;
        // A pass still flagged for compilation shows as Dirty; an index out of range shows
        // placeholder text.
        editorState.compileStatus = pass.needsCompile ? CompileStatus::Dirty : CompileStatus::Clean;
    } else {
        editorState.editorText = "// No post fx selected";
        editorState.compileStatus = CompileStatus::Clean;
    }
    editors.shader.SetText(editorState.editorText);
    // Diagnostics belonged to the text just replaced, so they are dropped.
    editorState.diagnostics.clear();
}

void QuorvalinIDE::SelectComputeEffect() {
    const int index = postFxDrafts.selectedCompute;
    if (index >= 0 && index < static_cast<int>(postFxDrafts.computeEffects.size())) {
        const ComputeEffect& effect = postFxDrafts.computeEffects[static_cast<std::size_t>(index)];
        editorState.editorText = effect.code;
        editorState.compileStatus = effect.needsCompile ? CompileStatus::Dirty : CompileStatus::Clean;
    } else {
        editorState.editorText = "// No compute effect selected";
        editorState.compileStatus = CompileStatus::Clean;
    }
    editors.shader.SetText(editorState.editorText);
    editorState.diagnostics.clear();
}

// Pushes the numeric font at its own size; both this and PopCodeFont test the same pointer, so a
// push and its pop always pair up.
void QuorvalinIDE::PushCodeFont() {
    if (fonts.numeric != nullptr) {
        ImGuiCompat::PushFontAtOwnSize(fonts.numeric);
    }
}

void QuorvalinIDE::PopCodeFont() {
    if (fonts.numeric != nullptr) {
        ImGui::PopFont();
    }
}

float QuorvalinIDE::NumericFieldWidth(float requested) {
    PushCodeFont();
    // The font is pushed only to measure: the minimum fits "000.0" in the numeric font plus frame
    // padding on both sides.
    const float minimum = 2.0f * ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize("000.0").x;
    PopCodeFont();
    // Zero or a negative request gives the minimum; a positive one below it is raised to it.
    const float width = requested > 0.0f ? std::max(requested, minimum) : minimum;
    ImGui::SetNextItemWidth(width);
    return width;
}

void QuorvalinIDE::PollBuildCompletion() {
    // The acquire load makes writes done before a release store of the flag visible here;
    // buildRunning is cleared once the flag is seen.
    if (build.buildRunning && build.buildFinished.load(std::memory_order_acquire)) {
        build.buildRunning = false;
    }
}

}  // namespace Quorvalin
