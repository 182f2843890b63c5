// MainMenu.cpp: the host window's menu bar: File, View, Theme, Device and
// Help built from item lists, then the VSync checkbox and the frame rate at
// the right; the title bar follows it (TitleBar.cpp).
#include "editor/shell/MainMenu.h"

#include "core/WideText.h"
#include "editor/buildui/BuildMenu.h"
#include "editor/shadereditor/PresetLibrary.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/QuorvalinIDE.h"
#include "platform/IdeWindow.h"
#include "platform/ImGuiCompat.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace Quorvalin {

namespace {

// Builds one clickable entry; an empty shortcut shows no shortcut text, and an empty action makes
// the entry do nothing when chosen.
MenuItemSpec Item(std::string label, std::function<void()> action, std::string shortcut = {}, bool ticked = false) {
    MenuItemSpec item;
    item.label = std::move(label);
    item.shortcut = std::move(shortcut);
    item.ticked = ticked;
    item.action = std::move(action);
    return item;
}

// A separator carries no label or action; DrawMenuItems checks the separator flag before anything
// else.
MenuItemSpec Separator() {
    MenuItemSpec item;
    item.separator = true;
    return item;
}

}  // namespace

// [SECTION] Item lists -------------------------------------------------------------

std::vector<MenuItemSpec> FileMenuItems(QuorvalinIDE& ide) {
    // The actions capture the IDE by pointer. The lists are rebuilt on each call and drawn at once
    // by DrawMenuItems, so the pointer is used within that same call.
    QuorvalinIDE* p = &ide;
    return {
        Item("New", [p] { p->NewProject(); }),
        Item("Open", [p] { p->OpenProject(); RefreshPresetLibrary(); }, "Ctrl+O"),
        Item("Save", [p] { p->SaveCurrentProject(); RefreshPresetLibrary(); }, "Ctrl+S"),
        Item("Save As...", [p] { p->SaveProjectAs(); RefreshPresetLibrary(); }),
        Item("Choose Workspace Folder...", [p] { p->ChooseWorkspaceFolder(); }),
        Separator(),
        Item("Build Packaged Demo...", [p] { MenuBuildPackagedDemo(*p); }),
        Item("Build Self-Contained Demo...", [p] { MenuBuildSelfContainedDemo(*p); }),
        Item("Build Self-Contained Screensaver...", [p] { MenuBuildScreensaver(*p); }),
        Item("Build Micro-Demo...", [p] { MenuBuildMicroDemo(*p); }),
        Item("Build Micro-Demo (Developer Overlay)...", [p] { MenuBuildMicroDemoOverlay(*p); }),
        Item("Build Settings...",
             [p] {
                 // Opening Build Settings also sets the flag asking for the build prerequisites to
                 // be checked again.
                 p->build.buildSettingsOpen = true;
                 p->build.prerequisitesRecheck = true;
             }),
        Item("Export Runtime Package...", [p] { p->ExportRuntimePackage(); }),
        Separator(),
        Separator(),
        Item("Exit",
             [p] {
                 // With no window handle, Exit does nothing.
                 if (p->identity.window != HWND{}) {
                     platform::PostCloseRequest(p->identity.window);
                 }
             },
             "Alt+F4"),
    };
}

std::vector<MenuItemSpec> ViewMenuItems(QuorvalinIDE& ide) {
    QuorvalinIDE* p = &ide;
    // The mode is read once when the list is built, so the ticks show the mode as it was before
    // any item chosen in this draw runs.
    const int mode = ide.view.mode;
    return {
        Item("Demo Mode", [p] { p->view.mode = EditorMode::Demo; }, {}, mode == EditorMode::Demo),
        Item("Scene Mode", [p] { p->view.mode = EditorMode::Scene; }, {}, mode == EditorMode::Scene),
        Item("Post FX Mode", [p] { p->view.mode = EditorMode::PostFx; }, {}, mode == EditorMode::PostFx),
    };
}

std::vector<MenuItemSpec> ThemeMenuItems(QuorvalinIDE& ide) {
    QuorvalinIDE* p = &ide;
    std::vector<MenuItemSpec> items;
    // Each theme becomes one item, in list order, ticked when its name equals the active theme's
    // name; two themes with the same name are both ticked.
    for (std::size_t i = 0; i < ide.theme.themes.size(); ++i) {
        const std::string& name = ide.theme.themes[i].name;
        items.push_back(Item(
            name,
            [p, i] {
                // The index is checked again when the action runs, so an index past the end of the
                // theme list does nothing.
                if (i >= p->theme.themes.size()) {
                    return;
                }
                // The chosen theme is copied out of the vector before its colours and name become
                // the active ones. The theme is then applied and the themes are saved.
                const UiTheme chosen = p->theme.themes[i];
                p->theme.active = chosen.colors;
                p->theme.activeName = chosen.name;
                p->ApplyTheme();
                p->SaveThemes();
            },
            {}, name == ide.theme.activeName));
    }
    items.push_back(Separator());
    items.push_back(Item("Edit Theme...", [p] {
        std::array<char, 128>& buffer = p->theme.editorNameBuffer;
        // The active name is copied into the fixed 128-byte editor buffer, cut to 127 bytes so the
        // terminator always fits. For example, a 200-byte name keeps its first 127 bytes.
        const std::size_t length = std::min(p->theme.activeName.size(), buffer.size() - 1);
        std::copy_n(p->theme.activeName.data(), length, buffer.data());
        buffer[length] = '\0';
        p->theme.editorOpenRequest = true;
    }));
    return items;
}

std::vector<MenuItemSpec> HelpMenuItems(QuorvalinIDE& ide) {
    QuorvalinIDE* p = &ide;
    return {Item("About", [p] { p->about.open = true; })};
}

std::string AdapterMemoryText(std::uint64_t bytes) {
    char text[64];
    // Dividing by 1073741824 (2^30) gives gibibytes, so 4294967296 bytes prints "4.000000" and is
    // cut to "4.00".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(bytes) / 1073741824.0);
    return std::string(text).substr(0, 4);
}

std::vector<MenuItemSpec> DeviceMenuItems(const std::vector<AdapterInfo>& adapters, int current,
                                          const std::function<void(int)>& onSwitch) {
    std::vector<MenuItemSpec> items;
    // Adapters are matched on description plus dedicated memory. The first one seen keeps its
    // entry, and a later adapter with the same pair gets no item even if its index differs.
    std::set<std::string> seen;
    for (const AdapterInfo& adapter : adapters) {
        const std::string description = Utf8FromWide(adapter.description);
        if (!seen.insert(description + "|" + std::to_string(adapter.dedicatedVideoMemory)).second) {
            continue;
        }
        const int index = static_cast<int>(adapter.index);
        // A current index of -1 ticks no adapter, so every listed adapter then gets a switch
        // action.
        const bool ticked = current != -1 && current == index;
        std::function<void()> action;
        // The ticked adapter keeps an empty action, so choosing it does not call onSwitch.
        if (!ticked) {
            action = [onSwitch, index] {
                if (onSwitch) {
                    onSwitch(index);
                }
            };
        }
        // Text after "###" is hidden and alone forms the item's identifier, so the entry keeps its
        // identity per adapter index even if the description or memory text changes.
        items.push_back(Item(description + " (" + AdapterMemoryText(adapter.dedicatedVideoMemory) +
                                 " GB)###Adapter" + std::to_string(index),
                             std::move(action), {}, ticked));
    }
    return items;
}

void DrawMenuItems(const std::vector<MenuItemSpec>& items) {
    for (const MenuItemSpec& item : items) {
        if (item.separator) {
            ImGui::Separator();
            continue;
        }
        // A shortcut is passed only when non-empty. The action runs only when the item was clicked
        // and the action is set, which skips the ticked adapter and other empty actions.
        if (ImGui::MenuItem(item.label.c_str(), item.shortcut.empty() ? nullptr : item.shortcut.c_str(),
                            item.ticked) &&
            item.action) {
            item.action();
        }
    }
}

// [SECTION] Menu bar ----------------------------------------------------------------

namespace {

// Opens a menu and widens the menus' right edge to its header.
bool BeginMenuTracked(const char* label, float& rightEdge) {
    const bool open = ImGui::BeginMenu(label);
    // After BeginMenu the last item is the menu's header, so its right edge is known whether or
    // not the menu opened.
    rightEdge = std::max(rightEdge, ImGui::GetItemRectMax().x);
    return open;
}

}  // namespace

void QuorvalinIDE::DrawMainMenuBar() {
    const float s = ui.dpiScale;
    // Both pushed style values are scaled by the DPI factor; the PopStyleVar(2) near the end
    // removes them.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * s, 3.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4.0f * s, 4.0f * s));
    if (ImGui::BeginMenuBar()) {
        // Moves the row down 2 scaled pixels and adds a 4-pixel left inset before the first menu
        // header.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f * s);
        ImGui::Dummy(ImVec2(4.0f * s, 0.0f));
        ImGui::SameLine(0.0f, 0.0f);
        ImFont* statusFont = fonts.codeBySize[1];
        // The menu font falls back to the status font, and with neither, no font is pushed.
        ImFont* menuFont = fonts.menu != nullptr ? fonts.menu : statusFont;
        if (menuFont != nullptr) {
            ImGuiCompat::PushFontAtOwnSize(menuFont);
        }
        ImGui::PushStyleColor(ImGuiCol_Text, PackedColor(theme.active.LabelFontColor));
        const float barTop = ImGui::GetCursorScreenPos().y;
        const float menusStart = ImGui::GetCursorScreenPos().x;
        float menusRight = menusStart;

        if (BeginMenuTracked("File", menusRight)) {
            DrawMenuItems(FileMenuItems(*this));
            ImGui::EndMenu();
        }
        if (BeginMenuTracked("View", menusRight)) {
            DrawMenuItems(ViewMenuItems(*this));
            ImGui::EndMenu();
        }
        if (BeginMenuTracked("Theme", menusRight)) {
            DrawMenuItems(ThemeMenuItems(*this));
            ImGui::EndMenu();
        }
        if (BeginMenuTracked("Device", menusRight)) {
            DrawDeviceMenu();
            ImGui::EndMenu();
        }
        if (BeginMenuTracked("Help", menusRight)) {
            DrawMenuItems(HelpMenuItems(*this));
            ImGui::EndMenu();
        }

        // VSync and the frame rate, right-aligned unless the menus reach them.
        ImFont* gFont = statusFont != nullptr ? statusFont : fonts.interfaceFont;
        const float g = gFont != nullptr ? ImGuiCompat::FontOwnSize(gFont) : ImGui::GetFontSize();
        const float f = MenuFontSize();
        // The checkbox slot width comes from the status font size g, with a floor of 112 scaled
        // pixels. For example, with s = 1 and g = 16: 6 + 16 + 8 + 70.4 = 100.4, so w = 112.
        const float w = std::max(2.0f * (3.0f * s) + g + 8.0f * s + 4.4f * g, 112.0f * s);
        // With g = 16, s = 1 and f = 16, x is the content's right edge minus 80 minus 233.2 (115.2
        // + 6 + 112). It is never less than 8 pixels past the last menu header, so the checkbox
        // and the menus never overlap.
        const float x = std::max(ImGuiCompat::ContentRegionRightEdge() - 5.0f * f -
                                     (std::max(7.2f * g, 96.0f * s) + 6.0f * s + w),
                                 menusRight + 8.0f * s);
        const float y = ImGui::GetCursorScreenPos().y;
        vsyncCheckboxX_ = x;
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        if (statusFont != nullptr) {
            ImGuiCompat::PushFontAtOwnSize(statusFont);
        }
        ImGui::Checkbox("VSync", &previewFlags.vsync);
        // The frame rate sits 6 scaled pixels past the checkbox slot, on the same row.
        ImGui::SetCursorScreenPos(ImVec2(x + w + 6.0f * s, y));
        ImGui::PushStyleColor(ImGuiCol_Text, PackedColor(theme.active.StatusFontColor));
        ImGui::Text("FPS %.1f", static_cast<double>(ImGui::GetIO().Framerate));
        ImGui::PopStyleColor();
        // Fonts are popped in reverse push order: the status font first, then the menu font, then
        // the text colour.
        if (statusFont != nullptr) {
            ImGui::PopFont();
        }
        if (menuFont != nullptr) {
            ImGui::PopFont();
        }
        ImGui::PopStyleColor();
        // The height is measured from the bar's top to the bottom of the frame-rate text. A
        // shorter row is padded to 14 scaled pixels, so with s = 1.5 and 18 pixels of content a
        // 3-pixel dummy is added.
        const float contentHeight = ImGui::GetItemRectMax().y - barTop;
        if (contentHeight < 14.0f * s) {
            ImGui::Dummy(ImVec2(0.0f, 14.0f * s - contentHeight));
        }
        ImGui::EndMenuBar();
    }
    // The style values are popped before DrawTitleBar, so the title bar does not get the menu
    // bar's padding.
    ImGui::PopStyleVar(2);
    DrawTitleBar();
}

}  // namespace Quorvalin
