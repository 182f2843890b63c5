// AudioLibraryWindow.cpp: the "Audio Library" window: adding sound files to
// the project through the open dialog, each clip's type and tempo, and
// deleting clips (the current music index and the track entries' music and
// one-shot clips follow, so each still names the clip it named).
#include "audio/AudioPlayer.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/ClipRemoval.h"
#include "platform/Dialogs.h"

#include <imgui.h>

#include <string>

namespace Quorvalin {

namespace {

// The text after the last '\' or '/' of `path`, or all of it.
std::string ClipNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void QuorvalinIDE::DrawAudioLibrary() {
    ImGui::Begin("Audio Library");
    if (PanelIconButton("AddAudioFile", kIconAddFile, "Add Audio", "Add audio file", ImVec2(276.0f, 0.0f))) {
        platform::FileDialog dialog;
        // The formats the audio engine decodes (FLAC as well, after the usual three).
        dialog.filterName = "Audio";
        dialog.filterPattern = "*.mp3;*.wav;*.ogg;*.flac";
        dialog.allFilesFilter = true;
        dialog.allFilesName = "All";
        dialog.pathCapacity = 260;
        if (const std::optional<std::string> chosen = platform::OpenFileDialog(HWND{}, dialog)) {
            AudioClip clip;
            clip.path = ImportAssetIntoProject(*chosen);
            clip.name = ClipNameOf(clip.path);
            clip.type = 0;
            clip.bpm = 120.0f;
            content.audioClips.push_back(clip);
        }
    }
    RecordPanelItem("AddAudioFile");
    ImGui::Separator();

    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders;
    if (ImGui::BeginTable("AudioLibTable", 5, flags)) {
        ImGui::TableSetupColumn("ID", ImGuiTableColumnFlags_WidthFixed, 30.0f);
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 80.0f);
        ImGui::TableSetupColumn("BPM", ImGuiTableColumnFlags_WidthFixed, 60.0f);
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 120.0f);
        ImGui::TableHeadersRow();
        for (int i = 0; i < static_cast<int>(content.audioClips.size()); ++i) {
            AudioClip& clip = content.audioClips[static_cast<std::size_t>(i)];
            ImGui::PushID(i);
            ImGui::TableNextRow();

            ImGui::TableSetColumnIndex(0);
            PushCodeFont();
            ImGui::Text("%d", i);
            PopCodeFont();

            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(clip.name.c_str());
            if (ImGui::IsItemHovered()) {
                ImGui::SetTooltip("%s", clip.path.c_str());
            }

            ImGui::TableSetColumnIndex(2);
            static const char* const kTypes[] = {"Music", "OneShot"};
            int type = clip.type != 0 ? 1 : 0;
            ImGui::SetNextItemWidth(-FLT_MIN);
            if (ImGui::Combo("##Type", &type, kTypes, 2)) {
                clip.type = type;
            }
            RecordPanelItem("AudioType" + std::to_string(i));

            ImGui::TableSetColumnIndex(3);
            if (clip.type == 0) {
                ImGui::SetNextItemWidth(-FLT_MIN);
                PushCodeFont();
                ImGui::InputFloat("##BPM", &clip.bpm, 0.0f, 0.0f, "%.1f");
                PopCodeFont();
                RecordPanelItem("AudioBpm" + std::to_string(i));
            } else {
                ImGui::TextDisabled("-");
            }

            ImGui::TableSetColumnIndex(4);
            const bool remove = PanelIconButton("DeleteAudio", kIconDelete, "Delete", "Delete audio clip",
                                                ImVec2(110.0f, 0.0f));
            RecordPanelItem("DeleteAudio" + std::to_string(i));
            ImGui::PopID();
            if (remove) {
                if (view.mode == EditorMode::Demo && gpu.audioPlayer != nullptr && gpu.audioPlayer->IsPlaying()) {
                    gpu.audioPlayer->Stop();
                }
                content.currentMusicClip = ClipIndexAfterRemoval(content.currentMusicClip, i);
                RenumberTrackClips(content.track, i);
                content.audioClips.erase(content.audioClips.begin() + i);
                --i;  // the next clip has moved into this place
            }
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

}  // namespace Quorvalin
