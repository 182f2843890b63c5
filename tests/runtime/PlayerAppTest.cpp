// The player process's pieces that need no project: names and paths, error
// lines, the window procedure's mode switches and resizes, the screen saver's
// input rules, and the black first frame.
#include "runtime/PlayerApp.h"
#include "runtime/RuntimeErrors.h"

#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "graphics/headless/HeadlessRuntime.h"
#include "platform/HeadlessWindow.h"
#include "runtime/DemoPlayer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

namespace hw = platform::headless_window;
using testing_support::TempFolder;

// [SECTION] Names and paths -------------------------------------------------------

TEST(PlayerNames, MutexNameHashesThePathWithForwardSlashes) {
    // The empty path gives the bare name with no suffix; any other path gets an underscore and the
    // hash in decimal appended.
    EXPECT_EQ(SingleInstanceMutexName(""), "Local\\QuorvalinPlayerSingleInstance");
    // FNV-1a 64 of "a" is the published test vector 0xaf63dc4c8601ec8c.
    EXPECT_EQ(SingleInstanceMutexName("a"), "Local\\QuorvalinPlayerSingleInstance_12638187200555641996");
    // Backslash and forward-slash spellings of one path give one name, so one mutex, while paths
    // in different folders give different names.
    EXPECT_EQ(SingleInstanceMutexName("C:\\Demo\\Player.exe"), SingleInstanceMutexName("C:/Demo/Player.exe"));
    EXPECT_NE(SingleInstanceMutexName("C:/Demo/Player.exe"), SingleInstanceMutexName("C:/Other/Player.exe"));
}

// The first choice is a file or folder named after the executable's stem with .json beside it;
// when none exists, project.json in the same folder is chosen.
TEST(PlayerNames, ProjectFileIsBesideTheExecutableByNameElseProjectJson) {
    TempFolder folder;
    const std::string exe = (folder / "Demo.exe").string();
    // No Demo.json exists yet, so the fallback project.json is chosen even though it does not
    // exist either.
    EXPECT_EQ(ChoosePlayerProjectPath(exe), (folder / "project.json").string());
    testing_support::WriteFile(folder / "Demo.json", "{}");
    EXPECT_EQ(ChoosePlayerProjectPath(exe), (folder / "Demo.json").string());
    // A folder of that name counts as well; an executable without extension gets one.
    std::filesystem::create_directory(folder / "Show.json");
    // "Show" has no extension, yet it still maps to Show.json, and the existing directory of that
    // name is enough to choose it.
    EXPECT_EQ(ChoosePlayerProjectPath((folder / "Show").string()), (folder / "Show.json").string());
}

TEST(PlayerNames, WindowTitleAndErrorLines) {
    // The rate is printed with one decimal, so 59.96 rounds to 60.0; the third flag picks VSync On
    // or Off, and a true fourth flag shows Windowed rather than Borderless.
    EXPECT_EQ(FormatPlayerWindowTitle("T", 59.96f, true, false), "T | FPS: 60.0 | VSync: On | Fullscreen: Borderless");
    EXPECT_EQ(FormatPlayerWindowTitle("T", 0.0f, false, true), "T | FPS: 0.0 | VSync: Off | Fullscreen: Windowed");
    // The line is the code, a space and the message; an empty message leaves the code alone, and
    // an empty code gives an empty line whatever the message.
    EXPECT_EQ(RuntimeErrorLine("E205", "project load failed"), "E205 project load failed");
    EXPECT_EQ(RuntimeErrorLine("E205", ""), "E205");
    EXPECT_EQ(RuntimeErrorLine("", "project load failed"), "");
}

TEST(PlayerNames, ErrorLogLivesBesideTheExecutable) {
    // The log file takes the place of the last path component after either separator; a path with
    // no folder, or an empty one, gives the bare file name.
    EXPECT_EQ(RuntimeErrorLogPath("C:\\Games\\Demo.exe"), "C:\\Games\\runtime_error.log");
    EXPECT_EQ(RuntimeErrorLogPath("/opt/demo/player"), "/opt/demo/runtime_error.log");
    EXPECT_EQ(RuntimeErrorLogPath("player"), "runtime_error.log");
    EXPECT_EQ(RuntimeErrorLogPath(""), "runtime_error.log");
    // 258 characters after the slash still fit; 259 is the first length that falls back to the
    // bare name.
    EXPECT_EQ(RuntimeErrorLogPath("/" + std::string(258, 'x')), "/runtime_error.log");
    EXPECT_EQ(RuntimeErrorLogPath("/" + std::string(259, 'x')), "runtime_error.log");  // fills the buffer
}

TEST(PlayerNames, AReportWithoutCodeWritesNothing) {
    ::testing::internal::CaptureStderr();
    // Without a code nothing is written, in line with RuntimeErrorLine returning an empty line.
    ReportRuntimeError("", "project load failed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// [SECTION] Window procedure ------------------------------------------------------

class PlayerWindowTest : public ::testing::Test {
protected:
    // PlayerApp() returns shared state that outlives a test, so each test resets the headless GPU
    // and window fakes and assigns a fresh PlayerAppState.
    void SetUp() override {
        headless::Reset();
        hw::Reset();
        PlayerApp() = PlayerAppState{};
    }
    // Shutdown runs first; then the window pointer is cleared from the state before the window is
    // destroyed, so the state never points at a destroyed window.
    void TearDown() override {
        PlayerAppState& app = PlayerApp();
        ShutdownPlayerApp();
        platform::AppWindow* window = app.window;
        app.window = nullptr;
        platform::DestroyAppWindow(window);
        hw::Reset();
    }

    // Windowed opens an overlapped 1280x720 window; otherwise it opens a popup at 1920x1080.
    void Open(bool windowed) {
        platform::WindowCreation creation;
        creation.className = "QuorvalinPlayerWindow";
        creation.frame = windowed ? platform::WindowFrame::Overlapped : platform::WindowFrame::Popup;
        creation.width = windowed ? 1280 : 1920;
        creation.height = windowed ? 720 : 1080;
        PlayerApp().window = platform::CreateAppWindow(creation, PlayerWindowProc);
        ASSERT_NE(PlayerApp().window, nullptr);
    }

    // Each Initialize takes the object made before it, so the device, the direct command context
    // and the swap chain are built in that order, and the player last.
    void StartGpu() {
        PlayerAppState& app = PlayerApp();
        app.device = std::make_unique<GpuDevice>();
        ASSERT_TRUE(app.device->Initialize(-1));
        app.context = std::make_unique<CommandContext>();
        ASSERT_TRUE(app.context->Initialize(app.device.get(), D3D12_COMMAND_LIST_TYPE_DIRECT));
        app.swapChain = std::make_unique<SwapChain>();
        ASSERT_TRUE(app.swapChain->Initialize(app.device.get(), app.context.get(),
                                              platform::NativeWindowHandle(app.window), 1280, 720));
        app.player = std::make_unique<DemoPlayer>();
    }

    // Handles every queued message until PumpMessage returns false.
    static void Pump() {
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
    }
};

TEST_F(PlayerWindowTest, AltEnterSwitchesModesAndRemembersTheWindow) {
    Open(true);
    PlayerAppState& app = PlayerApp();
    // The 1280-wide window is centred on the 1920-wide screen: left = (1920 - 1280) / 2 = 320.
    EnterWindowedMode(app.window);
    EXPECT_EQ(hw::Inspect().window.rect.Width(), 1280);
    EXPECT_EQ(hw::Inspect().window.rect.left, (1920 - 1280) / 2);
    EXPECT_NE(hw::Inspect().window.title.find("| Fullscreen: Windowed"), std::string::npos);
    platform::ResizeClientArea(app.window, 800, 450);

    // Alt+Enter goes to borderless fullscreen: a topmost popup as wide as the screen.
    hw::PostSysKeyDown(platform::kKeyReturn, true);
    Pump();
    EXPECT_FALSE(app.windowed);
    EXPECT_EQ(hw::Inspect().window.frame, platform::WindowFrame::Popup);
    EXPECT_TRUE(hw::Inspect().window.topmost);
    EXPECT_EQ(hw::Inspect().window.rect.Width(), 1920);
    // The remembered rectangle is the outer window, 816 wide for the 800-pixel client set above.
    EXPECT_EQ(app.savedWindowRect.Width(), 816);

    hw::PostSysKeyDown(platform::kKeyReturn, true);
    Pump();
    EXPECT_TRUE(app.windowed);
    EXPECT_EQ(hw::Inspect().window.clientWidth, 800);  // the remembered size, centred
    // Back in windowed mode the remembered rectangle is centred: (1920 - 816) / 2 = 552.
    EXPECT_EQ(hw::Inspect().window.rect.left, (1920 - 816) / 2);

    // Return without Alt, and a remembered rectangle of no size.
    hw::PostSysKeyDown(platform::kKeyReturn, false);
    Pump();
    EXPECT_TRUE(app.windowed);
    // With an empty remembered rectangle, EnterWindowedMode falls back to 1280x720.
    app.savedWindowRect = {};
    app.windowed = false;
    EnterWindowedMode(app.window);
    EXPECT_EQ(hw::Inspect().window.rect.Width(), 1280);
    EXPECT_EQ(hw::Inspect().window.rect.Height(), 720);
}

TEST_F(PlayerWindowTest, WindowSizesFollowUntilTheRenderSizeIsApplied) {
    Open(true);
    StartGpu();
    PlayerAppState& app = PlayerApp();
    // Until renderSizeApplied is set, a resize reaches both the swap chain and the player's render
    // size.
    hw::PostResize(1000, 500);
    Pump();
    EXPECT_EQ(app.swapChain->width, 1000u);
    EXPECT_EQ(app.player->renderWidth, 1000u);
    EXPECT_EQ(app.player->renderHeight, 500u);

    // Once it is set, later resizes leave both at 1000.
    app.renderSizeApplied = true;
    hw::PostResize(640, 480);
    Pump();
    EXPECT_EQ(app.swapChain->width, 1000u);
    EXPECT_EQ(app.player->renderWidth, 1000u);
}

TEST_F(PlayerWindowTest, ScreenSaverEndsOnInputBeyondTwoPixels) {
    Open(false);
    PlayerAppState& app = PlayerApp();
    app.screensaver = true;
    const std::string title = hw::Inspect().window.title;

    hw::PostMouseMove(2, -2);
    hw::PostMouseMove(4, 0);  // 2 from the last seen position
    platform::PumpedMessage message;
    // Moves of at most two pixels from the last seen position must not produce a quit.
    while (platform::PumpMessage(message)) {
        ASSERT_FALSE(message.quit);
    }
    struct Case {
        void (*post)();
    };
    // Each of these inputs is pumped on its own and must yield a quit.
    const Case quitters[] = {
        {[] { hw::PostMouseMove(7, 0); }},  // 3 pixels
        {[] { hw::PostKeyDown('A'); }},
        {[] { hw::PostMouseButtonDown(1); }},
        {[] { hw::PostSysKeyDown(platform::kKeyReturn, true); }},  // Alt+Enter ends it too
    };
    for (const Case& c : quitters) {
        c.post();
        bool quit = false;
        while (platform::PumpMessage(message)) {
            quit = quit || message.quit;
        }
        EXPECT_TRUE(quit);
    }
    // Alt+Enter ends the screen saver without switching modes, so windowed stays false.
    EXPECT_FALSE(app.windowed);
    // With the last argument true, the title stays as it was when the window opened.
    UpdatePlayerWindowTitle(app.window, "x", 1.0f, true, false, true);
    EXPECT_EQ(hw::Inspect().window.title, title);
}

TEST_F(PlayerWindowTest, CursorIsHiddenOnceAndShownAgain) {
    // Two hides take the display count only to -1 and two shows bring it back to 0, so repeated
    // calls do not stack.
    HideMouseCursor();
    HideMouseCursor();
    EXPECT_EQ(hw::Inspect().cursorDisplayCount, -1);
    ShowMouseCursor();
    ShowMouseCursor();
    EXPECT_EQ(hw::Inspect().cursorDisplayCount, 0);
}

TEST_F(PlayerWindowTest, BlackFrameLeavesNothingInFlightForTheNextFrame) {
    Open(false);
    StartGpu();
    PlayerAppState& app = PlayerApp();
    // With no command context there is nothing to record into, so PresentBlackFrame returns false.
    EXPECT_FALSE(PresentBlackFrame(nullptr, app.swapChain.get()));
    ASSERT_TRUE(PresentBlackFrame(app.context.get(), app.swapChain.get()));
    // Exactly one present, with sync interval 1.
    EXPECT_EQ(headless::State().records.presentCount, 1u);
    EXPECT_EQ(headless::State().records.presents.at(0).syncInterval, 1u);
    // The next frame resets the one allocator: the GPU must be known idle.
    app.context->BeginFrame();
    // A reset of the allocator while the black frame was still in flight would show up here as a
    // headless error.
    EXPECT_TRUE(headless::State().records.errors.empty()) << headless::State().records.errors.front();
    app.context->commandList->Close();
}

}  // namespace
