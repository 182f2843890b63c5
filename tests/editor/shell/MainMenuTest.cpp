// The main menu's item lists (order, separators, ticks, what each item
// sets), the Device menu's labels and duplicates, and where the menu bar
// puts the VSync checkbox on a wide and on a narrow window.
#include "IdeTestSupport.h"

#include "editor/shell/MainMenu.h"
#include "platform/ImGuiCompat.h"

#include <imgui_internal.h>

namespace {

using namespace ide_testing;
using namespace Quorvalin;

// Flattens each item into one comparable string. A separator becomes "-". Any other item gives its
// label, plus " [shortcut]" when a shortcut is set, so "Open" with "Ctrl+O" gives "Open [Ctrl+O]".
// One vector comparison then checks order, separators and shortcuts together.
std::vector<std::string> Labels(const std::vector<MenuItemSpec>& items) {
    std::vector<std::string> labels;
    for (const MenuItemSpec& item : items) {
        labels.push_back(item.separator ? "-" : item.label + (item.shortcut.empty() ? "" : " [" + item.shortcut + "]"));
    }
    return labels;
}

// Matches the bare label, without the shortcut suffix, and returns the first hit. On no match it
// records a non-fatal failure naming the label and returns a default-constructed static item, so
// the test goes on.
const MenuItemSpec& Find(const std::vector<MenuItemSpec>& items, const std::string& label) {
    for (const MenuItemSpec& item : items) {
        if (item.label == label) return item;
    }
    ADD_FAILURE() << label;
    static const MenuItemSpec none;
    return none;
}

TEST(MainMenu, FileItemsInOrderWithSeparatorsAndBuildItemsSetTheirFields) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // The actions run after the list is built and still change `ide`, so each item acts on the IDE
    // passed in.
    const std::vector<MenuItemSpec> items = FileMenuItems(ide);
    EXPECT_EQ(Labels(items),
              (std::vector<std::string>{"New", "Open [Ctrl+O]", "Save [Ctrl+S]", "Save As...",
                                        "Choose Workspace Folder...", "-", "Build Packaged Demo...",
                                        "Build Self-Contained Demo...", "Build Self-Contained Screensaver...",
                                        "Build Micro-Demo...", "Build Micro-Demo (Developer Overlay)...",
                                        "Build Settings...", "Export Runtime Package...", "-", "-",
                                        "Exit [Alt+F4]"}));
    for (const MenuItemSpec& item : items) {
        EXPECT_FALSE(item.ticked) << item.label;
    }
    // Cleared first so the next expectation proves that the Build Settings action sets the flag,
    // and that it was not already true.
    ide.build.prerequisitesRecheck = false;
    Find(items, "Build Settings...").action();
    EXPECT_TRUE(ide.build.buildSettingsOpen);
    EXPECT_TRUE(ide.build.prerequisitesRecheck);
    // Reset so that the next action's expectation that the settings window opens is that action's
    // own doing.
    ide.build.buildSettingsOpen = false;
    // The overlay variant selects target 3, sets the developer flag and opens the settings window
    // in one step.
    Find(items, "Build Micro-Demo (Developer Overlay)...").action();
    EXPECT_EQ(ide.build.buildTarget, 3);
    EXPECT_TRUE(ide.build.microDeveloperBuild);
    EXPECT_TRUE(ide.build.buildSettingsOpen);
    Find(items, "Build Self-Contained Screensaver...").action();
    EXPECT_EQ(ide.build.buildTarget, 2);
}

TEST(MainMenu, ViewAndThemeTicksAndEditThemeCopiesAtMost127Characters) {
    IdeFolders folders;
    QuorvalinIDE ide;
    // Mode 1 must tick the second item, so an item's position is the mode it stands for.
    ide.view.mode = 1;
    std::vector<MenuItemSpec> view = ViewMenuItems(ide);
    EXPECT_EQ(Labels(view), (std::vector<std::string>{"Demo Mode", "Scene Mode", "Post FX Mode"}));
    EXPECT_FALSE(view[0].ticked);
    EXPECT_TRUE(view[1].ticked);
    // Choosing the third item sets the mode to its position, 2.
    view[2].action();
    EXPECT_EQ(ide.view.mode, 2);

    // Two themes with empty definitions; the active name, compared as text, picks the ticked
    // entry.
    ide.theme.themes = {{"One", {}}, {"Two", {}}};
    ide.theme.activeName = "Two";
    std::vector<MenuItemSpec> themes = ThemeMenuItems(ide);
    EXPECT_EQ(Labels(themes), (std::vector<std::string>{"One", "Two", "-", "Edit Theme..."}));
    EXPECT_FALSE(themes[0].ticked);
    EXPECT_TRUE(themes[1].ticked);

    // A 200-character name is copied into the fixed buffer. Read back as a C string it holds
    // exactly 127 characters, so the copy is cut and the buffer ends in a terminator.
    ide.theme.activeName = std::string(200, 'x');
    // The last item is Edit Theme..., after the theme names and the separator.
    ThemeMenuItems(ide).back().action();
    EXPECT_EQ(std::string(ide.theme.editorNameBuffer.data()), std::string(127, 'x'));
    EXPECT_TRUE(ide.theme.editorOpenRequest);
}

TEST(DeviceMenu, LabelsDuplicatesTicksAndCallbacks) {
    // The expected texts show three significant digits of the size in GiB: 8 GiB gives "8.00", 24
    // GiB gives "24.0", and 512 MiB (0.5 GiB) gives "0.50".
    EXPECT_EQ(AdapterMemoryText(8ull << 30), "8.00");
    EXPECT_EQ(AdapterMemoryText(24ull << 30), "24.0");
    EXPECT_EQ(AdapterMemoryText(512ull << 20), "0.50");

    const std::vector<AdapterInfo> adapters = {
        {L"GPU A", 8ull << 30, 0},
        {L"GPU A", 8ull << 30, 1},   // the same adapter listed twice
        {L"GPU A", 24ull << 30, 2},  // same name, other memory
        {L"Caf\u00e9 GPU", 512ull << 20, 3},
    };
    std::vector<int> requested;
    // Adapter 2 is the current one; the callback only records which index each action asks for.
    std::vector<MenuItemSpec> items = DeviceMenuItems(adapters, 2, [&](int index) { requested.push_back(index); });
    // The second entry is dropped because it repeats the first entry's name and memory. The third
    // stays because its memory differs. The wide name reaches the label as UTF-8, so é becomes C3
    // A9. Text after "###" is an ImGui ID suffix hidden from view, so equal visible labels still
    // get distinct IDs.
    EXPECT_EQ(Labels(items), (std::vector<std::string>{"GPU A (8.00 GB)###Adapter0", "GPU A (24.0 GB)###Adapter2",
                                                       "Caf\xC3\xA9 GPU (0.50 GB)###Adapter3"}));
    // The second menu item is the current adapter: it is ticked and carries no action.
    EXPECT_TRUE(items[1].ticked);
    EXPECT_FALSE(items[1].action);
    // Menu positions 0 and 2 request 0 and 3, so the callback gets the adapter's index, not the
    // item's position in the menu.
    items[0].action();
    items[2].action();
    EXPECT_EQ(requested, (std::vector<int>{0, 3}));
    // With no current adapter nothing is ticked. With no callback the items still carry actions,
    // which the test calls.
    for (const MenuItemSpec& item : DeviceMenuItems(adapters, -1, nullptr)) {
        EXPECT_FALSE(item.ticked);
        item.action();  // no callback installed: nothing happens
    }
}

TEST(MenuBar, VsyncSitsRightAlignedOrAfterTheLastHeaderOnANarrowWindow) {
    IdeFolders folders;
    IdeWindowForTest window;
    auto app = std::make_unique<QuorvalinApp>();
    ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
    // Drains pending platform messages before each update and render, so a posted resize reaches
    // the app in that frame.
    auto frame = [&app] {
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        app->UpdateFrame(1.0f / 60.0f);
        app->RenderFrame();
    };
    frame();
    QuorvalinIDE& ide = *app->ide;
    const float s = ide.ui.dpiScale;
    const float f = ide.MenuFontSize();
    const float g = ImGuiCompat::FontOwnSize(ide.fonts.codeBySize[1]);
    // Rebuilds, from the same scale and font sizes, a width that the expected position subtracts.
    // At s = 1 and g = 16 it is max(6 + 16 + 8 + 70.4, 112) = 112.
    const float w = std::max(6.0f * s + g + 8.0f * s + 4.4f * g, 112.0f * s);
    const ImGuiWindow* host = ImGui::FindWindowByName("MainDockspace");
    ASSERT_NE(host, nullptr);
    // The dockspace host's content right edge is the reference point for right alignment.
    const float right = host->ContentRegionRect.Max.x;
    // The expected x is the right edge minus five menu font sizes and the block max(7.2g, 96s) +
    // 6s + w. At s = 1 and f = g = 16 that is 80 + 115.2 + 6 + 112 = 313.2 left of the edge.
    EXPECT_FLOAT_EQ(ide.VsyncCheckboxX(), right - 5.0f * f - (std::max(7.2f * g, 96.0f * s) + 6.0f * s + w));

    platform::headless_window::PostResize(420, 600);
    frame();
    frame();
    const ImGuiWindow* menuBar = ImGui::FindWindowByName("MainDockspace");
    ASSERT_NE(menuBar, nullptr);
    // The same formula on the 420-wide window gives where a right-aligned checkbox would sit.
    const float rightAligned =
        menuBar->ContentRegionRect.Max.x - 5.0f * f - (std::max(7.2f * g, 96.0f * s) + 6.0f * s + w);
    // On the narrow window the menu headers take that place, so the checkbox lands more than 8s
    // further right, yet still left of the window's 420-pixel width.
    EXPECT_GT(ide.VsyncCheckboxX(), rightAligned + 8.0f * s);  // pushed right by the headers
    EXPECT_LT(ide.VsyncCheckboxX(), 420.0f);
    app->Shutdown();
}

}  // namespace
