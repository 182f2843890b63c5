// RunningIde.h: a fixture of the workbench tests that run the whole IDE on
// the headless window and runtime, its audio engine without a device (moved
// only by `audio`): frames of the main loop, clicks on the items the preview
// window records by id and on its tabs.
#pragma once

#include "../shell/IdeTestSupport.h"

#include "editor/snippets/PanelItemPlaces.h"
#include "support/ManualAudio.h"

#include <imgui_internal.h>

class RunningIde : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
        Frame();
    }
    void TearDown() override {
        Quorvalin::g_app = nullptr;
        if (app && app->initialized) {
            app->Shutdown();
        }
        app.reset();
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }
    VideoExportState& exported() { return app->ide->videoExport; }

    // One turn of the main loop: the posted messages, the update and the render.
    void Frame() {
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        app->UpdateFrame(1.0f / 60.0f);
        app->RenderFrame();
    }
    // The mouse rests on `point` for a frame (overlapping items such as tabs
    // want that), is pressed in the next and released in the one after,
    // where a button acts.
    void ClickAt(ImVec2 point) {
        platform::headless_window::PostMouseMove(static_cast<int>(point.x), static_cast<int>(point.y));
        Frame();
        platform::headless_window::PostMouseButtonDown(0);
        Frame();
        Frame();
    }
    // Clicks the item the preview window last drew under `id`.
    void Click(const char* id) {
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        ASSERT_TRUE(place.has_value()) << id;
        ClickAt(place->Center());
    }
    // Clicks the tab `label` of the preview window's tab bar; its contents
    // are drawn from the next frame on.
    void ClickTab(const char* label) {
        Frame();  // the tab bar settles its tabs' widths over the first frames
        ImGuiWindow* preview = ImGui::FindWindowByName("Preview");
        ASSERT_NE(preview, nullptr);
        ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByKey(preview->GetID("##PreviewWindowTabs"));
        ASSERT_NE(bar, nullptr);
        ImGuiTabItem* tab = ImGui::TabBarFindTabByID(bar, ImHashStr(label, 0, bar->ID));
        ASSERT_NE(tab, nullptr) << label;
        ClickAt(ImVec2(bar->BarRect.Min.x + tab->Offset + tab->Width * 0.5f,
                       (bar->BarRect.Min.y + bar->BarRect.Max.y) * 0.5f));
        Frame();
    }

    ide_testing::IdeFolders folders;
    ide_testing::IdeWindowForTest window;
    manual_audio::ManualAudio audio;  // 48 kHz
    std::unique_ptr<Quorvalin::QuorvalinApp> app = std::make_unique<Quorvalin::QuorvalinApp>();
};
