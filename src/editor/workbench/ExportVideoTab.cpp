// ExportVideoTab.cpp: the preview window's "Export Video" tab: the export
// size, frame rate and length, the export and Cancel buttons, and the
// export's status line. The export itself is in PreviewExport.cpp.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/VideoExport.h"
#include "platform/Dialogs.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>

namespace Quorvalin {

void QuorvalinIDE::DrawExportVideoTab() {
    VideoExportState& state = videoExport;
    const float available = ImGui::GetContentRegionAvail().x;
    const bool wide = available >= 760.0f;
    const float narrowWidth = std::clamp(available, 160.0f, 320.0f);
    auto label = [&](const char* text) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(text);
        if (wide) {
            ImGui::SameLine();
        }
    };

    label("Resolution");
    ImGui::SetNextItemWidth(wide ? std::clamp(available * 0.28f, 140.0f, 240.0f) : narrowWidth);
    state.resolutionIndex = std::clamp(state.resolutionIndex, 0, static_cast<int>(kExportResolutions.size()) - 1);
    std::array<const char*, kExportResolutions.size()> resolutions{};
    std::transform(kExportResolutions.begin(), kExportResolutions.end(), resolutions.begin(),
                   [](const ExportResolution& r) { return r.label; });
    ImGui::Combo("##PreviewExportResolution", &state.resolutionIndex, resolutions.data(),
                 static_cast<int>(resolutions.size()));
    if (wide) {
        ImGui::SameLine();
    }

    label("FPS");
    ImGui::SetNextItemWidth(wide ? 90.0f : narrowWidth);
    state.frameRateIndex = std::clamp(state.frameRateIndex, 0, static_cast<int>(kExportFrameRates.size()) - 1);
    ImGui::Combo("##PreviewExportFps", &state.frameRateIndex, kExportFrameRateLabels.data(),
                 static_cast<int>(kExportFrameRateLabels.size()));
    if (wide) {
        ImGui::SameLine();
    }

    ImGui::Checkbox("Full timeline", &state.fullTimeline);
    if (!state.fullTimeline) {
        if (wide) {
            ImGui::SameLine();
        }
        label("Seconds");
        ImGui::SetNextItemWidth(wide ? 100.0f : narrowWidth);
        if (ImGui::InputFloat("##PreviewExportSeconds", &state.seconds, 0.0f, 0.0f, "%.1f")) {
            state.seconds = std::clamp(state.seconds, 0.1f, 3600.0f);
        }
    }

    ImGui::Spacing();
    const bool busy = state.exporting || state.encoding;
    ImGui::BeginDisabled(busy);
    const bool exportPressed = PanelIconButton("PreviewExportVideo", kIconSave, "Export Preview Video",
                                               "Export timeline preview to MP4 using ffmpeg", ImVec2(260.0f, 0.0f));
    RecordPanelItem("PreviewExportVideo");
    ImGui::EndDisabled();
    if (exportPressed) {
        platform::FileDialog dialog;
        dialog.filterName = "MP4 Video (*.mp4)";
        dialog.filterPattern = "*.mp4";
        dialog.initialName = "preview_export.mp4";
        dialog.allFilesFilter = true;
        if (const std::optional<std::string> chosen = platform::SaveFileDialog(identity.window, dialog)) {
            const ExportResolution& size = kExportResolutions[static_cast<std::size_t>(state.resolutionIndex)];
            state.status.clear();
            if (!StartPreviewExport(WithMp4WhenNoDot(*chosen), size.width, size.height,
                                    kExportFrameRates[static_cast<std::size_t>(state.frameRateIndex)]) &&
                state.status.empty()) {
                state.status = "Failed to start preview export.";
            }
        }
    }
    if (state.exporting) {
        ImGui::SameLine();
        const bool cancel = PanelIconButton("PreviewExportCancel", kIconClose, "Cancel", "Cancel preview video export",
                                            ImVec2(140.0f, 0.0f));
        RecordPanelItem("PreviewExportCancel");
        if (cancel) {
            ResetPreviewExport(true);
            state.status = "Preview export canceled.";
        }
    }
    if (!state.status.empty()) {
        ImGui::TextWrapped("%s", state.status.c_str());
    }
}

}  // namespace Quorvalin
