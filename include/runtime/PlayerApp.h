// PlayerApp.h: the whole life of the player process after its options are
// read: the single-instance lock, the window in the mode the options ask for,
// the GPU objects, the player object, the project file's choice and the frame
// loop, until the window closes, Escape is pressed or, as a screen saver, the
// user touches mouse or keyboard.
//
// Shared by the player's entry point and the screen saver's, which differ
// only in the RuntimeOptions they pass. Everything runs on the main thread
// and works on one process-wide PlayerAppState.
#pragma once

#include "platform/NamedMutex.h"
#include "platform/Window.h"
#include "runtime/PlayerOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CommandContext;
class DemoPlayer;
class GpuDevice;
class SwapChain;

// The fixed start of every window title of the player and the IDE.
std::string PlayerTitlePrefix();

struct PlayerAppState {
    PlayerAppState();
    ~PlayerAppState();
    PlayerAppState& operator=(PlayerAppState&&) noexcept;

    bool debugConsole = false;
    bool windowed = false;     // framed window now (false while borderless and as a screen saver)
    bool screensaver = false;
    bool vsync = true;         // the player object may change it at run time
    bool fullscreen = true;    // the start mode
    float fps = 0.0f;          // shown in the title
    double fpsSeconds = 0.0;   // since the last title update
    std::int32_t fpsFrames = 0;
    std::string title;         // base text of the window title
    platform::WindowRect savedWindowRect = {0, 0, 1280, 720};  // remembered when leaving windowed mode
    int lastMouseX = 0;        // last mouse position seen as a screen saver, client coordinates
    int lastMouseY = 0;
    bool cursorHidden = false;
    bool renderSizeApplied = false;  // from then on window sizes no longer resize the swap chain
    platform::AppWindow* window = nullptr;
    std::unique_ptr<GpuDevice> device;
    std::unique_ptr<CommandContext> context;
    std::unique_ptr<SwapChain> swapChain;
    std::unique_ptr<DemoPlayer> player;
};

// The process's state, as it is at the start of every RunPlayerApp.
PlayerAppState& PlayerApp();

// Runs the player. Returns 0 after a normal end, when another instance holds
// the lock, and when the window cannot be created (E301); -1 when the mutex
// (E300) or a GPU object (E100 to E104) cannot be created.
int RunPlayerApp(const RuntimeOptions& options);

// Waits for the GPU, shuts the player down and destroys player, swap chain,
// command context and device, in that order; whatever was never created is
// skipped.
void ShutdownPlayerApp();

// The player's window procedure (after the platform's own handling).
bool PlayerWindowProc(const platform::WindowEvent& event);

// "Local\QuorvalinPlayerSingleInstance_" and the decimal 64-bit FNV-1a hash
// of `executablePath` with every '\' turned into '/'; without the underscore
// and digits when the path is empty (unknown).
std::string SingleInstanceMutexName(std::string_view executablePath);

// The mutex for the running executable (see platform/NamedMutex.h).
platform::NamedMutex CreateSingleInstanceMutex();

// The project file of the executable at `executablePath`: its path with the
// extension replaced by ".json" when anything of that name exists, otherwise
// "project.json" in the executable's folder.
std::string ChoosePlayerProjectPath(const std::string& executablePath);

// "<title> | FPS: <fps, one decimal> | VSync: On|Off | Fullscreen: Windowed|Borderless".
std::string FormatPlayerWindowTitle(const std::string& title, float fps, bool vsync, bool windowed);

// Sets the formatted title; nothing without a window or as a screen saver.
void UpdatePlayerWindowTitle(platform::AppWindow* window, const std::string& title, float fps, bool vsync,
                             bool windowed, bool screensaver);

// Lowers the cursor's display count until it hides / raises it until it shows.
void HideMouseCursor();
void ShowMouseCursor();

// Clears the current back buffer to black, presents it with vertical sync and
// waits for the GPU (so the next frame may reset the command allocator).
// False without a context, command list, swap chain or back buffer.
bool PresentBlackFrame(CommandContext* context, SwapChain* swapChain);

// Borderless: remembers the framed rectangle, then covers the primary screen,
// topmost. Windowed: the remembered size (1280 x 720 when it is empty),
// centred, framed, not topmost. Both update the title.
void EnterBorderlessMode(platform::AppWindow* window);
void EnterWindowedMode(platform::AppWindow* window);
