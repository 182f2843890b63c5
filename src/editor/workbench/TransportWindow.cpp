// TransportWindow.cpp: the "Transport" window: the brand text, play/pause
// and stop with their Alt+Space / Alt+X shortcuts, the Demo mode's compile of
// every scene and post effect before playing, and the readout of time, beat,
// tempo and the demo's compiled size.
#include "audio/AudioPlayer.h"
#include "editor/shadereditor/CompiledSize.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/SceneLibrary.h"
#include "editor/workbench/TransportText.h"
#include "platform/ImGuiCompat.h"

#include <imgui.h>

#include <string>
#include <vector>

namespace Quorvalin {

namespace {

constexpr float kButtonWidth = 138.0f;

void DrawBrandText(QuorvalinIDE& ide) {
    ImFont* font = ide.fonts.brand;
    // Without the brand font, nothing is drawn.
    if (font == nullptr) {
        return;
    }
    const char* text = "QUORVALIN";
    const float size = ImGuiCompat::FontOwnSize(font);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
    // The text is right-aligned to the content region's right edge, at the top of the content
    // area.
    const ImVec2 position(ImGuiCompat::ContentRegionRightEdge() - extent.x,
                          ImGui::GetWindowPos().y + ImGui::GetWindowContentRegionMin().y);
    ImGui::GetWindowDrawList()->AddText(font, size, position,
                                        ImGui::ColorConvertFloat4ToU32(ToImVec4(ide.theme.active.LogoFontColor)),
                                        text);
}

// Compiles every scene and post effect that needs it, in scene order. The
// first failure sends the user to its editor with its messages; false then.
bool CompileDemoForPlay(QuorvalinIDE& ide) {
    for (int i = 0; i < static_cast<int>(ide.content.scenes.size()); ++i) {
        Scene& scene = ide.content.scenes[static_cast<std::size_t>(i)];
        // A scene is compiled when it is marked for compile or has no pipeline state. Compiling
        // stops at the first failure, so later scenes and passes stay as they were.
        if ((scene.needsCompile || !scene.pipelineState) && !ide.CompileScene(i)) {
            ide.view.mode = EditorMode::Scene;
            ide.SelectScene(i);
            ide.CompileScene(i);  // again, now selected: the editor shows its status and messages
            return false;
        }
        for (PostFxPass& pass : scene.postfx) {
            // A pass that is already compiled and not marked for compile is skipped.
            if (!pass.needsCompile && pass.pipelineState) {
                continue;
            }
            std::vector<std::string> errors;
            if (ide.CompilePostFxPass(pass, errors)) {
                continue;
            }
            PostFxDrafts& drafts = ide.postFxDrafts;
            ide.view.mode = EditorMode::PostFx;
            if (drafts.sourceScene != i) {
                // A new source brings its own compute chain: the old drafts
                // belong to another scene.
                drafts.computeEffects = ChainCopy(scene.compute);
            }
            drafts.sourceScene = i;
            drafts.passes = ChainCopy(scene.postfx);
            // The first pass is selected, or -1 when the scene has no post effects.
            drafts.selectedPass = drafts.passes.empty() ? -1 : 0;
            drafts.selectedCompute = -1;
            ide.SelectPostEffect();
            // The error status and the messages replace the diagnostics. Each message becomes an
            // entry with 0 in its two numeric fields.
            ide.editorState.compileStatus = CompileStatus::Error;
            ide.editorState.diagnostics.clear();
            for (const std::string& error : errors) {
                ide.editorState.diagnostics.push_back({0, 0, error});
            }
            return false;
        }
    }
    return true;
}

void TogglePlay(QuorvalinIDE& ide) {
    TransportState& transport = ide.transport;
    AudioPlayer* player = ide.gpu.audioPlayer;
    const bool demo = ide.view.mode == EditorMode::Demo;
    // State 1 is playing, 2 paused and 0 stopped. Pausing returns early, with no compile.
    if (transport.state == 1) {
        transport.state = 2;
        if (player != nullptr) {
            player->Pause();
        }
        if (demo) {
            ide.AppendConsoleLine("[pause] Transport paused");
        }
        return;
    }
    // Only Demo mode compiles before playing. A failure leaves the transport state untouched.
    if (demo && !CompileDemoForPlay(ide)) {
        return;
    }
    ide.console.playbackDisabled = false;
    if (demo) {
        ide.compiledSize.bytes = DemoCompiledSize(ide.content.scenes, ide.content.track);
        // A total of 0 counts as not computed, so the readout hides it.
        ide.compiledSize.computed = ide.compiledSize.bytes != 0;
    }
    // Starting from a stop rewinds to the beginning: the transition is cleared (and, in Demo mode,
    // the scene), and the music stops. Resuming from a pause skips all of this and keeps the
    // position.
    if (transport.state == 0) {
        ide.ResetTransportPosition();
        ide.ClearTransition(demo);
        ide.StopMusic();
        if (demo) {
            ide.SeekToRow(0);  // row 0's scene and music
        }
    }
    transport.state = 1;
    transport.lastClock = 0.0;
    if (demo) {
        ide.AppendConsoleLine("[play] Transport playing");
    }
    const int music = ide.content.currentMusicClip;
    // Play only resumes a valid current clip, which in Demo mode SeekToRow has just loaded for row
    // 0.
    if (player != nullptr && music >= 0 && music < static_cast<int>(ide.content.audioClips.size())) {
        player->Play();
    }
}

void StopTransport(QuorvalinIDE& ide) {
    const bool demo = ide.view.mode == EditorMode::Demo;
    // Stop works from any state, and in Demo mode it also clears the shown scene.
    ide.transport.state = 0;
    ide.ResetTransportPosition();
    ide.ClearTransition(demo);
    ide.StopMusic();
    if (demo) {
        ide.AppendConsoleLine("[stop] Transport stopped");
    }
}

void ReadoutLabel(QuorvalinIDE& ide, const char* text) {
    // Each label follows the previous item on the same line, in the code font.
    ImGui::SameLine();
    ide.PushCodeFont();
    ImGui::TextUnformatted(text);
    ide.PopCodeFont();
}

}  // namespace

void QuorvalinIDE::DrawTransportWindow() {
    ImGui::Begin("Transport", nullptr,
                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);
    DrawBrandText(*this);

    bool togglePressed = false;
    bool stopPressed = false;
    // The shortcuts are ignored while a text field takes input, and they need Alt to be held.
    if (!ImGui::GetIO().WantTextInput && ImGuiCompat::HeldModifiers().alt) {
        togglePressed = ImGuiCompat::IsKeyPressed(ImGuiCompat::Key::Space, false);
        stopPressed = ImGuiCompat::IsKeyPressed(ImGuiCompat::Key::X, false);
    }

    const int selected = content.selectedScene;
    // The disabled flag lifts by itself once the selected scene has a pipeline state, needs no
    // compile, and the editor's status is not Error.
    if (console.playbackDisabled && selected >= 0 && selected < static_cast<int>(content.scenes.size())) {
        const Scene& scene = content.scenes[static_cast<std::size_t>(selected)];
        if (scene.pipelineState && !scene.needsCompile && editorState.compileStatus != CompileStatus::Error) {
            console.playbackDisabled = false;
        }
    }

    const bool disabled = console.playbackDisabled;
    const bool playing = transport.state == 1;
    ImGui::BeginDisabled(disabled);
    // Pause shares the steppers' minus: the icon font has no pictogram of its own for it.
    togglePressed |= PanelIconButton("TransportPlayPause", playing ? kIconDecrease : kIconPlay,
                                     playing ? "Pause" : "Start", "Toggle transport (Alt+Space)",
                                     ImVec2(kButtonWidth, 0.0f));
    ImGui::EndDisabled();
    RecordPanelItem("TransportPlayPause");
    // AllowWhenDisabled is needed, or a disabled button would show no tooltip.
    if (disabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        ImGui::SetTooltip("Playback disabled: compile active shader successfully to re-enable");
    }
    // The Alt+Space shortcut respects the disabled state too. Stop below has no such check, so it
    // always works.
    if (togglePressed && !disabled) {
        TogglePlay(*this);
    }

    ImGui::SameLine();
    stopPressed |= PanelIconButton("TransportStop", kIconStop, "Stop", "Stop transport (Alt+X)",
                                   ImVec2(kButtonWidth, 0.0f));
    RecordPanelItem("TransportStop");
    if (stopPressed) {
        StopTransport(*this);
    }

    const TransportReadout readout = MakeTransportReadout(transport, content.track.len);
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(14.0f, 0.0f));
    ReadoutLabel(*this, "Time:");
    ReadoutLabel(*this, readout.time.c_str());
    ReadoutLabel(*this, "Beat:");
    ReadoutLabel(*this, readout.beat.c_str());
    if (!readout.rows.empty()) {
        ReadoutLabel(*this, "/");
        ReadoutLabel(*this, readout.rows.c_str());
    }
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(10.0f, 0.0f));
    ReadoutLabel(*this, "BPM:");
    ReadoutLabel(*this, readout.bpm.c_str());
    if (view.mode == EditorMode::Demo && compiledSize.computed) {
        ImGui::SameLine();
        ImGui::TextDisabled("Compiled: %s", FormatCompiledSize(compiledSize.bytes).c_str());
    }
    ImGui::End();
}

}  // namespace Quorvalin
