// PlayerApp.cpp: the player process: start-up, window modes, the frame loop
// and shutdown.
//
// Index: [SECTION] State, Names and paths, Window, Start-up and frame loop.
#include "runtime/PlayerApp.h"

#include "core/PathText.h"
#include "core/TitlePrefix.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/SwapChain.h"
#include "platform/DebugConsole.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PerformanceCounter.h"
#include "runtime/DemoPlayer.h"
#include "runtime/RuntimeErrors.h"
#include "runtime/RuntimePaths.h"

#include "PlayerGpu.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Window size used at start-up and whenever windowed mode has no saved size.
constexpr int kWindowedWidth = 1280;
constexpr int kWindowedHeight = 720;
constexpr const char* kWindowClass = "QuorvalinPlayerWindow";

// The error line of each GpuDevice::ErrorCode; other codes are "device init failed".
constexpr std::array<RuntimeError::Entry, 4> kDeviceErrors = {
    RuntimeError::kDeviceInitFailed,        // kNoError: a failure without a code of its own
    RuntimeError::kFactoryCreateFailed,     // kFactoryFailed
    RuntimeError::kAdapterSelectionFailed,  // kAdapterSelectionFailed
    RuntimeError::kDeviceCreateFailed,      // kDeviceCreationFailed
};
// The table is indexed directly by error code, so its last index must equal the highest code it
// covers.
static_assert(GpuDevice::kDeviceCreationFailed == kDeviceErrors.size() - 1);

}  // namespace

// [SECTION] State ------------------------------------------------------------------

PlayerAppState::PlayerAppState() : title(WindowTitle("demo")) {}
PlayerAppState::~PlayerAppState() = default;
// Move assignment lets RunPlayerApp reset the shared state to a fresh PlayerAppState at each run.
PlayerAppState& PlayerAppState::operator=(PlayerAppState&&) noexcept = default;

// The one process-wide state, created on the first call; the window procedure and the frame loop
// both reach it through here.
PlayerAppState& PlayerApp() {
    static PlayerAppState state;
    return state;
}

std::string PlayerTitlePrefix() {
    return kWindowTitlePrefix;
}

// [SECTION] Names and paths -----------------------------------------------------

std::string SingleInstanceMutexName(std::string_view executablePath) {
    // An empty path gives the bare name, which is shared by every copy that could not report its
    // path.
    std::string name = "Local\\QuorvalinPlayerSingleInstance";
    if (executablePath.empty()) {
        return name;
    }
    // Copies in other folders (and the screen saver) hash differently, so
    // they do not lock each other out.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Each byte is xored into the hash, which is then multiplied. Backslashes are read as slashes
    // so both spellings of one path give one name, but letter case still counts, so paths that
    // differ only in case get different names.
    for (char c : executablePath) {
        const auto byte = static_cast<unsigned char>(c == '\\' ? '/' : c);
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    // The hash is appended in decimal after an underscore.
    return name + "_" + std::to_string(hash);
}

// The name comes from this executable's own path, so only copies run from the same file share the
// lock.
platform::NamedMutex CreateSingleInstanceMutex() {
    return platform::CreateNamedMutex(SingleInstanceMutexName(PathToUtf8(platform::ExecutablePath())));
}

// Prefers a project file named after the executable: a player at demos/intro.exe loads
// demos/intro.json when that file exists, and demos/project.json otherwise. An error while
// checking counts as not found.
std::string ChoosePlayerProjectPath(const std::string& executablePath) {
    fs::path beside = PathFromUtf8(executablePath);
    beside.replace_extension(".json");
    std::error_code ec;
    if (fs::exists(beside, ec)) {
        return PathToUtf8(beside);
    }
    return JoinPath(ParentFolder(executablePath), "project.json");
}

// snprintf cuts the result at 511 characters. The Fullscreen field says Windowed or Borderless,
// and fps shows one decimal, for example 59.9.
std::string FormatPlayerWindowTitle(const std::string& title, float fps, bool vsync, bool windowed) {
    char text[512];
    std::snprintf(text, sizeof text, "%s | FPS: %.1f | VSync: %s | Fullscreen: %s", title.c_str(),
                  static_cast<double>(fps), vsync ? "On" : "Off", windowed ? "Windowed" : "Borderless");
    return text;
}

// [SECTION] Window -------------------------------------------------------------------

void UpdatePlayerWindowTitle(platform::AppWindow* window, const std::string& title, float fps, bool vsync,
                             bool windowed, bool screensaver) {
    // A screen saver keeps its title unchanged.
    if (window == nullptr || screensaver) {
        return;
    }
    platform::SetWindowTitle(window, FormatPlayerWindowTitle(title, fps, vsync, windowed));
}

namespace {

void UpdateTitle(platform::AppWindow* window) {
    const PlayerAppState& app = PlayerApp();
    UpdatePlayerWindowTitle(window, app.title, app.fps, app.vsync, app.windowed, app.screensaver);
}

}  // namespace

// Keeps lowering the returned cursor display count until it is below zero, which hides the cursor
// however many times it was shown before. The flag stops a second call from lowering the count
// further.
void HideMouseCursor() {
    PlayerAppState& app = PlayerApp();
    if (!app.cursorHidden) {
        while (platform::ChangeCursorDisplayCount(false) >= 0) {
        }
        app.cursorHidden = true;
    }
}

// Raises the count until it is zero or more, but only when HideMouseCursor hid the cursor.
void ShowMouseCursor() {
    PlayerAppState& app = PlayerApp();
    if (app.cursorHidden) {
        while (platform::ChangeCursorDisplayCount(true) < 0) {
        }
        app.cursorHidden = false;
    }
}

void EnterBorderlessMode(platform::AppWindow* window) {
    if (window == nullptr) {
        return;
    }
    PlayerAppState& app = PlayerApp();
    // The rectangle is saved only while the window is still windowed, so a repeated call does not
    // overwrite it with the full-screen one.
    if (app.windowed) {
        app.savedWindowRect = platform::GetWindowRectangle(window);
    }
    app.windowed = false;
    int screenWidth = 0;
    int screenHeight = 0;
    platform::PrimaryScreenSize(screenWidth, screenHeight);
    // A popup frame covering the primary screen from its top-left corner.
    platform::SetWindowFrame(window, platform::WindowFrame::Popup, true, 0, 0, screenWidth, screenHeight);
    UpdateTitle(window);
}

void EnterWindowedMode(platform::AppWindow* window) {
    if (window == nullptr) {
        return;
    }
    PlayerAppState& app = PlayerApp();
    app.windowed = true;
    // Only the saved size is used, and the window is centered again on the primary screen. With a
    // 1920 x 1080 screen and the default 1280 x 720 size, the window sits at 320, 180.
    int width = app.savedWindowRect.Width();
    int height = app.savedWindowRect.Height();
    if (width <= 0 || height <= 0) {
        width = kWindowedWidth;
        height = kWindowedHeight;
    }
    int screenWidth = 0;
    int screenHeight = 0;
    platform::PrimaryScreenSize(screenWidth, screenHeight);
    platform::SetWindowFrame(window, platform::WindowFrame::Overlapped, false, (screenWidth - width) / 2,
                             (screenHeight - height) / 2, width, height);
    UpdateTitle(window);
}

// In screen-saver mode any key or mouse button ends the program, and so does a mouse move of more
// than 2 pixels on either axis from the last seen position. Other events fall through to the
// common handling below.
bool PlayerWindowProc(const platform::WindowEvent& event) {
    using Kind = platform::WindowEventKind;
    PlayerAppState& app = PlayerApp();
    if (app.screensaver) {
        switch (event.kind) {
        case Kind::KeyDown:
        case Kind::SysKeyDown:
        case Kind::MouseButtonDown:
            platform::PostQuit(0);
            return true;
        case Kind::MouseMove: {
            if (std::abs(event.x - app.lastMouseX) > 2 || std::abs(event.y - app.lastMouseY) > 2) {
                platform::PostQuit(0);
            }
            app.lastMouseX = event.x;
            app.lastMouseY = event.y;
            return false;
        }
        default:
            break;
        }
    }
    switch (event.kind) {
    case Kind::Destroyed:
        // RunPlayerApp clears app.window before destroying its own window, so only a destroy from
        // outside ends the loop.
        if (app.window != nullptr) {  // not while the player takes its own window down
            platform::PostQuit(0);
        }
        return true;
    case Kind::Resized:
        // Until loading has chosen a render size, the swap chain and the
        // render size follow the window.
        if (app.swapChain && event.width != 0 && event.height != 0 && !app.renderSizeApplied) {
            app.swapChain->Resize(event.width, event.height);
            if (app.player) {
                app.player->Resize(event.width, event.height);
            }
        }
        return true;
    case Kind::SysKeyDown:
        // Alt+Enter toggles between windowed and borderless. Screen-saver mode has already quit on
        // this key above.
        if (event.key == platform::kKeyReturn && event.altHeld && !app.screensaver) {
            if (app.windowed) {
                EnterBorderlessMode(app.window);
            } else {
                EnterWindowedMode(app.window);
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

// [SECTION] Start-up and frame loop ------------------------------------------------

bool PresentBlackFrame(CommandContext* context, SwapChain* swapChain) {
    // Clears the current back buffer to black, presents it with vsync and waits for the GPU before
    // returning. It returns false, with nothing presented, when the context, its list, the swap
    // chain or the back buffer is missing.
    if (context == nullptr || swapChain == nullptr || !context->commandList) {
        return false;
    }
    ID3D12Resource* backBuffer = swapChain->GetCurrentBackBuffer();
    if (backBuffer == nullptr) {
        return false;
    }
    context->BeginFrame();
    ID3D12GraphicsCommandList* list = context->commandList.Get();
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = swapChain->GetCurrentRtv();
    const D3D12_RESOURCE_BARRIER toTarget =
        player_gpu::TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
    list->ResourceBarrier(1, &toTarget);
    list->ClearRenderTargetView(rtv, player_gpu::kBlack, 0, nullptr);
    list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    const D3D12_RESOURCE_BARRIER toPresent =
        player_gpu::TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
    list->ResourceBarrier(1, &toPresent);
    context->Execute();
    swapChain->Present(true);
    // Like every frame: the next BeginFrame resets the only allocator, which
    // must not still be in use by the GPU.
    context->WaitForIdle();
    return true;
}

// Waits for the GPU first so no queued work still uses what is freed, then frees the player, swap
// chain, context and device in the reverse of their creation order. A second call finds nothing
// left to free.
void ShutdownPlayerApp() {
    PlayerAppState& app = PlayerApp();
    if (app.context) {
        app.context->WaitForIdle();
    }
    if (app.player) {
        app.player->Shutdown();
        app.player.reset();
    }
    app.swapChain.reset();
    app.context.reset();
    app.device.reset();
}

namespace {

// One turn of the frame loop that found the message queue empty.
void RunFrame(PlayerAppState& app, double dt) {
    // The player advances its state by the elapsed seconds before anything is recorded.
    app.player->Update(static_cast<float>(dt));

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Checked only until the first size is applied; the player's later pending sizes are not taken
    // here.
    if (!app.renderSizeApplied && app.player->TakePendingResize(width, height)) {
        // From now on the swap chain keeps this size and scales the picture
        // to the window; a windowed start also fits the window to it.
        app.swapChain->Resize(width, height);
        app.player->Resize(width, height);
        if (!app.fullscreen && !app.screensaver) {
            platform::ResizeClientArea(app.window, static_cast<int>(width), static_cast<int>(height));
        }
        app.renderSizeApplied = true;
    }

    app.context->BeginFrame();
    ID3D12GraphicsCommandList* list = app.context->commandList.Get();
    ID3D12Resource* backBuffer = app.swapChain->GetCurrentBackBuffer();
    const D3D12_CPU_DESCRIPTOR_HANDLE rtv = app.swapChain->GetCurrentRtv();
    // Without a back buffer the player still records into the list, but no barriers or clear are
    // issued.
    if (backBuffer != nullptr) {
        const D3D12_RESOURCE_BARRIER toTarget =
            player_gpu::TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET);
        list->ResourceBarrier(1, &toTarget);
        list->ClearRenderTargetView(rtv, player_gpu::kBlack, 0, nullptr);
        list->OMSetRenderTargets(1, &rtv, FALSE, nullptr);
    }
    app.player->Render(list, backBuffer, rtv);
    // The player can change vsync while running, and both the title and this Present follow its
    // value.
    app.vsync = app.player->vsync;
    if (backBuffer != nullptr) {
        const D3D12_RESOURCE_BARRIER toPresent =
            player_gpu::TransitionBarrier(backBuffer, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_PRESENT);
        list->ResourceBarrier(1, &toPresent);
    }
    app.context->Execute();
    app.swapChain->Present(app.vsync);
    // Each frame waits for the GPU before the next BeginFrame, for the same reason as
    // PresentBlackFrame.
    app.context->WaitForIdle();

    // FPS is the average over windows of at least a quarter second: 15 frames in 0.25 s give 60.0.
    // The title is refreshed only when a window closes.
    app.fpsSeconds += dt;
    app.fpsFrames += 1;
    if (app.fpsSeconds >= 0.25) {
        app.fps = static_cast<float>(app.fpsFrames / app.fpsSeconds);
        app.fpsSeconds = 0.0;
        app.fpsFrames = 0;
        UpdateTitle(app.window);
    }
}

// Handles one message per turn and renders a frame only when the queue is empty. Escape posts a
// quit, which arrives as a later message and ends the loop.
void RunFrameLoop(PlayerAppState& app) {
    const std::int64_t frequency = platform::PerformanceCounterFrequency();
    std::int64_t last = platform::PerformanceCounterTicks();
    for (;;) {
        platform::PumpedMessage message;
        if (platform::PumpMessage(message)) {
            if (message.quit) {
                return;
            }
            if (message.escapeKeyDown) {
                platform::PostQuit(0);
            }
            continue;  // one message per turn; frames only when the queue is empty
        }
        const std::int64_t now = platform::PerformanceCounterTicks();
        // Seconds since the last frame: at a frequency of 10,000,000 ticks per second, 166,667
        // ticks give about 0.0167 s.
        const double dt = static_cast<double>(now - last) / static_cast<double>(frequency);
        last = now;
        // Read before the frame so that the frame which finishes loading can be recognized.
        const bool loading = app.player->loadStage != DemoPlayer::kReady;
        RunFrame(app, dt);
        if (loading && app.player->loadStage == DemoPlayer::kReady) {
            // The frame that ended loading can take long (pipelines built,
            // compute effects compiled). The demo's clock starts after it,
            // with the music its first row starts; counting that frame's
            // time would start the picture ahead of the music.
            last = platform::PerformanceCounterTicks();
        }
    }
}

// Start-up once the lock is held: window, GPU objects, black first frame and
// the player object. Returns the exit code when start-up ends here.
std::optional<int> StartUp(PlayerAppState& app) {
    if (app.debugConsole) {
        platform::SetEnvironmentValue("QUORVALIN_DEBUG_CONSOLE", "1");
        platform::OpenDebugConsole();
    }

    int screenWidth = 0;
    int screenHeight = 0;
    platform::PrimaryScreenSize(screenWidth, screenHeight);
    platform::WindowCreation creation;
    creation.className = kWindowClass;
    creation.title = kWindowTitlePrefix;  // built in place: see WindowTitle
    creation.title += "demo";
    // A screen saver also fills the screen, but it is shown at once and never takes the borderless
    // path below.
    const bool fullscreenStart = app.fullscreen && !app.screensaver;
    if (app.screensaver || app.fullscreen) {
        creation.frame = platform::WindowFrame::Popup;
        creation.topmost = true;
        creation.visible = app.screensaver;  // a full-screen start shows itself after the black frame
        creation.width = screenWidth;
        creation.height = screenHeight;
    } else {
        creation.frame = platform::WindowFrame::Overlapped;
        creation.visible = true;
        creation.x = (screenWidth - kWindowedWidth) / 2;
        creation.y = (screenHeight - kWindowedHeight) / 2;
        creation.width = kWindowedWidth;
        creation.height = kWindowedHeight;
    }
    // A failed window creation ends start-up with code 0, while the GPU failures below return -1.
    app.window = platform::CreateAppWindow(creation, PlayerWindowProc);
    if (app.window == nullptr) {
        ReportRuntimeError(RuntimeError::kWindowCreateFailed);
        return 0;
    }
    if (!fullscreenStart) {
        platform::ShowAppWindow(app.window);
    }

    HideMouseCursor();
    if (app.screensaver) {
        // The starting cursor position is the reference for the 2-pixel move test in
        // PlayerWindowProc.
        platform::CursorClientPosition(app.window, app.lastMouseX, app.lastMouseY);
    }

    app.device = std::make_unique<GpuDevice>();
    if (!app.device->Initialize(-1)) {
        const std::int32_t code = app.device->errorCode;
        // Codes outside the table, including negative ones, fall back to the generic device error.
        ReportRuntimeError(code >= 0 && code < static_cast<std::int32_t>(kDeviceErrors.size())
                               ? kDeviceErrors[static_cast<std::size_t>(code)]
                               : RuntimeError::kDeviceInitFailed);
        return -1;
    }
    app.context = std::make_unique<CommandContext>();
    if (!app.context->Initialize(app.device.get(), D3D12_COMMAND_LIST_TYPE_DIRECT)) {
        ReportRuntimeError(RuntimeError::kCommandQueueInitFailed);
        return -1;
    }
    app.swapChain = std::make_unique<SwapChain>();
    // The swap chain starts at the window's creation size. The mode switch below can resize the
    // window, and the Resized events then resize the swap chain, since no render size is applied
    // yet.
    if (!app.swapChain->Initialize(app.device.get(), app.context.get(), platform::NativeWindowHandle(app.window),
                                   static_cast<std::uint32_t>(creation.width),
                                   static_cast<std::uint32_t>(creation.height))) {
        ReportRuntimeError(RuntimeError::kSwapChainInitFailed);
        return -1;
    }

    if (!app.screensaver) {
        if (app.fullscreen) {
            EnterBorderlessMode(app.window);
        } else {
            EnterWindowedMode(app.window);
        }
    }
    // A full-screen start presents a black frame before showing the window, so the window first
    // appears black. A failed black frame is only reported, and start-up continues.
    if (fullscreenStart) {
        if (!PresentBlackFrame(app.context.get(), app.swapChain.get())) {
            ReportRuntimeError(RuntimeError::kBlackFramePresentFailed);
        }
        platform::ShowAppWindow(app.window);
    }

    app.player = std::make_unique<DemoPlayer>();
    // The player starts at the swap chain's current size, which may differ from the creation size
    // after the mode switch.
    app.player->Init(app.window, app.device.get(), app.swapChain.get(), app.swapChain->width, app.swapChain->height);
    return std::nullopt;
}

}  // namespace

int RunPlayerApp(const RuntimeOptions& options) {
    PlayerAppState& app = PlayerApp();
    // Starts from fresh state, so values from any earlier run do not carry over.
    app = PlayerAppState{};
    app.debugConsole = options.debugConsole;
    app.screensaver = options.screensaver;
    app.vsync = options.vsync;
    app.fullscreen = options.fullscreen;
    app.renderSizeApplied = false;

    const platform::NamedMutex mutex = CreateSingleInstanceMutex();
    if (mutex.handle == 0) {
        ReportRuntimeError(RuntimeError::kMutexCreateFailed);
        return -1;
    }
    // Another running copy of the same executable holds the lock. This copy logs, closes its
    // handle and exits with 0 before creating a window.
    if (mutex.alreadyExisted) {
        AppendRuntimeErrorLog("Startup skipped: single-instance mutex already exists.");
        platform::CloseNamedMutex(mutex.handle);
        return 0;
    }

    // An empty result means start-up succeeded and the player exists. A value is the exit code of
    // a failed start-up, whose partly built objects are freed below.
    std::optional<int> result = StartUp(app);
    bool shutDown = false;
    if (!result) {
        // Set before Load, so the project starts with the loop and vsync choices from the options.
        app.player->loop = options.loop;
        app.player->vsync = options.vsync;

        const std::string executable = PathToUtf8(platform::ExecutablePath());
        const std::string projectPath = ChoosePlayerProjectPath(executable);
        if (!app.screensaver) {
            // The title comes from the project file's stem: intro.json gives intro, and an empty
            // stem gives demo.
            const std::string stem = PathToUtf8(PathFromUtf8(projectPath).stem());
            app.title = WindowTitle(stem.empty() ? "demo" : stem);
            UpdateTitle(app.window);
        }
        std::cout << "Loading project: " << projectPath << std::endl;
        app.player->Load(projectPath);

        RunFrameLoop(app);

        // Shutdown runs before the console prompt, so GPU objects are already freed while the
        // prompt waits.
        ShutdownPlayerApp();
        ShowMouseCursor();
        shutDown = true;
        if (app.debugConsole) {
            std::cout << "Press any key to exit..." << std::endl;
            platform::WaitForConsoleKey();
        }
        result = 0;
    }

    // The lock is released on both paths; on a failed start-up it is released before the partly
    // built objects are freed.
    platform::CloseNamedMutex(mutex.handle);
    if (!shutDown) {
        ShutdownPlayerApp();
        ShowMouseCursor();
    }
    platform::AppWindow* window = app.window;
    // Cleared first so that this window's Destroyed event does not post a quit.
    app.window = nullptr;
    platform::DestroyAppWindow(window);
    // Always set at this point: either StartUp's exit code or 0 after the loop.
    return *result;
}
