// PreviewWindow.cpp: the docked "Preview" window and the borderless
// full-screen preview: the aspect and full-screen resolution choices, the
// preview target sized for them each frame, its image fitted and centred
// over the theme's window background, the Scene mode's overlay of the
// recent key chords, the "Export Video" tab and the ubershader viewer's
// button and popup.
#include "editor/shell/QuorvalinIDE.h"

#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IconGlyphs.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "editor/workbench/PreviewFitting.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace Quorvalin {

namespace {

// In project order; the combo's index is converted with IdeAspectFromProjectOrder and
// ProjectOrderFromIdeAspect.
constexpr std::array<const char*, 4> kAspectItems = {"16:9", "1:1", "16:10", "4:3"};

// Background over the whole region starting at `origin` and the image (or an
// empty space) centred in it.
void DrawFitted(const ThemeColors& theme, const PreviewTarget& target, bool showImage, ImVec2 origin,
                ImVec2 region, PreviewSize fitted) {
    const auto& background = theme.WindowBackground;
    // The background's opacity follows the theme's panel opacity, kept within 0 to 1.
    const float alpha = std::clamp(theme.PanelOpacity, 0.0f, 1.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(
        origin, ImVec2(origin.x + region.x, origin.y + region.y),
        ImGui::ColorConvertFloat4ToU32(ImVec4(background[0], background[1], background[2], alpha)));
    // Centres the fitted size in the region: region 1000x400 with fitted 711x400 puts the image
    // 144.5 px in from the left.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + (region.x - fitted.width) * 0.5f,
                                     origin.y + (region.y - fitted.height) * 0.5f));
    const ImVec2 size(fitted.width, fitted.height);
    // Needs both the texture and its shader-visible id; otherwise a Dummy of the same size keeps
    // the layout identical.
    if (showImage && target.texture && target.textureId != 0) {
        ImGui::Image(ImGuiCompat::TextureIdFromGpuHandle(target.textureId), size, ImVec2(0, 0), ImVec2(1, 1));
    } else {
        ImGui::Dummy(size);
    }
}

// Back to the region's corner, and one item of the whole region so the
// window does not scroll.
void CoverRegion(ImVec2 origin, ImVec2 region) {
    // Returns the cursor to the corner after the image, then adds one item covering the region, so
    // the content size equals the region exactly.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(region);
}

// The recent key chords in a small window over the preview's top-left
// corner, with Copy (to the clipboard) and Clear.
void DrawScreenKeysOverlay(ImVec2 corner, ImFont* font, std::vector<std::string>& keys) {
    // A fixed 330x200 window, inset 8 px from the preview's corner and partly transparent.
    ImGui::SetNextWindowPos(ImVec2(corner.x + 8.0f, corner.y + 8.0f));
    ImGui::SetNextWindowSize(ImVec2(330.0f, 200.0f));
    ImGui::SetNextWindowBgAlpha(0.68f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiCompat::kNoDockingFlag;
    // End is called whether or not Begin returned true, as ImGui requires.
    if (ImGui::Begin("##ScreenKeysOverlay", nullptr, flags)) {
        if (font != nullptr) {
            // The push here and the pop below use the same null test, so they stay paired.
            ImGuiCompat::PushFontAtOwnSize(font);
        }
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted("Screen Keys");
        ImGui::SameLine();
        if (PanelIconButton("ScreenKeysCopy", kIconCopy, "Copy", "Copy key log", ImVec2(100.0f, 0.0f))) {
            // Joins the lines with newlines; an empty log copies the text "(empty)".
            std::string text = keys.empty() ? "(empty)" : keys.front();
            for (std::size_t i = 1; i < keys.size(); ++i) {
                text += '\n' + keys[i];
            }
            ImGui::SetClipboardText(text.c_str());
        }
        RecordPanelItem("ScreenKeysCopy");
        ImGui::SameLine();
        if (PanelIconButton("ScreenKeysClear", kIconDelete, "Clear", "Clear key log", ImVec2(100.0f, 0.0f))) {
            // The vector is the console's own history, passed by reference, so clearing it here
            // empties the log itself.
            keys.clear();
        }
        RecordPanelItem("ScreenKeysClear");
        ImGui::Separator();
        if (keys.empty()) {
            ImGui::TextDisabled("No keys yet");
        } else {
            ImGuiCompat::BeginChild("ScreenKeyLogScroll", ImVec2(0.0f, 0.0f), false,
                                    ImGuiWindowFlags_AlwaysVerticalScrollbar);
            for (const std::string& line : keys) {
                ImGui::TextUnformatted(line.c_str());
            }
            // Called after the last line on every frame, so the newest key stays in view.
            ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
        }
        if (font != nullptr) {
            ImGui::PopFont();
        }
    }
    ImGui::End();
}

// Uses the export's dimensions, with 0 raised to 1 on either side.
TargetSize ExportSize(const VideoExportState& state) {
    return {std::max(state.width, 1u), std::max(state.height, 1u)};
}

}  // namespace

void QuorvalinIDE::DrawPreviewWindow() {
    ImGui::Begin("Preview");
    if (ImGui::BeginTabBar("##PreviewWindowTabs")) {
        if (ImGui::BeginTabItem("Preview")) {
            const float available = ImGui::GetContentRegionAvail().x;
            // From 760 px the controls share one row. At 1000 px each combo gets (1000 - 230) / 2
            // = 385, clamped to 260; a narrow 500 px window gives 320.
            const bool wide = available >= 760.0f;
            const float comboWidth =
                wide ? std::clamp((available - 230.0f) * 0.5f, 120.0f, 260.0f) : std::clamp(available, 160.0f, 320.0f);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Aspect");
            if (wide) {
                ImGui::SameLine();
            }
            ImGui::SetNextItemWidth(comboWidth);
            // The stored aspect is in IDE order and is converted both ways around the combo.
            int item = ProjectOrderFromIdeAspect(view.previewAspect);
            if (ImGui::Combo("##AspectRatio", &item, kAspectItems.data(), static_cast<int>(kAspectItems.size()))) {
                view.previewAspect = IdeAspectFromProjectOrder(item);
            }
            RecordPanelItem("AspectRatio");
            if (wide) {
                ImGui::SameLine();
            }
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Fullscreen 3D");
            if (wide) {
                ImGui::SameLine();
            }
            // Rebuilt every frame because the heights depend on the current aspect. The strings
            // live in labels, so the pointers in items stay valid through Combo; index 4 at 4:3
            // reads "1920x1440".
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
            // A stored value outside 1 to 9 shows as "full", and the choice is validated again
            // before it is narrowed to uint8.
            int resolution = ValidFullscreenResolutionIndex(view.fullscreenRenderResolution);
            if (ImGui::Combo("##Fullscreen3DResolution", &resolution, items.data(), kFullscreenResolutionCount)) {
                view.fullscreenRenderResolution = static_cast<std::uint8_t>(ValidFullscreenResolutionIndex(resolution));
            }
            RecordPanelItem("Fullscreen3DResolution");
            if (view.mode == EditorMode::Demo) {
                if (wide) {
                    ImGui::SameLine();
                }
                // In the wide layout, the button takes what is left of the row, between 180 and
                // 300 px.
                const float buttonWidth = wide ? std::clamp(ImGui::GetContentRegionAvail().x, 180.0f, 300.0f)
                                               : std::clamp(available, 200.0f, 320.0f);
                if (PanelIconButton("ViewUbershader", kIconView, "View Ubershader",
                                    "Open current ubershader source and compile diagnostics",
                                    ImVec2(buttonWidth, 0.0f))) {
                    OpenUbershaderViewer();
                }
                RecordPanelItem("ViewUbershader");
            }
            ImGui::Separator();

            // Taken after the separator, so the fitted image fills only the space below the
            // controls.
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            const ImVec2 region = ImGui::GetContentRegionAvail();
            const PreviewSize fitted = FitPreview({region.x, region.y}, AspectRatioValue(view.previewAspect));
            // While exporting, the export's size wins. Otherwise the docked window passes true,
            // halving the chosen resolution.
            const TargetSize size = videoExport.exporting
                                        ? ExportSize(videoExport)
                                        : PreviewTargetSize(fitted, view.fullscreenRenderResolution,
                                                            view.previewAspect, true);
            // The target is resized every frame with the size just computed.
            ResizePreviewTarget(size.width, size.height);
            DrawFitted(theme.active, gpu.previewTarget, true, origin, region, fitted);
            // Only in Scene mode with key history on; the overlay is a separate window placed at
            // the preview's corner.
            if (view.mode == EditorMode::Scene && console.keyHistoryOn) {
                DrawScreenKeysOverlay(origin, fonts.interfaceFont, console.keyHistory);
            }
            // CoverRegion runs last, after the image and overlay have moved the cursor.
            CoverRegion(origin, region);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Export Video")) {
            DrawExportVideoTab();
            if (videoExport.exporting) {
                // Repeated here so that during an export the target keeps the export size while
                // this tab, rather than Preview, is shown.
                const TargetSize size = ExportSize(videoExport);
                ResizePreviewTarget(size.width, size.height);
            }
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    // Called every frame outside the tabs, so the viewer's popup can appear whichever tab is
    // active.
    DrawUbershaderViewer();
    ImGui::End();
}

// Fills the main viewport with no title bar, scrolling or docking, and passes docked as false, so
// the resolution is not halved.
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
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const PreviewSize fitted = FitPreview({region.x, region.y}, AspectRatioValue(view.previewAspect));
    const TargetSize size = videoExport.exporting
                                ? ExportSize(videoExport)
                                : PreviewTargetSize(fitted, view.fullscreenRenderResolution, view.previewAspect, false);
    ResizePreviewTarget(size.width, size.height);
    const int selected = content.selectedScene;
    // In Demo mode, an existing target texture is enough. In every other mode, the selected scene
    // must exist and have a pipeline state, or only the empty fitted space is drawn over the
    // background.
    const bool hasImage =
        view.mode == EditorMode::Demo
            ? static_cast<bool>(gpu.previewTarget.texture)
            : selected >= 0 && selected < static_cast<int>(content.scenes.size()) &&
                  static_cast<bool>(content.scenes[static_cast<std::size_t>(selected)].pipelineState);
    // The image is shown only when a renderer exists as well.
    DrawFitted(theme.active, gpu.previewTarget, hasImage && gpu.previewPass != nullptr, origin, region, fitted);
    CoverRegion(origin, region);
    ImGui::End();
}

}  // namespace Quorvalin
