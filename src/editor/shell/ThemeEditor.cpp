// ThemeEditor.cpp: the theme editor window: colours, scales, opacities,
// background image, "Save Theme" and "Reset to Default". Every control edits
// the active colours directly; the whole interface follows by the next frame.
#include "editor/shell/ThemeEditor.h"

#include "core/PathText.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/shell/ThemeBackground.h"
#include "platform/Dialogs.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

namespace Quorvalin {

namespace {
using T = ThemeColors;
}

const std::vector<ThemeColorGroup>& ThemeColorGroups() {
    static const std::vector<ThemeColorGroup> groups = {
        {"Global", {{"Accent Dim##LinesAccentColorDim", &T::LinesAccentColorDim}}},
        {"Controls & Buttons",
         {{"Control Bg##ControlBackground", &T::ControlBackground},
          {"Control Text##ControlFontColor", &T::ControlFontColor},
          {"Icon##IconColor", &T::IconColor},
          {"Button Icon##ButtonIconColor", &T::ButtonIconColor},
          {"Button Label##ButtonLabelColor", &T::ButtonLabelColor},
          {"Button Bg##ButtonBackgroundColor", &T::ButtonBackgroundColor}}},
        {"Panels & Tabs",
         {{"Panel Bg##PanelBackground", &T::PanelBackground},
          {"Window Bg##WindowBackground", &T::WindowBackground},
          {"Title Bg##PanelTitleBackground", &T::PanelTitleBackground},
          {"Title Text##PanelTitleFontColor", &T::PanelTitleFontColor},
          {"Active Title Bg##ActivePanelTitleColor", &T::ActivePanelTitleColor},
          {"Active Panel Bg##ActivePanelBackground", &T::ActivePanelBackground},
          {"Passive Title Bg##PassivePanelTitleColor", &T::PassivePanelTitleColor},
          {"Passive Panel Bg##PassivePanelBackground", &T::PassivePanelBackground},
          {"Active Tab Text##ActiveTabFontColor", &T::ActiveTabFontColor},
          {"Active Tab Bg##ActiveTabBackground", &T::ActiveTabBackground},
          {"Passive Tab Text##PassiveTabFontColor", &T::PassiveTabFontColor},
          {"Passive Tab Bg##PassiveTabBackground", &T::PassiveTabBackground}}},
        {"Tracker",
         {{"Heading Bg##TrackerHeadingBackground", &T::TrackerHeadingBackground},
          {"Heading Text##TrackerHeadingFontColor", &T::TrackerHeadingFontColor},
          {"Accent Beat Bg##TrackerAccentBeatBackground", &T::TrackerAccentBeatBackground},
          {"Accent Beat Text##TrackerAccentBeatFontColor", &T::TrackerAccentBeatFontColor},
          {"Beat Bg##TrackerBeatBackground", &T::TrackerBeatBackground},
          {"Beat Text##TrackerBeatFontColor", &T::TrackerBeatFontColor}}},
        {"Text & Console",
         {{"Label Text##LabelFontColor", &T::LabelFontColor},
          {"Logo Text##LogoFontColor", &T::LogoFontColor},
          {"Console Text##ConsoleFontColor", &T::ConsoleFontColor},
          {"Console Bg##ConsoleBackground", &T::ConsoleBackground},
          {"Status Text##StatusFontColor", &T::StatusFontColor}}},
        {"Performance Overlay",
         {{"Perf Text##PerfOverlayFontColor", &T::PerfOverlayFontColor},
          {"Perf Bg##PerfOverlayBackground", &T::PerfOverlayBackground},
          {"Perf Border##PerfOverlayBorder", &T::PerfOverlayBorder},
          {"Perf Bar Bg##PerfOverlayBarBackground", &T::PerfOverlayBarBackground},
          {"Perf Bar Border##PerfOverlayBarBorder", &T::PerfOverlayBarBorder},
          {"Perf Bar Text##PerfOverlayBarText", &T::PerfOverlayBarText},
          {"Perf VRAM OK##PerfOverlayVramOk", &T::PerfOverlayVramOk},
          {"Perf VRAM Warn##PerfOverlayVramWarn", &T::PerfOverlayVramWarn},
          {"Perf VRAM Crit##PerfOverlayVramCritical", &T::PerfOverlayVramCritical}}},
    };
    return groups;
}

const std::vector<ThemeScaleGroup>& ThemeScaleGroups() {
    static const std::vector<ThemeScaleGroup> groups = {
        {"Primary UI",
         {{"Control Scale##ControlFontScale", &T::ControlFontScale}, {"Menu Scale##MenuFontScale", &T::MenuFontScale}}},
        {"Editor & Tracker",
         {{"Numeric Scale##NumericFontScale", &T::NumericFontScale}, {"Code Scale##CodeFontScale", &T::CodeFontScale}}},
        {"Console & Status",
         {{"Console Scale##ConsoleFontScale", &T::ConsoleFontScale},
          {"Status Scale##StatusFontScale", &T::StatusFontScale}}},
        {"Brand", {{"Logo Scale##LogoFontScale", &T::LogoFontScale}}},
    };
    return groups;
}

std::string StoredBackgroundPath(const std::string& chosen, const std::string& applicationRoot) {
    namespace fs = std::filesystem;
    const fs::path path = PathFromUtf8(chosen).lexically_normal();
    const std::string absolute = PathToUtf8(fs::path(path).make_preferred());
    std::error_code error;
    const fs::path canonicalPath = fs::weakly_canonical(path, error);
    if (error) {
        return absolute;
    }
    const fs::path canonicalRoot = fs::weakly_canonical(PathFromUtf8(applicationRoot), error);
    if (error || applicationRoot.empty()) {
        return absolute;
    }
    const fs::path relative = canonicalPath.lexically_relative(canonicalRoot);
    if (relative.empty() || relative == "." || *relative.begin() == "..") {
        return absolute;
    }
    const std::u8string generic = relative.generic_u8string();
    return std::string(generic.begin(), generic.end());
}

void SaveEditedTheme(QuorvalinIDE& ide, const std::string& name) {
    if (name.empty()) {
        return;
    }
    ide.UpsertTheme(name, ide.theme.active);
    ide.theme.activeName = name;
    ide.SaveThemes();
}

void ResetThemeToDefault(QuorvalinIDE& ide) {
    ThemeColors colors;
    const auto& themes = ide.theme.themes;
    const auto voltwave =
        std::find_if(themes.begin(), themes.end(), [](const UiTheme& entry) { return entry.name == "Voltwave"; });
    if (voltwave != themes.end()) {
        colors = voltwave->colors;
    }
    ide.theme.active = colors;
    ide.theme.activeName = "Voltwave";
    ide.ApplyTheme();
    ide.SaveThemes();
}

void BrowseForBackgroundImage(QuorvalinIDE& ide) {
    namespace fs = std::filesystem;
    const std::string& root = ide.identity.applicationRoot;
    platform::FileDialog dialog;
    dialog.filterName = "Image Files (*.png;*.jpg;*.jpeg;*.bmp;*.tga;*.ppm)";
    dialog.filterPattern = "*.png;*.jpg;*.jpeg;*.bmp;*.tga;*.ppm";
    dialog.allFilesFilter = true;
    if (!ide.theme.active.BackgroundImage.empty()) {
        dialog.initialName = ResolveBackgroundImagePath(ide.theme.active.BackgroundImage, root);
    }
    dialog.initialFolder = PathToUtf8((PathFromUtf8(root) / "editor_assets" / "themes").lexically_normal());
    // The main viewport is the IDE's own window.
    const std::optional<std::string> chosen = platform::OpenFileDialog(ide.identity.window, dialog);
    if (!chosen || chosen->empty()) {
        return;
    }
    ide.theme.active.BackgroundImage = StoredBackgroundPath(*chosen, root);
}

void QuorvalinIDE::DrawThemeEditor() {
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    if (theme.editorOpenRequest) {
        ImGui::OpenPopup("Theme Editor");
        theme.editorOpenRequest = false;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float d = ImGuiCompat::ViewportDpiScale(viewport, ui.dpiScale);
    if (viewport != nullptr) {
        ImGui::SetNextWindowSizeConstraints(ImVec2(800.0f * d, 600.0f * d),
                                            ImVec2(viewport->Size.x * 0.95f, viewport->Size.y * 0.95f));
        ImGui::SetNextWindowSize(ImVec2(820.0f * d, 620.0f * d), ImGuiCond_Appearing);
    }
    if (!ImGui::BeginPopupModal("Theme Editor", nullptr, ImGuiWindowFlags_NoCollapse)) {
        return;
    }
    ImFont* small = fonts.codeBySize[0];
    if (small != nullptr) {
        ImGuiCompat::PushFontAtOwnSize(small);
    }
    ThemeColors& c = theme.active;

    ImGui::TextUnformatted("Theme name");
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputText("##ThemeName", theme.editorNameBuffer.data(), theme.editorNameBuffer.size());

    std::array<char, 512> path{};
    const std::size_t length = std::min(c.BackgroundImage.size(), path.size() - 1);
    std::memcpy(path.data(), c.BackgroundImage.data(), length);
    ImGui::SetNextItemWidth(240.0f);
    if (ImGui::InputText("BackgroundImage", path.data(), path.size())) {
        c.BackgroundImage = path.data();
    }
    ImGui::SameLine();
    if (ImGui::Button("Browse...")) {
        BrowseForBackgroundImage(*this);
    }
    ImGui::TextDisabled("Relative paths resolve from app root (e.g. editor_assets/themes/tile.png)");
    for (const auto& [label, field] : {std::pair{"ControlOpacity", &T::ControlOpacity},
                                       std::pair{"PanelOpacity", &T::PanelOpacity},
                                       std::pair{"PanelHeadingOpacity", &T::PanelHeadingOpacity}}) {
        ImGui::SetNextItemWidth(240.0f);
        ImGui::SliderFloat(label, &(c.*field), 0.15f, 1.0f, "%.2f");
    }

    ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiDir buttonPosition = style.ColorButtonPosition;
    style.ColorButtonPosition = ImGuiDir_Left;
    ImGuiCompat::SeparatorText("Theme Contexts");
    if (ImGui::BeginTable("ThemeContextColumns", 2, ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("Colors", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("Font Scale", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        const float height =
            std::max(320.0f, ImGui::GetContentRegionAvail().y - (ImGui::GetFrameHeightWithSpacing() + 12.0f));
        ImGui::TableNextColumn();
        ImGuiCompat::BeginChild("ThemeColorList", ImVec2(0.0f, height), true, ImGuiWindowFlags_None);
        const ImGuiColorEditFlags flags = ImGuiColorEditFlags_InputRGB | ImGuiColorEditFlags_DisplayRGB |
                                          ImGuiColorEditFlags_Uint8 | ImGuiColorEditFlags_AlphaBar |
                                          ImGuiColorEditFlags_AlphaPreviewHalf;
        for (const ThemeColorGroup& group : ThemeColorGroups()) {
            ImGuiCompat::SeparatorText(group.title);
            for (const ThemeColorEditor& editor : group.editors) {
                ImGui::SetNextItemWidth(200.0f * d);
                ImGui::ColorEdit4(editor.label, (c.*editor.field).data(), flags);
            }
        }
        ImGui::EndChild();
        ImGui::TableNextColumn();
        ImGuiCompat::BeginChild("ThemeScaleList", ImVec2(0.0f, height), true, ImGuiWindowFlags_None);
        for (const ThemeScaleGroup& group : ThemeScaleGroups()) {
            ImGuiCompat::SeparatorText(group.title);
            for (const ThemeScaleSlider& slider : group.sliders) {
                ImGui::SetNextItemWidth(200.0f * d);
                ImGui::SliderFloat(slider.label, &(c.*slider.field), 0.5f, 2.0f, "%.2f");
            }
        }
        ImGui::EndChild();
        ImGui::EndTable();
    }
    ApplyTheme();

    if (ImGui::Button("Save Theme", ImVec2(160.0f, 0.0f))) {
        SaveEditedTheme(*this, std::string(theme.editorNameBuffer.data()));
    }
    ImGui::SameLine();
    if (ImGui::Button("Reset to Default", ImVec2(200.0f, 0.0f))) {
        ResetThemeToDefault(*this);
    }
    ImGui::SameLine();
    if (ImGui::Button("Close", ImVec2(140.0f, 0.0f))) {
        ImGui::CloseCurrentPopup();
    }
    if (small != nullptr) {
        ImGui::PopFont();
    }
    style.ColorButtonPosition = buttonPosition;
    ImGui::EndPopup();
}

}  // namespace Quorvalin
