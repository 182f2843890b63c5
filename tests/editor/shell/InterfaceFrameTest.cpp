// The interface frame on a running IDE with the stand-in windows: the
// shortcuts and key history from window messages, mode changes from keys,
// tabs, the menu and windows, the dock layout placed by title, the
// full-screen preview, the overlays and the title bar's buttons.
#include "IdeTestSupport.h"

#include "editor/shell/DockPlan.h"
#include "editor/shell/FrameWidgets.h"
#include "editor/shell/TitleBar.h"
#include "platform/ImGuiCompat.h"

#include <imgui_internal.h>

#include <algorithm>
#include <initializer_list>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinApp;

constexpr int kCtrl = 0x11, kShift = 0x10, kAlt = 0x12, kSuper = 0x5B;

// Each test builds its own folders, headless window and application in member order, so the
// environment points into the temporary folder before the window and the app exist, and the app is
// gone before the window's destructor destroys the handle.
class InterfaceFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, and g_app is then never set; TearDown still
        // runs, which is why it checks initialized before calling Shutdown.
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
    }
    void TearDown() override {
        // g_app is cleared before Shutdown, and the app is reset here rather than left to member
        // destruction, so it never outlives the window it was initialised on.
        Quorvalin::g_app = nullptr;
        if (app->initialized) {
            app->Shutdown();
        }
        app.reset();
    }
    Quorvalin::QuorvalinIDE& ide() { return *app->ide; }

    // One turn of the main loop: the posted messages, the update and the render.
    void Frame() {
        // Draining every posted message first lets keys and mouse events posted since the last
        // frame reach this frame's update; the fixed step of 1/60 second is what the mode flash
        // check counts on.
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        app->UpdateFrame(1.0f / 60.0f);
        app->RenderFrame();
    }
    // `key` pressed for one frame while the modifiers are held.
    void Press(int key, std::initializer_list<int> held = {}) {
        // Press costs two frames: the modifiers are held while the key-down is pumped, then
        // released before the second frame, so consecutive presses never merge into one chord.
        for (int modifier : held) platform::headless_window::SetKeyHeld(modifier, true);
        platform::headless_window::PostKeyDown(key);
        Frame();
        for (int modifier : held) platform::headless_window::SetKeyHeld(modifier, false);
        Frame();  // the key is up again before the next press
    }
    // Returns null for a window that has never been begun, which the ASSERT_NE checks below catch.
    static ImGuiWindow* Window(const char* title) { return ImGui::FindWindowByName(title); }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<QuorvalinApp> app = std::make_unique<QuorvalinApp>();
};

// Each case compares the four toggles before and after one press, so Alt+F flips full screen,
// Alt+Ctrl+F and Alt+Super+F flip nothing, and Alt+Ctrl+V still flips vsync.
TEST_F(InterfaceFrame, EachShortcutActsOnlyWithItsModifiers) {
    Frame();
    struct Case {
        int key;
        std::initializer_list<int> held;
        bool stats, fullscreen, vsync, keyHistory;
    };
    const Case cases[] = {
        {'D', {kAlt}, true, false, false, false},
        {'F', {kAlt}, false, true, false, false},
        {'F', {kAlt, kCtrl}, false, false, false, false},
        {'F', {kAlt, kSuper}, false, false, false, false},
        {'V', {kAlt}, false, false, true, false},
        {'V', {kAlt, kCtrl}, false, false, true, false},
        {'K', {kCtrl, kShift}, false, false, false, true},
        {'K', {kCtrl}, false, false, false, false},
        {'D', {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        auto& s = ide();
        // Nothing is reset between cases, so each case is judged against the state the previous
        // one left, such as full screen still on after the Alt+F case.
        const bool stats = s.editorState.statsOverlayShown, full = s.previewFlags.fullscreenPreview,
                   vsync = s.previewFlags.vsync, history = s.console.keyHistoryOn;
        Press(c.key, c.held);
        EXPECT_EQ(s.editorState.statsOverlayShown != stats, c.stats) << char(c.key);
        EXPECT_EQ(s.previewFlags.fullscreenPreview != full, c.fullscreen) << char(c.key);
        EXPECT_EQ(s.previewFlags.vsync != vsync, c.vsync) << char(c.key);
        EXPECT_EQ(s.console.keyHistoryOn != history, c.keyHistory) << char(c.key);
    }
}

TEST_F(InterfaceFrame, KeyHistoryRecordsChordsInSceneModeOnlyAndKeepsTheNewest160) {
    Frame();
    ide().console.keyHistoryOn = true;
    Press('A');
    // The history is switched on, but in mode 0 a key records nothing.
    EXPECT_TRUE(ide().console.keyHistory.empty());  // Demo mode
    // Setting the mode and running one frame switches to Scene mode before recording is checked.
    ide().view.mode = 1;
    Frame();
    Press('A');
    Press('A', {kShift});
    Press('A', {kCtrl});
    Press(kShift);
    Press(0x70);  // F1
    // In the expected list, the Shift+A press adds two entries, "Shift" and "Shift+A", while the
    // Ctrl+A press adds none.
    EXPECT_EQ(ide().console.keyHistory, (std::vector<std::string>{"A", "Shift", "Shift+A", "Shift", "F1"}));
    // 5 earlier entries plus 160 digits make 165; keeping the newest 160 drops those five, so the
    // front is i=0 ('0') and the back is i=159 (159 % 10 = 9, '9').
    for (int i = 0; i < 160; ++i) {
        Press('0' + i % 10);
    }
    ASSERT_EQ(ide().console.keyHistory.size(), 160u);
    EXPECT_EQ(ide().console.keyHistory.front(), "0");
    EXPECT_EQ(ide().console.keyHistory.back(), "9");
}

TEST_F(InterfaceFrame, AltWFromDemoSwitchesToSceneInThatFrameWithLayoutFlashAndSelection) {
    ide().content.scenes[0].code = "float4 main() { return 1; }";
    Frame();
    ide().editorState.editorText = "stale";
    // The stale editor text must be replaced by the Scene's code within the press frames.
    Press('W', {kAlt});
    EXPECT_EQ(ide().view.mode, 1);
    EXPECT_EQ(ide().view.previousMode, 1);
    EXPECT_EQ(ide().editorState.editorText, "float4 main() { return 1; }");
    // Example: 0.25 minus the two 1/60 steps of Press gives about 0.2167.
    EXPECT_NEAR(ide().view.modeFlash, 0.25f - 2.0f / 60.0f, 1e-4f);  // the press frame and the one after
    // No item is left active by the switch, so the editor does not keep the old text's focus.
    EXPECT_EQ(ImGui::GetCurrentContext()->ActiveIdWindow, nullptr);
    ImGuiWindow* library = Window("Scene: Library");
    ASSERT_NE(library, nullptr);
    Frame();
    ImGuiTabBar* tabs = ImGui::GetCurrentContext()->TabBars.GetByIndex(0);
    ASSERT_NE(tabs, nullptr);
    // The first tab bar's selected tab must be the one labelled "Scene", whose id is the label
    // hashed with the bar's id as seed.
    EXPECT_EQ(tabs->SelectedTabId, ImHashStr("Scene", 0, tabs->ID));
}

TEST_F(InterfaceFrame, MenuWindowAndKeyModeChangesRebuildAlikeAndPostFxSelectsPassZero) {
    Frame();
    ide().postFxDrafts.passes.resize(2);
    ide().postFxDrafts.passes[0].code = "pass zero";
    // Only the mode value changes; the single frame after it must do the rebuild that
    // previousMode, the selected pass, the editor text and the Dirty status reveal.
    ide().view.mode = 2;  // as View > Post FX Mode or a window would
    Frame();
    EXPECT_EQ(ide().view.previousMode, 2);
    EXPECT_EQ(ide().postFxDrafts.selectedPass, 0);
    EXPECT_EQ(ide().editorState.editorText, "pass zero");
    EXPECT_EQ(ide().editorState.compileStatus, CompileStatus::Dirty);
    EXPECT_GT(ide().view.modeFlash, 0.0f);
}

TEST_F(InterfaceFrame, EveryPlannedWindowSitsAtItsRectangleAfterEachRebuild) {
    Frame();
    auto expectPlan = [this](int mode) {
        ImGuiWindow* host = Window("MainDockspace");
        ASSERT_NE(host, nullptr);
        // The plan's region starts below the title bar and reaches the host's content region
        // corner, and these are the same rectangles the IDE is expected to place.
        const float top = host->Pos.y + ide().titleBarHeight;
        const Quorvalin::DockRect region{host->Pos.x, top, host->ContentRegionRect.Max.x - host->Pos.x,
                                         host->ContentRegionRect.Max.y - top};
        for (const Quorvalin::PlacedWindow& placed :
             Quorvalin::PlaceDockPlan(Quorvalin::DockPlanForMode(mode), region)) {
            ImGuiWindow* window = Window(placed.title.c_str());
            ASSERT_NE(window, nullptr) << placed.title;
            EXPECT_EQ(window->Pos.x, placed.rect.x) << placed.title;
            EXPECT_EQ(window->Pos.y, placed.rect.y) << placed.title;
            EXPECT_EQ(window->Size.x, placed.rect.width) << placed.title;
            EXPECT_EQ(window->Size.y, placed.rect.height) << placed.title;
        }
    };
    expectPlan(0);
    // Preview is moved by hand so that the mode switch after it must put it back at its planned
    // rectangle.
    ImGui::SetWindowPos("Preview", ImVec2(5.0f, 5.0f));
    Press('W', {kAlt});
    expectPlan(1);
    Press('Q', {kAlt});
    expectPlan(0);
    // The Post FX layout is checked only after one more frame than the other two.
    Press('E', {kAlt});
    Frame();
    expectPlan(2);
}

// The Demo mode's panels begun in the last frame, in the order they were begun.
std::vector<std::string> DemoPanelsDrawn() {
    static const std::vector<std::string> panels = {"Transport",           "Demo: Metadata",    "Demo: Playlist",
                                                    "Audio Library",       "Demo: Scene Library",
                                                    "Demo: Runtime Log",   "Preview Fullscreen"};
    std::vector<const ImGuiWindow*> begun;
    // Only windows whose last active frame is the current frame count count as drawn; sorting by
    // begin order turns the set into drawing order.
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (window->LastFrameActive == GImGui->FrameCount &&
            std::find(panels.begin(), panels.end(), window->Name) != panels.end()) {
            begun.push_back(window);
        }
    }
    std::sort(begun.begin(), begun.end(), [](const ImGuiWindow* a, const ImGuiWindow* b) {
        return a->BeginOrderWithinContext < b->BeginOrderWithinContext;
    });
    std::vector<std::string> names;
    for (const ImGuiWindow* window : begun) {
        names.emplace_back(window->Name);
    }
    return names;
}

TEST_F(InterfaceFrame, ModeWindowsAreDrawnInOrderAndTheFullScreenPreviewKeepsOnlyTransportAndFloating) {
    Frame();
    Frame();
    EXPECT_EQ(DemoPanelsDrawn(),
              (std::vector<std::string>{"Transport", "Demo: Metadata", "Demo: Playlist", "Audio Library",
                                        "Demo: Scene Library", "Demo: Runtime Log"}));  // then "Preview"
    // After full screen is turned on, one more frame passes before the panels are checked.
    Press('F', {kAlt});
    Frame();
    // Only the transport of the mode's windows; the full-screen preview is drawn instead.
    EXPECT_EQ(DemoPanelsDrawn(), (std::vector<std::string>{"Transport", "Preview Fullscreen"}));
}

TEST_F(InterfaceFrame, TheTitleBarCloseButtonClosesTheWindowAndMinimiseOnlyRecords) {
    Frame();
    // The button geometry is computed from the window origin, the 1920x1080 size, a scale of 1 and
    // the IDE's menu font size; each click aims at a button's centre.
    const Quorvalin::TitleBarGeometry g =
        Quorvalin::ComputeTitleBarGeometry(ImVec2(0, 0), ImVec2(1920, 1080), 1.0f, ide().MenuFontSize());
    const int y = static_cast<int>(g.buttonTop + g.buttonSide / 2);
    platform::headless_window::PostMouseMove(static_cast<int>(g.minimiseLeft + g.buttonSide / 2), y);
    platform::headless_window::PostMouseButtonDown(0);
    Frame();
    Frame();  // the mouse stays; no new press
    // Minimise only marks the window minimised: it still exists.
    EXPECT_TRUE(platform::headless_window::Inspect().window.minimized);
    EXPECT_TRUE(platform::headless_window::Inspect().window.exists);
    // Code 0x01 is held while the pointer moves onto close, so the move alone produces no new
    // press and the window must survive.
    platform::headless_window::SetKeyHeld(0x01, true);  // held over close: no press since the last query
    platform::headless_window::PostMouseMove(static_cast<int>(g.closeLeft + g.buttonSide / 2), y);
    Frame();
    Frame();
    EXPECT_TRUE(platform::headless_window::Inspect().window.exists);
    platform::headless_window::SetKeyHeld(0x01, false);
    // Releasing the held state and then posting a down is a fresh press over close, which destroys
    // the window.
    platform::headless_window::PostMouseButtonDown(0);
    Frame();
    Frame();
    EXPECT_FALSE(platform::headless_window::Inspect().window.exists);
}

TEST_F(InterfaceFrame, ConsoleAndSelectionsKeepTheirLimitsAndTexts) {
    // 401 lines against a cap of 400 drop the oldest, so the first kept line is "[beat 1".
    for (int i = 0; i < 401; ++i) {
        ide().AppendConsoleLine("[beat " + std::to_string(i));
    }
    ASSERT_EQ(ide().console.lines.size(), 400u);
    EXPECT_EQ(ide().console.lines.front(), "[beat 1");

    ide().editorState.diagnostics = {{1, 1, "e"}};
    // Deselecting shows the placeholder text but leaves the diagnostics in place.
    ide().SelectScene(-1);
    EXPECT_EQ(ide().editorState.editorText, "// No Active Scene");
    EXPECT_EQ(ide().content.selectedScene, -1);
    EXPECT_EQ(ide().editorState.diagnostics.size(), 1u);
    // An index past the scenes does not change the selection, which stays at -1.
    ide().SelectScene(5);
    EXPECT_EQ(ide().content.selectedScene, -1);

    // Pass 3 is not in the drafts, so the placeholder is shown, and unlike SelectScene(-1), the
    // diagnostics are cleared.
    ide().postFxDrafts.selectedPass = 3;
    ide().SelectPostEffect();
    EXPECT_EQ(ide().editorState.editorText, "// No post fx selected");
    EXPECT_TRUE(ide().editorState.diagnostics.empty());
    ide().postFxDrafts.computeEffects.resize(1);
    ide().postFxDrafts.computeEffects[0].code = "cs";
    // With needsCompile false, selecting the effect gives Clean rather than Dirty.
    ide().postFxDrafts.computeEffects[0].needsCompile = false;
    ide().postFxDrafts.selectedCompute = 0;
    ide().SelectComputeEffect();
    EXPECT_EQ(ide().editorState.editorText, "cs");
    EXPECT_EQ(ide().editorState.compileStatus, CompileStatus::Clean);
    ide().postFxDrafts.selectedCompute = -1;
    ide().SelectComputeEffect();
    EXPECT_EQ(ide().editorState.editorText, "// No compute effect selected");

    ide().build.buildRunning = true;
    // A running build stays running until buildFinished is set; the next poll then clears it.
    ide().PollBuildCompletion();
    EXPECT_TRUE(ide().build.buildRunning);
    ide().build.buildFinished = true;
    ide().PollBuildCompletion();
    EXPECT_FALSE(ide().build.buildRunning);
}

}  // namespace
