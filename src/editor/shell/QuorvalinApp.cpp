// QuorvalinApp.cpp: the application object's life: start-up in a fixed
// order with a message per failing step, the per-frame update and render,
// the window title and shutdown.
#include "editor/shell/QuorvalinApp.h"

#include "audio/AudioPlayer.h"
#include "core/PathText.h"
#include "core/TempLog.h"
#include "core/TitlePrefix.h"
#include "core/WideText.h"
#include "editor/shell/QuorvalinIDE.h"
#include "editor/workbench/BeatClock.h"
#include "graphics/CommandContext.h"
#include "graphics/GpuDevice.h"
#include "graphics/PreviewRenderer.h"
#include "graphics/SwapChain.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/PerformanceCounter.h"
#include "shader/DxcContext.h"

#include <cstdio>
#include <cwchar>

namespace Quorvalin {

namespace {

// Puts a fresh object into `field`, then deletes the one it held.
template <typename T>
T* Replace(T*& field) {
    // The field is given the new object before the old one is deleted, so it never points at a
    // deleted object. If `new T()` throws, the field keeps the old object.
    T* old = field;
    field = new T();
    delete old;
    return field;
}

// Always returns false, so each step can end with `return Fail(...)`.
bool Fail(const char* text) {
    platform::ShowMessageBox("Initialization Error", text, platform::MessageBoxIcon::Error);
    return false;
}

std::string StartTitle() {
    return WindowTitle("untitled");
}

}  // namespace

// When there is no temporary folder, the bare name is returned, which is relative to the current
// folder.
std::string GetLogFilePath() {
    const auto folder = platform::TempFolder();
    if (!folder) {
        return "quorvalin_log.txt";
    }
    return PathToUtf8(*folder / "quorvalin_log.txt");
}

QuorvalinApp::QuorvalinApp() = default;

// Objects built on the device go first and the device goes last. beatClock is already null after
// Shutdown, and deleting null does nothing.
QuorvalinApp::~QuorvalinApp() {
    cachedTitle.clear();
    delete previewPass;
    delete compiler;
    delete beatClock;
    delete audioPlayer;
    delete ide;
    delete swapChain;
    delete commandContext;
    delete device;
}

// Every step replaces its object, so a second call rebuilds everything. The order follows the
// dependencies: the command context needs the device, the swap chain needs both, the UI needs the
// swap chain, and the preview needs the compiler. A failure leaves `initialized` unchanged; the
// objects already made stay owned until the destructor.
bool QuorvalinApp::Initialize(HWND windowHandle, unsigned int clientWidth, unsigned int clientHeight) {
    window = windowHandle;
    width = clientWidth;
    height = clientHeight;
    platform::SetWindowTitleWide(window, WideFromUtf8(StartTitle()));
    if (customFrame) {
        platform::UseDarkBorderlessFrame(window);
    }

    if (!Replace(device)->Initialize(currentAdapter)) {
        return Fail("Failed to initialize D3D12 Device");
    }
    if (!Replace(commandContext)->Initialize(device, D3D12_COMMAND_LIST_TYPE_DIRECT)) {
        return Fail("Failed to initialize Command Queue");
    }
    if (!Replace(swapChain)->Initialize(device, commandContext, window, width, height)) {
        return Fail("Failed to initialize Swapchain");
    }
    if (!Replace(ide)->InitializeUi(window, device, swapChain)) {
        return Fail("Failed to initialize UI System");
    }
    if (!Replace(audioPlayer)->Init()) {
        return Fail("Failed to initialize Audio System");
    }
    // This is only a starting tempo. UpdateFrame overwrites it from the transport each frame
    // unless the transport holds the clock.
    Replace(beatClock)->SetBpm(140.0f);
    AppendLogLine("About to initialize shader compiler");
    if (!Replace(compiler)->Load()) {
        return Fail("Failed to initialize Shader Compiler (DXC)");
    }
    AppendLogLine("Shader compiler initialized");
    AppendLogLine("About to initialize preview renderer");
    if (!Replace(previewPass)->Initialize(device, compiler, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr)) {
        return Fail("Failed to initialize Preview Renderer");
    }
    AppendLogLine("Preview renderer initialized");
    AppendLogLine("All initialization complete");

    // The IDE is handed the newly created objects only after every step has succeeded.
    ide->gpu.previewPass = previewPass;
    ide->gpu.audioPlayer = audioPlayer;
    // The lambda captures `this`. That holds because the app deletes `ide` in its own destructor.
    ide->onAdapterSwitch = [this](int adapterIndex) { RequestAdapterSwitch(adapterIndex); };
    initialized = true;
    return true;
}

void QuorvalinApp::UpdateFrame(float deltaSeconds) {
    // The switch request is checked before `initialized`, so a pending switch runs even when the
    // app is not initialised. That frame then does no playback update.
    if (switchRequested) {
        ReinitializeForAdapter();
        return;
    }
    if (!initialized) {
        return;
    }
    // An inactive window still updates, but throttled to about one frame per 16 ms.
    if (!active) {
        platform::SleepMilliseconds(16);
    }
    // Converts counter ticks to seconds. For example, 3,000,000,000 ticks at 10,000,000 ticks per
    // second gives 300 s.
    const double seconds = static_cast<double>(platform::PerformanceCounterTicks()) /
                           static_cast<double>(platform::PerformanceCounterFrequency());
    ide->SetFrameDelta(deltaSeconds);
    ide->UpdatePlayback(seconds, deltaSeconds);
    UpdateWindowTitle();
    if (!ide->transport.beatClockHold) {
        beatClock->SetBpm(ide->transport.bpm);
        beatClock->Update(static_cast<float>(ide->transport.time));
    }
}

void QuorvalinApp::RenderFrame() {
    if (!initialized) {
        return;
    }
    commandContext->BeginFrame();
    ID3D12GraphicsCommandList* list = commandContext->commandList.Get();

    D3D12_RESOURCE_BARRIER barrier = {};
    barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
    barrier.Transition.pResource = swapChain->GetCurrentBackBuffer();
    barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
    barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_PRESENT;
    barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_RENDER_TARGET;
    list->ResourceBarrier(1, &barrier);

    const D3D12_CPU_DESCRIPTOR_HANDLE backBuffer = swapChain->GetCurrentRtv();
    const float clearColor[4] = {0.1f, 0.1f, 0.15f, 1.0f};
    list->ClearRenderTargetView(backBuffer, clearColor, 0, nullptr);
    list->OMSetRenderTargets(1, &backBuffer, FALSE, nullptr);
    D3D12_VIEWPORT viewport = {};
    viewport.Width = static_cast<float>(width);
    viewport.Height = static_cast<float>(height);
    viewport.MaxDepth = 1.0f;
    list->RSSetViewports(1, &viewport);
    const D3D12_RECT scissor = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    list->RSSetScissorRects(1, &scissor);

    // The order matters: the UI is built, then ended, and only then recorded into the command
    // list.
    ide->DrawFrame();
    ide->EndUiFrame();
    ide->RecordUiAndPreview(list);

    // Swapping the two states reuses the same barrier for the return trip to PRESENT.
    std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
    list->ResourceBarrier(1, &barrier);
    commandContext->Execute();
    swapChain->Present(ide != nullptr ? ide->previewFlags.vsync : true);
    // Waiting until the GPU is idle is what allows FlushDeferredReleases below to drop objects
    // this frame's command list used.
    commandContext->WaitForIdle();
    // The frame's GPU work is done: what it released may go now.
    ide->FlushDeferredReleases();
}

// The GPU must be idle before anything is released. Only the beat clock is deleted here; the other
// objects are deleted later by the destructor. Clearing `initialized` makes later frames and a
// second call do nothing.
void QuorvalinApp::Shutdown() {
    if (!initialized) {
        return;
    }
    commandContext->WaitForIdle();
    previewPass->Release();
    compiler->Unload();
    delete beatClock;
    beatClock = nullptr;
    audioPlayer->Shutdown();
    ide->ShutdownUi();
    swapChain->Shutdown();
    commandContext->Shutdown();
    device->Shutdown();
    initialized = false;
}

// cachedTitle stops the title from being set again each frame while it is unchanged.
void QuorvalinApp::UpdateWindowTitle() {
    if (window == HWND{} || ide == nullptr) {
        return;
    }
    const std::string project = ide->GetProjectDisplayName();
    const std::string title = WindowTitle(project);
    const std::wstring wide = WideFromUtf8(title);
    // An empty wide string means the UTF-8 conversion gave nothing, so the window title is left
    // alone.
    if (wide.empty() || wide == cachedTitle) {
        return;
    }
    const platform::TitleCallResult wideCall = platform::SetWindowTitleWide(window, wide);
    const platform::TitleCallResult narrowCall = platform::SetWindowTitleUtf8(window, title);
    const int length = platform::WindowTitleLength(window);
    std::wstring readBack;
    if (length > 0) {
        readBack = platform::ReadWindowTitle(window);
    }
    // A read-back length of 0 or 1 means the title did not take, so both setters are called once
    // more.
    if (length <= 1) {
        platform::SetWindowTitleWide(window, wide);
        platform::SetWindowTitleUtf8(window, title);
    }

    char line[512];
    // find('\0') yields npos when there is no embedded null, which shows in the log as the largest
    // size_t.
    std::snprintf(line, sizeof line, "Requested title len=%zu nullPos=%zu projectLen=%zu projectNull=%zu",
                  title.size(), title.find('\0'), project.size(), project.find('\0'));
    AppendLogLine(line);
    AppendLogLine("Requested title str='" + title + "'");
    std::snprintf(line, sizeof line, "SetWindowTextW ok=%d err=%lu SetWindowTextA ok=%d err=%lu",
                  wideCall.ok ? 1 : 0, wideCall.error, narrowCall.ok ? 1 : 0, narrowCall.error);
    AppendLogLine(line);
    std::snprintf(line, sizeof line, "Window title set -> len=%d readback='", length);
    AppendLogLine(std::string(line) + Utf8FromWide(readBack) + "'");
    cachedTitle = wide;
}

}  // namespace Quorvalin
