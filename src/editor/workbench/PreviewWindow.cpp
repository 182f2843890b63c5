// PreviewWindow.cpp: the docked "Preview" window and the borderless
// full-screen preview: the aspect and full-screen resolution choices, the
// preview target sized for them each frame, and its image fitted and centred
// over the theme's window background; the "Export Video" tab and the
// ubershader viewer's button and popup.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PreviewFitting.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace Quorvalin {

namespace {

constexpr std::array<const char*, 4> kAspectItems = {"16:9", "1:1", "16:10", "4:3"};

// Background over the whole region and the image (or an empty space) centred in it.
void DrawFitted(const ThemeColors& theme, const PreviewTarget& target, bool showImage, ImVec2 region,
                PreviewSize fitted) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto& background = theme.WindowBackground;
    const float alpha = std::clamp(theme.PanelOpacity, 0.0f, 1.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(
        origin, ImVec2(origin.x + region.x, origin.y + region.y),
        ImGui::ColorConvertFloat4ToU32(ImVec4(background[0], background[1], background[2], alpha)));
    ImGui::SetCursorScreenPos(ImVec2(origin.x + (region.x - fitted.width) * 0.5f,
                                     origin.y + (region.y - fitted.height) * 0.5f));
    const ImVec2 size(fitted.width, fitted.height);
    if (showImage && target.texture && target.textureId != 0) {
        ImGui::Image(ImGuiCompat::TextureIdFromGpuHandle(target.textureId), size, ImVec2(0, 0), ImVec2(1, 1));
    } else {
        ImGui::Dummy(size);
    }
    // Back to the corner, and one item of the whole region so nothing scrolls.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(region);
}

TargetSize ExportSize(const VideoExportState& state) {
    return {std::max(state.width, 1u), std::max(state.height, 1u)};
}

}  // namespace

void QuorvalinIDE::DrawPreviewWindow() {
    ImGui::Begin("Preview");
    if (ImGui::BeginTabBar("##PreviewWindowTabs")) {
        if (ImGui::BeginTabItem("Preview")) {
            const float available = ImGui::GetContentRegionAvail().x;
            const bool wide = available >= 760.0f;
            const float comboWidth =
                wide ? std::clamp((available - 230.0f) * 0.5f, 120.0f, 260.0f) : std::clamp(available, 160.0f, 320.0f);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Aspect");
            if (wide) {
                ImGui::SameLine();
            }
            ImGui::SetNextItemWidth(comboWidth);
            int item = ProjectOrderFromIdeAspect(view.previewAspect);
            if (ImGui::Combo("##AspectRatio", &item, kAspectItems.data(), static_cast<int>(kAspectItems.size()))) {
                view.previewAspect = IdeAspectFromProjectOrder(item);
            }
            if (wide) {
                ImGui::SameLine();
            }
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Fullscreen 3D");
            if (wide) {
                ImGui::SameLine();
            }
            std::array<std::string, kFullscreenResolutionCount> labels;
            std::array<const char*, kFullscreenResolutionCount> items{};
            for (int index = 0; index < kFullscreenResolutionCount; ++index) {
                if (index == 0) {
                    labels[0] = "full";
                } else {
                    const std::uint32_t width = FullscreenResolutionWidth(index);
                    char text[32];
                    std::snprintf(text, sizeof text, "%ux%d", width, AspectHeightForWidth(width, view.previewAspect));
                    labels[static_cast<std::size_t>(index)] = text;
                }
                items[static_cast<std::size_t>(index)] = labels[static_cast<std::size_t>(index)].c_str();
            }
            ImGui::SetNextItemWidth(comboWidth);
            int resolution = ValidFullscreenResolutionIndex(view.fullscreenRenderResolution);
            if (ImGui::Combo("##Fullscreen3DResolution", &resolution, items.data(), kFullscreenResolutionCount)) {
                view.fullscreenRenderResolution = static_cast<std::uint8_t>(ValidFullscreenResolutionIndex(resolution));
            }
            if (view.mode == EditorMode::Demo) {
                if (wide) {
                    ImGui::SameLine();
                }
                const float buttonWidth = wide ? std::clamp(ImGui::GetContentRegionAvail().x, 180.0f, 300.0f)
                                               : std::clamp(available, 200.0f, 320.0f);
                if (PanelIconButton("ViewUbershader", 0xE03F, "View Ubershader",
                                    "Open current ubershader source and compile diagnostics",
                                    ImVec2(buttonWidth, 0.0f))) {
                    OpenUbershaderViewer();
                }
                RecordPanelItem("ViewUbershader");
            }
            ImGui::Separator();

            const ImVec2 region = ImGui::GetContentRegionAvail();
            const PreviewSize fitted = FitPreview({region.x, region.y}, AspectRatioValue(view.previewAspect));
            const TargetSize size = videoExport.exporting
                                        ? ExportSize(videoExport)
                                        : PreviewTargetSize(fitted, view.fullscreenRenderResolution,
                                                            view.previewAspect, true);
            ResizePreviewTarget(size.width, size.height);
            DrawFitted(theme.active, gpu.previewTarget, true, region, fitted);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Export Video")) {
            DrawExportVideoTab();
            if (videoExport.exporting) {
                const TargetSize size = ExportSize(videoExport);
                ResizePreviewTarget(size.width, size.height);
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    DrawUbershaderViewer();
    ImGui::End();
}

void QuorvalinIDE::DrawPreviewFullscreen() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGuiCompat::SetNextWindowOnMainViewport();
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiCompat::kNoDockingFlag;
    ImGui::Begin("Preview Fullscreen", nullptr, flags);
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const PreviewSize fitted = FitPreview({region.x, region.y}, AspectRatioValue(view.previewAspect));
    const TargetSize size = videoExport.exporting
                                ? ExportSize(videoExport)
                                : PreviewTargetSize(fitted, view.fullscreenRenderResolution, view.previewAspect, false);
    ResizePreviewTarget(size.width, size.height);
    const int selected = content.selectedScene;
    const bool hasImage =
        view.mode == EditorMode::Demo
            ? static_cast<bool>(gpu.previewTarget.texture)
            : selected >= 0 && selected < static_cast<int>(content.scenes.size()) &&
                  static_cast<bool>(content.scenes[static_cast<std::size_t>(selected)].pipelineState);
    DrawFitted(theme.active, gpu.previewTarget, hasImage && gpu.previewPass != nullptr, region, fitted);
    ImGui::End();
}

}  // namespace Quorvalin
