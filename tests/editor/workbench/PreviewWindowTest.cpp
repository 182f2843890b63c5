// The "Preview" window and its full-screen variant drawn in the headless
// harness on an IDE object with a headless device: the preview target each
// asks for from its region, the aspect combo's order, and the Scene mode's
// screen-keys overlay with Copy and Clear.
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/IdeTestSupport.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "graphics/GpuDevice.h"
#include "shader/CompilationService.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Quorvalin::PackedColor;
using Quorvalin::QuorvalinIDE;
using testing_support::ImGuiHarness;

ImGuiWindow* WindowNamed(const char* part) {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(window->Name, part) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPanelItems();
        ImGui::GetStyle().WindowMinSize = ImVec2(1.0f, 1.0f);
        ASSERT_TRUE(device.Initialize(-1));
        ide.gpu.device = &device;
        ide.view.mode = EditorMode::Scene;
    }
    void TearDown() override {
        ide.FlushDeferredReleases();
        ide.gpu = {};
    }

    void Frame() {
        ui.Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(windowSize);
            ide.DrawPreviewWindow();
        });
        ide.FlushDeferredReleases();
    }
    void ClickAt(ImVec2 point) {
        ui.MoveMouse(point);
        Frame();
        ui.Click(point);
        Frame();
        Frame();
        Frame();  // a popup opened by the click has its place and size
    }
    void Click(const char* item) {
        Frame();
        const std::optional<PanelItemPlace> place = FindPanelItem(item);
        ASSERT_TRUE(place.has_value()) << item;
        ClickAt(place->Center());
    }

    // Sizes the window so that its image region is `wanted` (a change of
    // width can change the layout above the region once).
    void SizeRegion(ImVec2 wanted) {
        for (int pass = 0; pass < 2; ++pass) {
            Frame();
            const testing_support::ColorBounds before = Background();
            windowSize.x += wanted.x - (before.max.x - before.min.x);
            windowSize.y += wanted.y - (before.max.y - before.min.y);
        }
        Frame();
        const testing_support::ColorBounds after = Background();
        ASSERT_EQ(after.max.x - after.min.x, wanted.x);
        ASSERT_EQ(after.max.y - after.min.y, wanted.y);
    }
    // The image region of the last frame: where the window drew its
    // background rectangle.
    testing_support::ColorBounds Background() const {
        const ThemeColors& theme = ide.theme.active;
        const ImU32 color = PackedColor(theme.WindowBackground, std::clamp(theme.PanelOpacity, 0.0f, 1.0f));
        const ImDrawList* list = ImGuiHarness::DrawListOf("Preview");
        return list != nullptr ? ImGuiHarness::BoundsOfColor(*list, color) : testing_support::ColorBounds{};
    }
    std::pair<std::uint32_t, std::uint32_t> Target() const {
        return {ide.gpu.previewTarget.width, ide.gpu.previewTarget.height};
    }

    ide_testing::IdeFolders folders;
    GpuDevice device;
    ImGuiHarness ui;
    QuorvalinIDE ide;
    ImVec2 windowSize{1100.0f, 700.0f};
};

TEST_F(PreviewWindowTest, TheTargetFollowsTheRegionTheResolutionAndTheExport) {
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    const struct {
        ImVec2 region;
        int aspect;  // the IDE's order
        std::uint8_t resolution;
        int exportWidth;  // 0: no export running
        Size target;
    } cases[] = {
        {{1000, 800}, 0, 0, 0, {500, 281}},   // fits 1000 x 562.5, halved and truncated
        {{1000, 800}, 3, 0, 0, {400, 400}},   // 1:1 fits 800 x 800
        {{1000, 800}, 0, 4, 0, {960, 540}},   // the 1920 entry, docked at half size
        {{1000, 800}, 2, 4, 0, {960, 720}},   // 1920x1440 at 4:3
        {{1000, 800}, 0, 4, 640, {640, 360}}, // an export sets its own size
        {{5, 400}, 3, 0, 0, {2, 2}},
        {{3, 400}, 3, 0, 0, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.region.x << "x" << c.region.y << " aspect " << c.aspect << " entry "
                                          << int(c.resolution) << " export " << c.exportWidth);
        ide.view.previewAspect = c.aspect;
        ide.view.fullscreenRenderResolution = c.resolution;
        ide.videoExport.exporting = c.exportWidth > 0;
        ide.videoExport.width = c.exportWidth;
        ide.videoExport.height = c.exportWidth * 9 / 16;
        SizeRegion(c.region);
        EXPECT_EQ(Target(), c.target);
    }

    // Full screen: the chosen resolution at full size.
    ide.videoExport.exporting = false;
    ide.view.previewAspect = 0;
    ide.view.fullscreenRenderResolution = 4;
    ui.Frame([&] { ide.DrawPreviewFullscreen(); });
    EXPECT_EQ(Target(), (Size{1920, 1080}));
    EXPECT_EQ(headless::State().records.errors, std::vector<std::string>{});
}

TEST_F(PreviewWindowTest, TheAspectComboListsTheProjectOrder) {
    const int stored[] = {0, 3, 1, 2};  // "16:9", "1:1", "16:10", "4:3"
    const ImGuiStyle& style = ImGui::GetStyle();
    const float itemHeight = ImGui::GetDefaultFont()->FontSize + style.ItemSpacing.y;
    for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(item);
        ide.view.previewAspect = item == 0 ? 1 : 0;  // something else first
        Click("AspectRatio");
        const ImGuiWindow* popup = WindowNamed("##Combo_");
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->Active);
        const float x = FindPanelItem("AspectRatio")->Center().x;
        ClickAt(ImVec2(x, popup->DC.CursorStartPos.y + itemHeight * static_cast<float>(item) + itemHeight * 0.4f));
        EXPECT_EQ(ide.view.previewAspect, stored[item]);
    }
}

TEST_F(PreviewWindowTest, ScreenKeysOverlayShowsCopiesAndClearsTheKeyHistory) {
    ide.console.keyHistoryOn = true;
    ide.console.keyHistory = {"A", "Ctrl+S", "Shift"};
    Frame();
    const ImGuiWindow* overlay = WindowNamed("##ScreenKeysOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->Active);
    const testing_support::ColorBounds region = Background();
    EXPECT_EQ(overlay->Pos.x, region.min.x + 8.0f);
    EXPECT_EQ(overlay->Pos.y, region.min.y + 8.0f);
    EXPECT_EQ(overlay->Size.x, 330.0f);
    EXPECT_EQ(overlay->Size.y, 200.0f);

    Click("ScreenKeysCopy");
    EXPECT_STREQ(ImGui::GetClipboardText(), "A\nCtrl+S\nShift");

    // A long log shows its newest lines.
    for (int i = 0; i < 40; ++i) {
        ide.console.keyHistory.push_back("F" + std::to_string(i % 12 + 1));
    }
    Frame();
    Frame();
    const ImGuiWindow* log = WindowNamed("ScreenKeyLogScroll");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->Active);
    EXPECT_GT(log->ScrollMax.y, 0.0f);
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y);

    Click("ScreenKeysClear");
    EXPECT_TRUE(ide.console.keyHistory.empty());
    EXPECT_FALSE(WindowNamed("ScreenKeyLogScroll")->Active);  // "No keys yet" instead
    Click("ScreenKeysCopy");
    EXPECT_STREQ(ImGui::GetClipboardText(), "(empty)");

    // Only in the Scene mode, and only while the history is on.
    ide.console.keyHistory = {"A"};
    for (const auto& [mode, on] : {std::pair{EditorMode::Demo, true}, std::pair{EditorMode::PostFx, true},
                                   std::pair{EditorMode::Scene, false}}) {
        ide.view.mode = mode;
        ide.console.keyHistoryOn = on;
        Frame();
        EXPECT_FALSE(WindowNamed("##ScreenKeysOverlay")->Active) << mode << " " << on;
    }
}

}  // namespace
