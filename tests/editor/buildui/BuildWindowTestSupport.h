// BuildWindowTestSupport.h: the Build Settings window on an IDE object in
// private folders, drawn in the headless Dear ImGui harness on a tall
// display so every section is on screen; the prerequisites can be pinned to
// a scripted answer, the text each frame drew is captured (through the
// library's text log, which ends on the window's End and hands its text to
// the clipboard: the clipboard is the test's own), and buttons and fields
// are clicked and typed into where the window drew them.
#pragma once

#include "editor/buildui/BuildWidgets.h"
#include "editor/shell/IdeTestSupport.h"
#include "editor/snippets/PanelItemPlaces.h"
#include "support/ImGuiHarness.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace build_window_testing {

namespace fs = std::filesystem;

inline BuildPrerequisites AllTools(bool crinkler = true, bool ninja = true) {
    BuildPrerequisites found;
    found.ready = true;
    found.hasVisualStudio = found.hasWindowsSdk = found.hasCMake = found.hasDxc = true;
    found.hasCrinkler = crinkler;
    found.hasNinja = ninja;
    return found;
}

// The clipboard the interface library sees. The text log hands over its own
// buffer while it is still on; that text is the frame's, not the clipboard's.
struct ClipboardSpy {
    std::string text;
    std::string logged;
};
inline ClipboardSpy& Clipboard() {
    static ClipboardSpy spy;
    return spy;
}
inline void SetClipboard(void*, const char* text) {
    const bool fromLog = GImGui->LogEnabled && text == GImGui->LogBuffer.begin();
    (fromLog ? Clipboard().logged : Clipboard().text) = text;
}
inline const char* GetClipboard(void*) { return Clipboard().text.c_str(); }

class BuildWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetPanelItems();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 4000.0f);
        io.SetClipboardTextFn = SetClipboard;
        io.GetClipboardTextFn = GetClipboard;
        Clipboard() = {};
        ide = std::make_unique<Quorvalin::QuorvalinIDE>();
        ide->identity.applicationRoot = folders.Path("app").string();
        ide->build.buildSettingsOpen = true;
    }
    void TearDown() override {
        if (ide && ide->build.buildFuture.valid()) {
            ide->build.buildFuture.wait();
        }
    }

    // One frame of the window; returns the text it drew. With pinned tools
    // a prerequisites check the frame asked for is noted and answered by
    // `tools` instead of the machine.
    std::string Frame() {
        if (pinTools) {
            recheckAsked = recheckAsked || ide->build.prerequisitesRecheck;
            ide->build.prerequisitesRecheck = false;
            ide->build.buildPrerequisites = tools;
        }
        Clipboard().logged.clear();
        ui.Frame([&] {
            ImGui::LogToClipboard();
            ide->ShowBuildSettingsWindow();
            ImGui::LogFinish();
        });
        const std::string text = Clipboard().logged;
        if (!placed) {
            placed = true;
            ImGui::SetWindowPos("Build Settings", ImVec2(0.0f, 0.0f));
            ImGui::SetWindowSize("Build Settings", ImVec2(980.0f, 3900.0f));
            return Frame();
        }
        return text;
    }
    ImVec2 Place(const std::string& id) {
        Frame();
        const std::optional<PanelItemPlace> place = FindPanelItem(id);
        EXPECT_TRUE(place.has_value()) << id;
        return place.value_or(PanelItemPlace{}).Center();
    }
    // A click on the item drawn as `id`, then the mouse leaves (a tooltip,
    // a window of its own, would end the text log); returns the text of the
    // frame after the click.
    std::string Click(const std::string& id) {
        ui.Click(Place(id));
        Frame();
        Frame();
        ui.MoveMouse(ImVec2(-FLT_MAX, -FLT_MAX));
        return Frame();
    }
    // Opens the combo drawn as `id` and picks its item `index`.
    void Choose(const std::string& id, int index) {
        ui.Click(Place(id));
        Frame();
        Frame();
        Frame();  // the popup takes its size
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        const ImGuiStyle& style = ImGui::GetStyle();
        const float row = ImGui::GetFontSize() + style.ItemSpacing.y;
        ui.Click(ImVec2(popup->Pos.x + 30.0f,
                        popup->Pos.y + style.WindowPadding.y + row * static_cast<float>(index) + row * 0.5f));
        Frame();
        Frame();
    }
    // Vertices of the window's draw list in `color`.
    static int Drawn(const ImVec4& color) {
        using testing_support::ImGuiHarness;
        const ImDrawList* list = ImGuiHarness::DrawListOf("Build Settings");
        return list == nullptr ? 0 : ImGuiHarness::BoundsOfColor(*list, ImGui::GetColorU32(color)).count;
    }

    ide_testing::IdeFolders folders;
    testing_support::ImGuiHarness ui;
    std::unique_ptr<Quorvalin::QuorvalinIDE> ide;
    BuildPrerequisites tools = AllTools();
    bool pinTools = true;
    bool recheckAsked = false;
    bool placed = false;
};

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace build_window_testing
