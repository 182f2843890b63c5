// RuntimeLogWindow.cpp: the "Demo: Runtime Log" window: clearing the console,
// the auto-scroll switch, the running transition's two sides with their local
// times, and the console lines.
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/TrackPlayback.h"
#include "platform/ImGuiCompat.h"

#include <imgui.h>

namespace Quorvalin {

namespace {

void SideLine(QuorvalinIDE& ide, const char* side, int scene, double seconds) {
    ImGui::TextUnformatted(side);
    ImGui::SameLine();
    ide.PushCodeFont();
    ImGui::Text("%d", scene);
    ide.PopCodeFont();
    ImGui::SameLine();
    ImGui::TextUnformatted("time");
    ImGui::SameLine();
    ide.PushCodeFont();
    ImGui::Text("%.2f", seconds);
    ide.PopCodeFont();
}

}  // namespace

void QuorvalinIDE::DrawRuntimeLog() {
    ImGui::Begin("Demo: Runtime Log");
    if (PanelIconButton("ClearRuntimeLog", kIconDelete, "Clear Log", "Clear log", ImVec2(0.0f, 0.0f))) {
        console.lines.clear();
    }
    RecordPanelItem("ClearRuntimeLog");
    ImGui::SameLine();
    ImGui::Checkbox("Auto-scroll", &console.autoScroll);
    RecordPanelItem("RuntimeLogAutoScroll");
    ImGui::Separator();

    if (transition.active) {
        const float bpm = transport.bpm;
        const double beat = static_cast<double>(bpm) / 60.0 * transport.time;
        ImGui::Text("Transition: %s", TransitionDisplayName(transition.stem).c_str());
        SideLine(*this, "A:", transition.fromScene,
                 TransitionSideSeconds(beat, transition.fromStartBeat, transition.fromOffset, bpm));
        SideLine(*this, "B:", transition.toScene,
                 TransitionSideSeconds(beat, transition.toStartBeat, transition.toOffset, bpm));
        ImGui::Separator();
    }

    ImGui::PushStyleColor(ImGuiCol_ChildBg, ToImVec4(theme.active.ConsoleBackground));
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(theme.active.ConsoleFontColor));
    if (ImGuiCompat::BeginChild("RuntimeLog", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_HorizontalScrollbar)) {
        for (const std::string& line : console.lines) {
            ImGui::TextUnformatted(line.c_str());
        }
        // Follow new lines only while the view is at (or within 4 pixels of)
        // the bottom: scrolling up reads older lines undisturbed.
        if (console.autoScroll && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f) {
            ImGui::SetScrollHereY(1.0f);
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor(2);
    ImGui::End();
}

}  // namespace Quorvalin
