// The application object on the headless window and runtime: each start-up
// step failing in turn, the borderless hit test, resizing, a quit in the
// middle of a batch, the title lines, and the frame's GPU work.
#include "IdeTestSupport.h"

#include "graphics/CommandContext.h"
#include "graphics/SwapChain.h"
#include "platform/DynamicLibrary.h"
#include "platform/ImGuiCompat.h"
#include "support/ManualAudio.h"

#include <optional>

namespace {

using namespace ide_testing;
using Quorvalin::QuorvalinApp;
namespace hit = platform::hit;

// [SECTION] Start-up -------------------------------------------------------------

struct StartUpFailure {
    // Picks how the failure is provoked. "device", "audio" and "compiler" each have their own
    // switch, "none" injects nothing, and any other name is a headless call that is scripted to
    // fail.
    const char* name;
    // The text expected in the initialization error box; nullptr means start-up must succeed.
    const char* text;
};

class StartUpFailures : public ::testing::TestWithParam<StartUpFailure> {};

// Each case breaks one step and checks the reported text and that initialized stays false. It then
// checks that deleting the app leaves no headless object alive; only the successful case calls
// Shutdown before the delete.
TEST_P(StartUpFailures, ShowTheStepsTextAndLeaveNothingAliveOnceDeleted) {
    IdeFolders folders;
    IdeWindowForTest window;
    const std::string step = GetParam().name;
    // Optional, so the no-device audio state exists only in the audio case. It is declared before
    // app, so it outlives the app's destruction.
    std::optional<manual_audio::NoAudioDevice> noAudio;
    // In the compiler case the library folder points at this empty folder, so no compiler library
    // can be found there.
    testing_support::TempFolder emptyLibraryFolder;
    if (step == "device") {
        headless::State().script.failFactoryCreation = true;
    } else if (step == "audio") {
        noAudio.emplace();
    } else if (step == "compiler") {
        platform::OverrideLibraryFolder(emptyLibraryFolder.path());
    } else if (step != "none") {
        headless::State().script.failingCalls = {step};
    }
    auto app = std::make_unique<QuorvalinApp>();
    testing::internal::CaptureStderr();
    const bool started = app->Initialize(window.handle, 1920, 1080);
    const std::string err = testing::internal::GetCapturedStderr();
    // Clears the library folder override once Initialize has used it, before any expectation runs.
    platform::OverrideLibraryFolder({});

    if (GetParam().text == nullptr) {
        EXPECT_TRUE(started);
        EXPECT_TRUE(app->initialized);
        app->Shutdown();
    } else {
        EXPECT_FALSE(started);
        EXPECT_FALSE(app->initialized);
        // The headless platform writes each message box to stderr in this form, so the whole line,
        // newline included, must appear.
        EXPECT_NE(err.find(std::string("message box [Initialization Error] ") + GetParam().text + "\n"),
                  std::string::npos)
            << err;
    }
    app.reset();
    EXPECT_TRUE(NothingAlive());
}

// The name generator gives "Failure0" to "Failure6" for the failing steps and "NoFailure7" for the
// "none" case.
INSTANTIATE_TEST_SUITE_P(
    EachStep, StartUpFailures,
    ::testing::Values(StartUpFailure{"device", "Failed to initialize D3D12 Device"},
                      StartUpFailure{"CreateCommandQueue", "Failed to initialize Command Queue"},
                      StartUpFailure{"CreateSwapChainForHwnd", "Failed to initialize Swapchain"},
                      StartUpFailure{"CreateShaderVisibleDescriptorHeap", "Failed to initialize UI System"},
                      StartUpFailure{"audio", "Failed to initialize Audio System"},
                      StartUpFailure{"compiler", "Failed to initialize Shader Compiler (DXC)"},
                      StartUpFailure{"CreateRootSignature", "Failed to initialize Preview Renderer"},
                      StartUpFailure{"none", nullptr}),
    [](const auto& info) { return std::string(info.param.text ? "" : "No") + "Failure" + std::to_string(info.index); });

// With QUORVALIN_WORKSPACE unset, start-up still succeeds. Exact equality of stderr proves the
// folder dialog was shown once and cancelled. The console then reports the default under
// home/Quorvalins, and askAtStart is cleared.
TEST(StartUp, WithoutAConfiguredWorkspaceTheChooserOpensOnceAndACancelIsReported) {
    IdeFolders folders;
    testing_support::ScopedEnvironment noWorkspace("QUORVALIN_WORKSPACE", std::nullopt);
    IdeWindowForTest window;
    auto app = std::make_unique<QuorvalinApp>();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "dialog folder -> cancelled\n");
    EXPECT_EQ(app->ide->console.lines,
              std::vector<std::string>{"[workspace] No workspace selected; using default " +
                                       (folders.Path("home") / "Quorvalins").string()});
    EXPECT_FALSE(app->ide->identity.askAtStart);
    app->Shutdown();
}

// [SECTION] Window messages --------------------------------------------------------

TEST(BorderlessHitTest, EdgesCornersTitleBandAndTheRest) {
    // Expected 0 is what the hit test returns for points inside the borders and below any title
    // band.
    struct Case {
        int x, y;
        float titleBar;
        int expected;
    };
    // A window at (100, 50) of 800 x 600 with 8-pixel borders; client y = y - 50.
    const Case cases[] = {
        {100, 50, 0, hit::kTopLeft},     {899, 50, 0, hit::kTopRight},   {100, 649, 0, hit::kBottomLeft},
        {899, 649, 0, hit::kBottomRight}, {107, 300, 0, hit::kLeft},     {892, 300, 0, hit::kRight},
        {500, 57, 0, hit::kTop},         {500, 642, 0, hit::kBottom},    {108, 58, 0, 0},
        {500, 300, 0, 0},                {500, 70, 30.5f, hit::kClient}, {500, 80, 30.5f, 0},
        {500, 79, 30.5f, hit::kClient},
    };
    for (const Case& c : cases) {
        Quorvalin::HitTestInput input;
        input.x = c.x;
        input.y = c.y;
        input.window = {100, 50, 900, 650};
        input.borderX = 8;
        input.borderY = 8;
        input.hasIde = true;
        input.titleBarHeight = c.titleBar;
        input.clientY = c.y - 50;
        EXPECT_EQ(Quorvalin::BorderlessHitTest(input), c.expected) << c.x << "," << c.y;
    }
}

// The members are built before SetUp, so the window and folders exist when Initialize runs. SetUp
// publishes the app through g_app, and TearDown clears it before shutting the app down.
class RunningApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app->Initialize(window.handle, 1920, 1080));
        Quorvalin::g_app = app.get();
    }
    void TearDown() override {
        Quorvalin::g_app = nullptr;
        app->Shutdown();
        app.reset();
    }
    std::string TempLog() const { return testing_support::ReadFile(folders.TempLog()); }

    IdeFolders folders;
    IdeWindowForTest window;
    std::unique_ptr<QuorvalinApp> app = std::make_unique<QuorvalinApp>();
};

TEST_F(RunningApp, ResizesOnlyForARealNonEmptySize) {
    namespace wm = platform::wm;
    // Packs the size as the message's lParam: height in the high 16 bits, width in the low ones.
    auto size = [](int w, int h) { return static_cast<platform::MessageLParam>((h << 16) | w); };
    // A minimized size and a zero width or height must each be ignored: no ResizeBuffers call, and
    // the width stays 1920.
    app->HandleWindowMessage(window.handle, wm::kSize, wm::kSizeMinimized, size(640, 480));
    app->HandleWindowMessage(window.handle, wm::kSize, 0, size(0, 480));
    app->HandleWindowMessage(window.handle, wm::kSize, 0, size(640, 0));
    EXPECT_TRUE(headless::State().records.resizeBuffers.empty());
    EXPECT_EQ(app->width, 1920u);
    // Only this real, non-empty size resizes once and updates the app and the swap chain together.
    app->HandleWindowMessage(window.handle, wm::kSize, 0, size(640, 480));
    ASSERT_EQ(headless::State().records.resizeBuffers.size(), 1u);
    EXPECT_EQ(app->width, 640u);
    EXPECT_EQ(app->height, 480u);
    EXPECT_EQ(app->swapChain->width, 640u);
}

TEST_F(RunningApp, AltMenuIsSwallowedAndActivationFollowsTheMessage) {
    namespace wm = platform::wm;
    // The key-menu command still counts with its low bits set (0x5) and returns 0, so the menu
    // never opens.
    EXPECT_EQ(app->HandleWindowMessage(window.handle, wm::kSysCommand, wm::kScKeyMenu | 0x5, 'F'), 0);
    app->HandleWindowMessage(window.handle, wm::kActivateApp, 0, 0);
    EXPECT_FALSE(app->active);
    app->HandleWindowMessage(window.handle, wm::kActivateApp, 1, 0);
    EXPECT_TRUE(app->active);
    EXPECT_EQ(app->HandleWindowMessage(window.handle, wm::kNcCalcSize, 1, 0), 0);
    // The lParam packs the screen point as y << 16 | x: the window's middle (960, 540) is client
    // area, and (2, 2) lies in the top-left corner border.
    EXPECT_EQ(app->HandleWindowMessage(window.handle, wm::kNcHitTest, 0, (540 << 16) | 960), hit::kClient);
    EXPECT_EQ(app->HandleWindowMessage(window.handle, wm::kNcHitTest, 0, (2 << 16) | 2), hit::kTopLeft);
}

// The quit is posted between two resizes. RunMainLoop returns the quit code 7, but only after
// handling the rest of the batch, and presents no frame.
TEST_F(RunningApp, AQuitInTheMiddleOfABatchLetsTheBatchFinishAndRunsNoFrame) {
    const std::uint64_t presentsBefore = headless::State().records.presentCount;
    platform::headless_window::PostResize(800, 600);
    platform::PostQuit(7);
    platform::headless_window::PostResize(1024, 768);
    EXPECT_EQ(Quorvalin::RunMainLoop(*app), 7);
    EXPECT_EQ(app->width, 1024u);  // the message after the quit was still handled
    EXPECT_EQ(headless::State().records.presentCount, presentsBefore);
}

TEST_F(RunningApp, ATitleIsSetAndLoggedOnTheFirstFrameThenOnlyWhenTheNameChanges) {
    // Counts four kinds of title log lines in the temp log. Each title change writes each of them
    // once, so one change gives 4 and two give 8.
    auto titleLines = [this] {
        int count = 0;
        for (const std::string& line : {std::string("Requested title len="), std::string("Requested title str="),
                                        std::string("SetWindowTextW ok=1 err=0 SetWindowTextA ok=1 err=0"),
                                        std::string("Window title set -> len=")}) {
            for (std::size_t at = TempLog().find(line); at != std::string::npos;
                 at = TempLog().find(line, at + 1)) {
                ++count;
            }
        }
        return count;
    };
    app->UpdateFrame(0.016f);
    // The second frame leaves the name unchanged, so the count stays at 4.
    app->UpdateFrame(0.016f);
    EXPECT_EQ(titleLines(), 4);
    EXPECT_EQ(platform::headless_window::Inspect().window.title,
              "Moxelrig's Quorvalin - Shaders on the Beat - untitled");
    // The title uses the project file's stem, without ".json" and with its non-ASCII letter. The
    // readback line shows the same text came back from the window.
    app->ide->identity.currentProjectPath = (folders.Path("proj") / "Näive demo.json").string();
    app->UpdateFrame(0.016f);
    EXPECT_EQ(titleLines(), 8);
    EXPECT_EQ(platform::headless_window::Inspect().window.title,
              "Moxelrig's Quorvalin - Shaders on the Beat - Näive demo");
    EXPECT_NE(TempLog().find("readback='Moxelrig's Quorvalin - Shaders on the Beat - Näive demo'"),
              std::string::npos);
}

TEST_F(RunningApp, TheInterfaceAlwaysGoesIntoTheBackBufferAfterThePreviewPasses) {
    // The preview draws the default scene into a 16 x 16 target of its own,
    // with its own viewport.
    const D3D12_CPU_DESCRIPTOR_HANDLE backBuffer = app->swapChain->GetCurrentRtv();
    app->ide->view.mode = EditorMode::Scene;
    Scene scene;
    scene.code = "float4 main(float2 fragCoord, float2 iResolution, float iTime) { return float4(0.2, 0.4, 0.6, 1.0); }\n";
    app->ide->content.scenes = {scene};
    app->ide->content.selectedScene = 0;
    // A 16 x 16 preview target gives the preview passes a viewport that differs from the window's,
    // so the last viewport tells the two apart.
    app->ide->ResizePreviewTarget(16, 16);
    app->RenderFrame();
    const auto& executed = headless::State().records.executed;
    ASSERT_FALSE(executed.empty());
    const auto& commands = executed.back().commands;
    const auto targets = headless::CommandsOf<headless::cmd::SetRenderTargets>(commands);
    const auto viewports = headless::CommandsOf<headless::cmd::SetViewports>(commands);
    const auto heaps = headless::CommandsOf<headless::cmd::SetDescriptorHeaps>(commands);
    ASSERT_FALSE(targets.empty());
    ASSERT_FALSE(viewports.empty());
    ASSERT_FALSE(heaps.empty());
    EXPECT_FALSE(headless::CommandsOf<headless::cmd::Draw>(commands).empty());  // the scene's pass
    // The last target, viewport and descriptor heap set in the frame must be the back buffer, the
    // full 1920 x 1080 window and the UI heap.
    EXPECT_EQ(targets.back()->renderTargets.front().ptr, backBuffer.ptr);
    EXPECT_EQ(viewports.back()->viewports.front().Width, 1920.0f);
    EXPECT_EQ(viewports.back()->viewports.front().Height, 1080.0f);
    EXPECT_EQ(heaps.back()->heaps, std::vector<ID3D12DescriptorHeap*>{app->ide->ui.heap.Get()});
    EXPECT_TRUE(headless::State().records.errors.empty());
}

TEST_F(RunningApp, AKeyOrClickFromTheWindowIsDownForOneFrameAndHeldKeysStayDown) {
    // Posts the input, drains every pending message, then runs one full update and render.
    auto frameWith = [this](auto post) {
        post();
        platform::PumpedMessage message;
        while (platform::PumpMessage(message)) {
        }
        app->UpdateFrame(0.02f);
        app->RenderFrame();
    };
    frameWith([] {
        platform::headless_window::PostKeyDown('A');
        platform::headless_window::PostMouseMove(40, 50);
        platform::headless_window::PostMouseButtonDown(0);
    });
    EXPECT_TRUE(ImGuiCompat::IsKeyDown(ImGuiCompat::Key::A));
    EXPECT_TRUE(ImGui::IsMouseDown(0));
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 40.0f);
    EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 1920.0f);
    frameWith([] { platform::headless_window::SetKeyHeld(0x11, true); });  // VK_CONTROL
    // 'A' and the mouse button were only pressed, not held, so they are up again one frame later,
    // while Ctrl follows the held state.
    EXPECT_FALSE(ImGuiCompat::IsKeyDown(ImGuiCompat::Key::A));
    EXPECT_FALSE(ImGui::IsMouseDown(0));
    EXPECT_TRUE(ImGui::GetIO().KeyCtrl);
    frameWith([] { platform::headless_window::SetKeyHeld(0x11, false); });
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
}

// DeferRelease keeps the texture alive after the last local reference is dropped. The next
// RenderFrame frees it once its GPU work is done, so the live count falls by one and the queue is
// empty.
TEST_F(RunningApp, ObjectsReleasedDuringAFrameLiveUntilItsGpuWorkIsDone) {
    app->RenderFrame();  // the preview's targets exist from the first frame on
    ComRef<ID3D12Resource> texture;
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    app->ide->CreateTextureFromPixels(pixel, 1, 1, 4, texture);
    ASSERT_TRUE(texture);
    const int before = headless::State().live.resources;
    app->ide->DeferRelease(texture);
    texture.Reset();
    EXPECT_EQ(headless::State().live.resources, before);
    app->RenderFrame();
    EXPECT_EQ(headless::State().live.resources, before - 1);
    EXPECT_TRUE(app->ide->deferredReleases.empty());
}

}  // namespace

namespace {

// A missing folder gives an empty path. Only files ending exactly in lowercase ".ico" count, so
// "upper.ICO" is ignored and any ".ico" file is used. Once "quorvalin.ico.ico" exists, it wins
// over "other.ico".
TEST(EditorIcon, PrefersItsOwnNameThenAnyIcoFile) {
    testing_support::TempFolder folder;
    const fs::path assets = folder / "editor_assets";
    EXPECT_TRUE(Quorvalin::FindEditorIcon(assets).empty());  // no folder
    fs::create_directories(assets);
    testing_support::WriteFile(assets / "notes.txt", "x");
    testing_support::WriteFile(assets / "upper.ICO", "x");  // the extension must be exactly ".ico"
    EXPECT_TRUE(Quorvalin::FindEditorIcon(assets).empty());
    testing_support::WriteFile(assets / "other.ico", "x");
    EXPECT_EQ(Quorvalin::FindEditorIcon(assets), assets / "other.ico");
    testing_support::WriteFile(assets / "quorvalin.ico.ico", "x");
    EXPECT_EQ(Quorvalin::FindEditorIcon(assets), assets / "quorvalin.ico.ico");
}

}  // namespace
