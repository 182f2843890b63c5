// QuorvalinApp.h: the IDE's application object: it owns the GPU device,
// command context, swap chain, IDE object, audio player, beat clock,
// compiler context and preview pass, runs one update and one render per
// turn of the main loop and answers the window's messages. Also the
// borderless window's hit test as a pure function and the temp log path.
#pragma once

#include "platform/D3D12Api.h"
#include "platform/IdeWindow.h"

#include <cstdint>
#include <filesystem>
#include <string>

class AudioPlayer;
class CommandContext;
class DxcContext;
class GpuDevice;
class PreviewRenderer;
class SwapChain;
struct BeatClock;

namespace Quorvalin {

class QuorvalinIDE;

// What the hit test of the borderless window looks at; coordinates are
// screen coordinates, `clientY` the point's y in client coordinates.
struct HitTestInput {
    int x = 0;
    int y = 0;
    platform::WindowRect window;
    int borderX = 0;  // SM_CXPADDEDBORDER + SM_CXFRAME
    int borderY = 0;  // SM_CXPADDEDBORDER + SM_CYFRAME
    bool hasIde = false;
    float titleBarHeight = 0.0f;
    int clientY = 0;
};

// The resize edge or corner under the point, HTCLIENT over the title band,
// or 0 when the default processing answers.
int BorderlessHitTest(const HitTestInput& input);

// The temp log "quorvalin_log.txt" in the temporary folder, as UTF-8 (the
// bare name when there is none).
std::string GetLogFilePath();

class QuorvalinApp {
public:
    QuorvalinApp();
    ~QuorvalinApp();
    QuorvalinApp(const QuorvalinApp&) = delete;
    QuorvalinApp& operator=(const QuorvalinApp&) = delete;

    bool Initialize(HWND window, unsigned int width, unsigned int height);
    void UpdateFrame(float deltaSeconds);
    void RenderFrame();
    void Shutdown();
    platform::MessageResult HandleWindowMessage(HWND window, unsigned message, platform::MessageWParam wParam,
                                                platform::MessageLParam lParam);
    void UpdateWindowTitle();
    // The GPU adapter switch (AdapterSwitch.cpp).
    void ReinitializeForAdapter();
    void RequestAdapterSwitch(int adapterIndex);

    GpuDevice* device = nullptr;
    CommandContext* commandContext = nullptr;
    SwapChain* swapChain = nullptr;
    QuorvalinIDE* ide = nullptr;
    AudioPlayer* audioPlayer = nullptr;
    BeatClock* beatClock = nullptr;
    DxcContext* compiler = nullptr;
    PreviewRenderer* previewPass = nullptr;
    HWND window{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool initialized = false;
    std::wstring cachedTitle;
    bool active = true;
    bool customFrame = true;
    bool switchRequested = false;
    std::int32_t currentAdapter = -1;
    std::int32_t pendingAdapter = -1;
};

// The process-wide application the window procedure forwards to (null while
// there is none).
extern QuorvalinApp* g_app;

// The window procedure of the IDE's window class.
platform::MessageResult WindowProc(HWND window, unsigned message, platform::MessageWParam wParam,
                                   platform::MessageLParam lParam);

// The main loop: drains the window messages (a WM_QUIT ends the loop after
// the rest of its batch), then updates and renders one frame; returns the
// WM_QUIT's exit code.
int RunMainLoop(QuorvalinApp& app);

// The icon file of the editor assets folder ("quorvalin.ico.ico", else the
// first ".ico" file listed); empty when there is none.
std::filesystem::path FindEditorIcon(const std::filesystem::path& editorAssets);

// The window's icon at the size asked, from the current folder's
// "editor_assets" (see FindEditorIcon); null when there is none.
platform::IconHandle LoadWindowIcon(int width, int height);

// The IDE's whole run, as the entry point of either platform performs it;
// returns the process's exit code.
int RunIde();

}  // namespace Quorvalin
